/*
 * Answers the web view's requests for the app's own addresses from the embedded files.
 * Registration hands WebKit a pointer to the content, and serve reads it back for each request,
 * looks up the path and passes the outcome to respond. The entry page alone is rewritten with the
 * nonce and sent with the policy.
 */
#include "host/shell/gtk/app_scheme.h"

#include "host/shell/content_policy.h"

namespace fenwa {
namespace {

void respond(WebKitURISchemeRequest* request, int status, const std::string& mime, std::string body,
             const std::string& policy) {
  // WebKit may read the body after this function returns, so it moves to the heap and the bytes
  // object owns it; the free function deletes it with the last reference.
  auto* bytes = new std::string(std::move(body));
  GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer text) { delete static_cast<std::string*>(text); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  if (!policy.empty()) soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request keeps what it needs, so these calls release only the references taken here.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& content = *static_cast<const AppSchemeContent*>(data);
  const std::string path = webkit_uri_scheme_request_get_path(request);
  auto file = find_embedded(content.files, path);
  // A damaged file looks the same as an absent one here: both give 404.
  if (!file) {
    respond(request, 404, "text/plain; charset=utf-8", "Not Found", {});
    return;
  }
  // Both spellings name the same page, so both need the nonce and the policy.
  if (path == "/" || path == kEntryPage) {
    respond(request, 200, file->mime, with_script_nonce(file->body, content.script_nonce),
            content.content_security_policy);
    return;
  }
  respond(request, 200, file->mime, std::move(file->body), {});
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AppSchemeContent& content) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve, const_cast<AppSchemeContent*>(&content), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace fenwa
