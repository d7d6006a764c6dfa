/*
 * Packs and unpacks the frame header byte by byte, so the result does not depend on the machine's
 * own byte order.
 */
#include "host/desktop/chat_ipc.h"

namespace fenwa::presence {

std::string encode_chat_frame(std::uint32_t op, std::string_view json) {
  std::string frame(kChatHeaderSize, '\0');
  const auto length = static_cast<std::uint32_t>(json.size());
  // Lowest byte first: op 1 with 300 bytes of JSON gives 01 00 00 00 2C 01 00 00.
  for (int i = 0; i < 4; ++i) {
    frame[i] = static_cast<char>((op >> (8 * i)) & 0xff);
    frame[4 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
  }
  frame.append(json);
  return frame;
}

ChatHeader decode_chat_header(const unsigned char (&header)[kChatHeaderSize]) {
  ChatHeader decoded;
  for (int i = 0; i < 4; ++i) {
    decoded.op |= static_cast<std::uint32_t>(header[i]) << (8 * i);
    decoded.length |= static_cast<std::uint32_t>(header[4 + i]) << (8 * i);
  }
  return decoded;
}

}  // namespace fenwa::presence
