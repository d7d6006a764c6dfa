// The instance sweep and the helpers' job under Wine: copies of this test
// program stand in for the host and its helpers (the DISABLED_ tests below,
// run only in such a copy).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/desktop/instance.h"
#include "host/platform/process_job.h"
#include "host/tests/temp_profile.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

fs::path this_program() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// Starts `program` on one of the helper tests below, with `leading` arguments first.
PROCESS_INFORMATION start(const fs::path& program, const std::string& test, const std::wstring& leading = L"",
                          HANDLE output = nullptr) {
  std::wstring line = L"\"" + program.native() + L"\" " + leading + L" --gtest_also_run_disabled_tests" +
                      L" --gtest_filter=HelperProcess.DISABLED_" + std::wstring(test.begin(), test.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
  }
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, 0, nullptr, nullptr, &startup,
                             &process));
  CloseHandle(process.hThread);
  return process;
}

bool ends_within(HANDLE process, DWORD milliseconds) { return WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0; }

TEST(HelperProcess, DISABLED_Sleeper) { Sleep(60000); }

// A host: joins the job, starts a sleeper, prints its process id and ends.
TEST(HelperProcess, DISABLED_Host) {
  bind_helpers_to_host();
  const PROCESS_INFORMATION helper = start(this_program(), "Sleeper");
  CloseHandle(helper.hProcess);
  std::printf("helper %lu\n", helper.dwProcessId);
  std::fflush(stdout);
}

TEST(ProcessJob, HelpersEndWithTheHost) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  const PROCESS_INFORMATION host = start(this_program(), "Host", L"", write);
  CloseHandle(write);
  std::string out;
  char buffer[256];
  DWORD n = 0;
  while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  CloseHandle(read);
  ASSERT_TRUE(ends_within(host.hProcess, 30000));
  CloseHandle(host.hProcess);
  const std::size_t at = out.find("helper ");
  ASSERT_NE(at, std::string::npos) << out;
  const DWORD helper_id = std::stoul(out.substr(at + 7));
  HANDLE helper = OpenProcess(SYNCHRONIZE, FALSE, helper_id);
  if (!helper) return;  // already gone with the host
  EXPECT_TRUE(ends_within(helper, 10000));
  CloseHandle(helper);
}

TEST(InstanceSweep, EndsCopiesFromTheSamePathOnly) {
  testing::TempProfile folder;
  const fs::path same = folder.root() / "a" / "fenwa_copy.exe", other = folder.root() / "b" / "fenwa_copy.exe";
  for (const auto& copy : {same, other}) {
    fs::create_directories(copy.parent_path());
    fs::copy_file(this_program(), copy);
  }
  // Wine does not give another process's command line (ProcessCommandLineInformation),
  // so there a headless run cannot be told apart.
  const bool reads_command_lines = !GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
  const struct {
    const char* name;
    PROCESS_INFORMATION process;
    bool ended;
    bool checked;
  } cases[] = {
      {"a copy from the same path", start(same, "Sleeper"), true, true},
      {"a headless run from the same path", start(same, "Sleeper", L"--invoke db_get_history"), false,
       reads_command_lines},
      {"a copy from another folder", start(other, "Sleeper"), false, true},
  };
  Sleep(1500);  // the copies are up
  terminate_instances_of(same);
  for (const auto& c : cases) {
    if (c.checked) {
      EXPECT_EQ(ends_within(c.process.hProcess, 0), c.ended) << c.name;
    }
    TerminateProcess(c.process.hProcess, 0);
    WaitForSingleObject(c.process.hProcess, 5000);
    CloseHandle(c.process.hProcess);
  }
  if (!reads_command_lines) {
    GTEST_SKIP() << "the headless run's row needs another process's command line; the other rows ran";
  }
}

}  // namespace
}  // namespace fenwa
