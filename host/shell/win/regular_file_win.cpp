#include "host/shell/regular_file.h"

#include <windows.h>

namespace fenwa {

// The final component is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), so
// a link or junction put in its place is refused instead of followed; only a
// file on disk is read (no pipe, console or device).
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> text;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      ((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) <= max_bytes) {
    text.emplace();
    char buffer[16384];
    DWORD n = 0;
    while (true) {
      if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
        text.reset();
        break;
      }
      if (n == 0) break;
      if (n > max_bytes - text->size()) {  // grew past the limit meanwhile
        text.reset();
        break;
      }
      text->append(buffer, n);
    }
  }
  CloseHandle(file);
  return text;
}

}  // namespace fenwa
