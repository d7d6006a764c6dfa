#include "host/token/connection_rules.h"

#include <httplib.h>

#include <chrono>
#include <string>

namespace fenwa {

void apply_connection_rules(httplib::Server& server) {
  server.set_keep_alive_max_count(1);
  server.set_read_timeout(std::chrono::seconds(5));
  server.set_write_timeout(std::chrono::seconds(5));
}

bool refuse_ambiguous_length(const httplib::Request& request, httplib::Response& response) {
  const auto lengths = request.headers.equal_range("Content-Length");
  bool ambiguous = lengths.first != lengths.second && request.has_header("Transfer-Encoding");
  for (auto length = lengths.first; length != lengths.second; ++length) {
    ambiguous |= length->second != lengths.first->second;
  }
  if (!ambiguous) return false;
  response.status = 400;
  response.set_header("Connection", "close");
  response.set_content(R"({"error":"bad request"})", "application/json");
  return true;
}

}  // namespace fenwa
