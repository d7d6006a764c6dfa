#pragma once
// Message dialogs: the page's script dialogs as the dialog policy
// (host/shell/dialog_policy.h) says, and the host's own message box.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace fenwa {

void install_script_dialogs(WebKitWebView* view, GtkWindow* parent);

// A box with `text` and OK; returns at once.
void show_message(GtkWindow* parent, const std::string& text);

}  // namespace fenwa
