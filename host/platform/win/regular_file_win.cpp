#include "host/platform/regular_file.h"

#include <windows.h>

namespace fenwa {

// The final component is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), so
// a link or junction put in its place is refused instead of followed; only a
// file on disk is read (no pipe, console or device).
RegularFileRead read_bounded_file(const std::filesystem::path& path, std::size_t max_bytes) {
  using Status = RegularFileRead::Status;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {Status::missing, {}};
    // A folder opened without backup semantics answers access denied: told apart by its attributes.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      return {Status::not_regular, {}};
    }
    return {Status::unreadable, {}};
  }
  RegularFileRead file{Status::read, {}};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    file.status = Status::not_regular;
  } else if (!GetFileInformationByHandle(handle, &info)) {
    file.status = Status::unreadable;
  } else if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    file.status = Status::not_regular;
  } else if (((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > max_bytes) {
    file.status = Status::too_large;
  } else {
    char buffer[16384];
    DWORD n = 0;
    while (true) {
      if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) {
        file.status = Status::unreadable;
        break;
      }
      if (n == 0) break;
      if (n > max_bytes - file.text.size()) {  // grew past the limit meanwhile
        file.status = Status::too_large;
        break;
      }
      file.text.append(buffer, n);
    }
  }
  CloseHandle(handle);
  if (file.status != Status::read) file.text.clear();
  return file;
}

}  // namespace fenwa
