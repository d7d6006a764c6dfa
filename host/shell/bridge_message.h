#pragma once
// The page's call messages, read without any GUI: the text the page posts to
// the host's message handler must be one JSON object
//   {"token": <the per-start token>, "name": <command name>, "args": <object, optional>}
// of at most kMaxBridgeMessageBytes. Anything else (not JSON, too large, too
// deep, not UTF-8, a member of the wrong type, the wrong token) is dropped.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/json_document.h"

namespace fenwa {

// Bulk calls (a few thousand songs with their catalogue JSON) stay far below.
inline constexpr std::size_t kMaxBridgeMessageBytes = 64u << 20;

struct BridgeCall {
  std::string name;
  std::unique_ptr<JsonDocument> document;  // holds `args`
  JsonNode args;                           // an empty object when none were sent
};

// The call of one message, or nullopt with `why` set to a short reason that
// never quotes the message.
std::optional<BridgeCall> read_bridge_message(std::string_view text, std::string_view token, std::string& why);

}  // namespace fenwa
