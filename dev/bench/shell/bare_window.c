/* The baseline: a minimal WebKitGTK window loading a page, 1600 by 960 unless
 * given a width and a height, with the engine settings fenwa uses. Prints the DOMContentLoaded time (epoch ms) the
 * page posts to the "bench" handler. */
#include <stdio.h>
#include <stdlib.h>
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
  if (argc != 2 && argc != 4) return 2;
  const int width = argc == 4 ? atoi(argv[2]) : 1600;
  const int height = argc == 4 ? atoi(argv[3]) : 960;
  gtk_init(NULL, NULL);
  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(manager, "bench");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  /* As fenwa sets it on a machine without a GPU (the bench's Xvfb): software
   * drawing, and media that plays without a gesture. */
  WebKitSettings *settings = webkit_settings_new_with_settings("media-playback-requires-user-gesture", FALSE, NULL);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitWebsitePolicies *policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, NULL);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, "settings", settings,
                                            "website-policies", policies, NULL));
  g_object_unref(policies);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
