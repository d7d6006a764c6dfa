/*
 * Shows the page's script dialogs and the host's own messages as GTK boxes that never block the
 * main loop. on_script_dialog() maps WebKit's dialog type to the shared policy and acts on the
 * result. An alert is shown and let go at once, while a confirm keeps the WebKit dialog referenced
 * until on_confirm_response() answers it. Every kind is reported as handled, so WebKit shows no
 * dialog of its own.
 */
#include "host/shell/gtk/dialogs.h"

#include "host/app_info.h"
#include "host/shell/dialog_policy.h"

namespace fenwa {
namespace {

GtkWidget* message_box(GtkWindow* parent, GtkButtonsType buttons, const char* text) {
  // The text is passed through "%s" because a percent sign in it would otherwise be read as a
  // format.
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, buttons, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), app_info::kName);
  return box;
}

void on_confirm_response(GtkDialog* box, gint response, gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  // Only OK confirms: Cancel, or closing the box by its title bar or Escape, gives another
  // response and answers false.
  webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  gtk_widget_destroy(GTK_WIDGET(box));
}

ScriptDialogKind kind_of(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return ScriptDialogKind::Alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return ScriptDialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return ScriptDialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return ScriptDialogKind::BeforeUnload;
  }
  return ScriptDialogKind::Prompt;  // a kind this engine added later: refused like a prompt
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent) {
  switch (dialog_handling(kind_of(dialog))) {
    case DialogHandling::Message:
      show_message(GTK_WINDOW(parent), webkit_script_dialog_get_message(dialog));
      return TRUE;  // handled: alert returns at once
    case DialogHandling::OkCancel: {
      GtkWidget* box = message_box(GTK_WINDOW(parent), GTK_BUTTONS_OK_CANCEL, webkit_script_dialog_get_message(dialog));
      // The extra reference keeps the dialog open after this handler returns;
      // on_confirm_response() closes it and gives the reference back.
      g_signal_connect(box, "response", G_CALLBACK(on_confirm_response), webkit_script_dialog_ref(dialog));
      gtk_widget_show(box);
      return TRUE;  // answered when the box closes
    }
    case DialogHandling::Refuse:
      break;
  }
  // Handled without a box: no text set (prompt answers null), not confirmed (the page stays).
  return TRUE;
}

}  // namespace

void show_message(GtkWindow* parent, const std::string& text) {
  GtkWidget* box = message_box(parent, GTK_BUTTONS_OK, text.c_str());
  // The box is the signal's first argument, so gtk_widget_destroy can serve as the handler
  // directly.
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(box);
}

void install_script_dialogs(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), parent);
}

}  // namespace fenwa
