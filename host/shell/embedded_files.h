#pragma once
// The UI files compiled into the executable: brotli-compressed at build time,
// keyed by absolute path, decompressed here when the web view asks for one.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fenwa {

struct EmbeddedFile {
  const char* path;             // absolute, e.g. "/index.html"
  const char* mime;             // content type
  const unsigned char* data;    // brotli stream
  std::size_t size;             // bytes of the brotli stream
  std::size_t original_size;    // bytes once decompressed
};

struct ServedFile {
  std::string mime;
  std::string body;
};

inline constexpr std::string_view kEntryPage = "/index.html";

// The file at `path` ("/" means the entry page), decompressed; nullopt when
// there is none or its data is damaged.
std::optional<ServedFile> find_embedded(std::span<const EmbeddedFile> files, std::string_view path);

}  // namespace fenwa
