// fenwa: links for the current user: HKCU\Software\Classes\fenwa, a URL
// protocol whose open command starts the running executable with the link.
#include "host/platform/deep_link_handler.h"

#include <windows.h>

#include <string>

#include "host/platform/executable.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa {
namespace {

const std::wstring kSchemeKey = L"Software\\Classes\\" + win::to_wide(kDeepLinkScheme);
const std::wstring kCommandKey = kSchemeKey + L"\\shell\\open\\command";

bool set_text(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The command that opens a link with this executable; empty when its path is unknown.
std::wstring own_command() {
  const std::filesystem::path executable = running_executable();
  if (executable.empty()) return {};
  return L"\"" + executable.native() + L"\" \"%1\"";
}

}  // namespace

bool register_deep_link_handler() {
  const std::wstring command = own_command();
  return !command.empty() && set_text(kSchemeKey, nullptr, L"URL:" + win::to_wide(kDeepLinkScheme)) &&
         set_text(kSchemeKey, L"URL Protocol", L"") && set_text(kCommandKey, nullptr, command);
}

void unregister_deep_link_handler() { RegDeleteTreeW(HKEY_CURRENT_USER, kSchemeKey.c_str()); }

bool is_deep_link_handler_registered() {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kSchemeKey.c_str(), L"URL Protocol", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      RegGetValueW(HKEY_CURRENT_USER, kCommandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS) {
    return false;
  }
  std::wstring command(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, kCommandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command.data(), &bytes) !=
      ERROR_SUCCESS) {
    return false;
  }
  command.resize(wcsnlen(command.c_str(), command.size()));
  const std::wstring own = own_command();
  // Paths on Windows ignore case.
  return !own.empty() && CompareStringOrdinal(command.c_str(), -1, own.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace fenwa
