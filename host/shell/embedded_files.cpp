/*
 * Looks a path up in the table by linear search and decompresses the first match afresh on each
 * call.
 */
#include "host/shell/embedded_files.h"

#include <brotli/decode.h>

namespace fenwa {

std::optional<ServedFile> find_embedded(std::span<const EmbeddedFile> files, std::string_view path) {
  if (path == "/") path = kEntryPage;
  for (const EmbeddedFile& file : files) {
    if (path != file.path) continue;
    std::string body(file.original_size, '\0');
    // Goes in as the buffer's capacity and comes out as the bytes written, so a stream shorter
    // than its recorded size is refused too.
    std::size_t decoded = body.size();
    const auto result = BrotliDecoderDecompress(file.size, file.data, &decoded,
                                                reinterpret_cast<std::uint8_t*>(body.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.original_size) return std::nullopt;
    return ServedFile{file.mime, std::move(body)};
  }
  return std::nullopt;
}

}  // namespace fenwa
