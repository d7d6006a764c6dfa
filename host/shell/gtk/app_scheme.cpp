/*
 * Serves the app's own pages and files to WebKit through a custom URI scheme. WebKit calls serve()
 * for each request with the AppSchemeContent given at registration; serve() reads the method, host
 * and path, and answer_app_request() decides the answer. respond() then turns that answer into a
 * WebKit response with status, content type, headers and body. The content is shared by pointer,
 * not copied, so it must stay in place while the context can still ask.
 */
#include "host/shell/gtk/app_scheme.h"

namespace fenwa {
namespace {

void respond(WebKitURISchemeRequest* request, AppSchemeAnswer answer) {
  // The body moves to the heap because WebKit reads the stream after this function has returned;
  // the GBytes points into the string and deletes it with its last reference.
  auto* bytes = new std::string(std::move(answer.body));
  GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer text) { delete static_cast<std::string*>(text); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& content = *static_cast<const AppSchemeContent*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  // The host points into `uri`, so `uri` is released only after the answer is made. A URI that
  // does not parse gives an empty host.
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  respond(request, answer_app_request(content, {method ? method : "GET", host ? host : "",
                                                webkit_uri_scheme_request_get_path(request)}));
  if (uri) g_uri_unref(uri);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AppSchemeContent& content) {
  // The cast only fits the C signature: serve() reads the content as const again.
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve, const_cast<AppSchemeContent*>(&content), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace fenwa
