#pragma once
// The rules both of the host's HTTP servers (the token service and the
// own-key sign-in page) hold every connection to: one request per
// connection (the connection closes after its answer, so a request
// pipelined behind it is never read), short read and write limits, and a
// request that names its body's length ambiguously (Content-Length twice
// with different values, or with Transfer-Encoding) answered 400 before its
// body is read: a proxy in front could read it otherwise (request smuggling).
namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace fenwa {

void apply_connection_rules(httplib::Server& server);

// Answers 400 and true for a request whose length is ambiguous.
bool refuse_ambiguous_length(const httplib::Request& request, httplib::Response& response);

}  // namespace fenwa
