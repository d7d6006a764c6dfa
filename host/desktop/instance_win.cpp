/*
 * Walks a snapshot of the Windows process list and kills the processes that is_previous_instance()
 * picks. Each entry is tested by id, then bare file name, then full image path and command line.
 * Looking and killing use separate handles: the sweep opens a process with query rights only, and
 * end_process() opens it anew and compares the path again, since the id could have passed to
 * another process in between. Paths are compared as lowered UTF-8, so both sides have to go
 * through lowered().
 */
#include "host/desktop/instance.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <chrono>
#include <thread>

#include "host/platform/executable.h"
#include "host/platform/unicode_case.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa {
namespace {

// The full path of the executable of an open process, or nothing.
std::optional<std::wstring> image_of(HANDLE process) {
  // 32768 wide characters hold the longest path Windows allows. `size` goes in as the capacity and
  // comes back as the length without the terminator.
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return std::nullopt;
  path.resize(size);
  return path;
}

// The arguments a process was started with, after its program path, or
// nothing when they cannot be read.
std::optional<std::vector<std::string>> arguments_of(HANDLE process) {
  constexpr auto kCommandLineInformation = static_cast<PROCESSINFOCLASS>(60);  // ProcessCommandLineInformation
  ULONG size = 0;
  // Called without a buffer, this only leaves the needed byte count in `size`; the second call
  // fills a buffer of that size.
  NtQueryInformationProcess(process, kCommandLineInformation, nullptr, 0, &size);
  if (size < sizeof(UNICODE_STRING)) return std::nullopt;
  std::vector<std::byte> buffer(size);
  if (!NT_SUCCESS(NtQueryInformationProcess(process, kCommandLineInformation, buffer.data(), size, &size))) {
    return std::nullopt;
  }
  const auto* line = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
  // Length counts bytes: 24 bytes make 12 wide characters. The copy adds the terminator that
  // CommandLineToArgvW needs.
  const std::wstring text(line->Buffer, line->Length / sizeof(wchar_t));
  int count = 0;
  wchar_t** split = CommandLineToArgvW(text.c_str(), &count);
  if (!split) return std::nullopt;
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win::to_utf8(split[i]));
  LocalFree(split);
  return arguments;
}

std::string lowered(const std::wstring& path) { return unicode_lowercase(win::to_utf8(path)); }

// Ends the process `pid` when its executable is still the matched one (checked
// on the open handle, so a reused id is never hit). True when it ended.
bool end_process(DWORD pid, const std::string& expected_lowered) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  bool ended = false;
  const auto path = image_of(process);
  if (path && lowered(*path) == expected_lowered && TerminateProcess(process, 1)) {
    WaitForSingleObject(process, 3000);
    ended = true;
  }
  CloseHandle(process);
  return ended;
}

}  // namespace

void terminate_previous_instances() {
  const std::filesystem::path own = running_executable();
  if (!own.empty()) terminate_instances_of(own);
}

void terminate_instances_of(const std::filesystem::path& executable) {
  const std::string own_name = lowered(executable.filename().native());
  if (own_name.empty()) return;
  const std::string own = lowered(executable.native());
  std::optional<std::string> root;
  if (auto folder = installation_root(executable)) root = lowered(folder->native());

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  bool terminated = false;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // Id 0 is the system's idle process.
    if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
    if (lowered(entry.szExeFile) != own_name) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    const auto path = image_of(process);
    const auto arguments = path ? arguments_of(process) : std::nullopt;
    CloseHandle(process);
    if (!path) continue;
    const std::string candidate = lowered(*path);
    if (!is_previous_instance(own, root, candidate)) continue;
    // Arguments that could not be read do not spare a process.
    if (arguments && is_headless_run(*arguments)) continue;
    // end_process() stands on the left so that an earlier success does not short-circuit it away.
    terminated = end_process(entry.th32ProcessID, candidate) || terminated;
  }
  CloseHandle(snapshot);
  if (terminated) std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace fenwa
