/*
 * Turns one posted text into a call through checks in a fixed order: size, JSON syntax, object
 * shape, token, name, arguments. The first failure sets the reason and ends the reading, so the
 * token is settled before a missing name or badly shaped arguments are reported.
 */
#include "host/shell/bridge_message.h"

namespace fenwa {
namespace {

JsonNode no_arguments() {
  // Static, because the node returned refers into the document and must stay valid after this
  // function ends.
  static const JsonDocument empty("{}");
  return empty.root();
}

}  // namespace

std::optional<BridgeCall> read_bridge_message(std::string_view text, std::string_view token, std::string& why) {
  if (text.size() > kMaxBridgeMessageBytes) {
    why = "message larger than " + std::to_string(kMaxBridgeMessageBytes) + " bytes";
    return std::nullopt;
  }
  BridgeCall call;
  try {
    call.document = std::make_unique<JsonDocument>(text);
  } catch (const JsonReadError& error) {
    why = std::string("message is not readable JSON: ") + error.what();
    return std::nullopt;
  }
  simdjson::dom::object message;
  if (call.document->root().element.get_object().get(message)) {
    why = "message is not an object";
    return std::nullopt;
  }
  std::string_view given_token;
  std::string_view name;
  std::optional<simdjson::dom::element> args;
  bool has_token = false, has_name = false;
  for (simdjson::dom::key_value_pair field : message) {
    if (field.key == "token") {
      has_token = !field.value.get_string().get(given_token);
      // Leaving the loop with the flag false makes the check after it reject the message.
      if (!has_token) break;
    } else if (field.key == "name") {
      has_name = !field.value.get_string().get(name);
      if (!has_name) break;
    } else if (field.key == "args") {
      args = field.value;
    }
  }
  if (!has_token || given_token != token) {
    why = "message without the page's token";
    return std::nullopt;
  }
  if (!has_name) {
    why = "message without a command name";
    return std::nullopt;
  }
  if (args && !args->is_object() && !args->is_null()) {
    why = "message arguments are not an object";
    return std::nullopt;
  }
  // The name is copied out of the document, while args still refers into it; the document travels
  // with the call.
  call.name = std::string(name);
  call.args = args ? JsonNode{*args} : no_arguments();
  return call;
}

}  // namespace fenwa
