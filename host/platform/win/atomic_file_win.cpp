#include "host/platform/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "host/platform/secure_random.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa {
namespace {

[[noreturn]] void fail(const std::filesystem::path& file, DWORD error) {
  throw std::system_error(static_cast<int>(error), std::system_category(), win::to_utf8(file.native()));
}

// A temporary name beside `file`: the marker and six random letters or digits.
std::filesystem::path temporary_beside(const std::filesystem::path& file) {
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::byte bytes[6];
  fill_secure_random(bytes);
  std::wstring suffix = win::to_wide(kTemporarySuffix);
  for (std::byte b : bytes) suffix += kLetters[std::to_integer<unsigned>(b) % (std::size(kLetters) - 1)];
  return file.native() + suffix;
}

}  // namespace

// The temporary file is created new (never opened through an existing name)
// and is readable by the user's own account only, through the folder's
// inherited access list of the per-user data folders. The write-through move
// returns once the rename is on disk, which the folder flush does elsewhere.
void write_file_atomically(const std::filesystem::path& file, std::string_view content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw std::system_error(ec, file.parent_path().string());

  const std::filesystem::path temporary = temporary_beside(file);
  HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail(file, GetLastError());

  DWORD error = 0;
  std::size_t written = 0;
  while (written < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - written, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(handle, content.data() + written, chunk, &n, nullptr)) {
      error = GetLastError();
      break;
    }
    written += n;
  }
  if (!error && !FlushFileBuffers(handle)) error = GetLastError();
  if (!CloseHandle(handle) && !error) error = GetLastError();
  if (!error &&
      !MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error) {
    DeleteFileW(temporary.c_str());
    fail(file, error);
  }
}

}  // namespace fenwa
