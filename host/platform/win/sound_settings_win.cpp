#include "host/platform/sound_settings.h"

#include <windows.h>

#include <string>

#include "host/platform/platform_error.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa {

void open_sound_settings() {
  std::wstring command = L"control.exe mmsys.cpl";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The panel is the user's and outlives the host: it leaves the host's job
  // (process_job.h), unless a job the host was started in forbids that.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr,
                      &startup, &process) &&
      (GetLastError() != ERROR_ACCESS_DENIED ||
       !CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))) {
    throw PlatformError(win::error_text(GetLastError()));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace fenwa
