#pragma once
// Message dialogs: native boxes for the page's alert and confirm, and the
// host's own message box.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace fenwa {

// alert shows a box and returns at once; confirm shows OK and Cancel and
// answers true only for OK.
void install_script_dialogs(WebKitWebView* view, GtkWindow* parent);

// A box with `text` and OK; returns at once.
void show_message(GtkWindow* parent, const std::string& text);

}  // namespace fenwa
