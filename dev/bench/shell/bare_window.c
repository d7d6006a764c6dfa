/* The baseline: a minimal WebKitGTK window loading a page. Prints the
 * DOMContentLoaded time (epoch ms) the page posts to the "bench" handler. */
#include <stdio.h>
#include <webkit2/webkit2.h>

/* Runs on the GTK main loop once for each message the page posts to the handler, so a page that
   posts twice prints two lines. */
static void on_message(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  /* jsc_value_to_string hands over a newly allocated string, which is why it is released with
     g_free below. */
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("loaded %s\n", text);
  /* When stdout is a pipe it is fully buffered, and gtk_main keeps running, so without the flush a
     reader would wait until exit. */
  fflush(stdout);
  g_free(text);
}

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  gtk_init(NULL, NULL);
  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  /* Connected before the handler is registered, so no early message is missed; the signal detail
     after "::" must equal the registered name. */
  g_signal_connect(manager, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(manager, "bench");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1600, 960);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(manager);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
