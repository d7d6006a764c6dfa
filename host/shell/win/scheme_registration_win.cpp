/*
 * Registers, removes and checks the current user's handler for deep links in the registry.
 * Registration writes the class key's values and then the open command; the check reads that
 * command back and compares it with what command_for() builds for the given executable, so a
 * registration for another copy counts as absent. Failed writes and deletions throw, while a
 * failed read in the check just gives false.
 */
#include "host/shell/scheme_registration.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "host/shell/deep_link.h"
#include "host/shell/win/wide_text_win.h"

namespace fenwa {
namespace {

const std::wstring kSchemeKey = L"Software\\Classes\\" + win::to_wide(kDeepLinkScheme);
const std::wstring kCommandKey = kSchemeKey + L"\\shell\\open\\command";

void check(LSTATUS status, const char* what) {
  if (status != ERROR_SUCCESS) throw std::system_error(static_cast<int>(status), std::system_category(), what);
}

void set_text(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and includes the terminating null: "abc" is stored as (3 + 1) * 2 = 8
  // bytes.
  check(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
        "RegSetKeyValueW");
}

// The command that opens a link with `executable`.
std::wstring command_for(const std::filesystem::path& executable) {
  return L"\"" + std::filesystem::absolute(executable).native() + L"\" \"%1\"";
}

}  // namespace

void register_deep_link_scheme(const std::filesystem::path& executable) {
  set_text(kSchemeKey, nullptr, L"URL:" + win::to_wide(kDeepLinkScheme));
  set_text(kSchemeKey, L"URL Protocol", L"");
  set_text(kCommandKey, nullptr, command_for(executable));
}

void unregister_deep_link_scheme() {
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, kSchemeKey.c_str());
  // A key that is already gone counts as success, so unregistering twice does no harm.
  if (status != ERROR_FILE_NOT_FOUND) check(status, "RegDeleteTreeW");
}

bool is_deep_link_scheme_registered(const std::filesystem::path& executable) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kSchemeKey.c_str(), L"URL Protocol", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return false;
  }
  // A null buffer asks only for the size in bytes, which the next call needs to have room for the
  // text.
  if (RegGetValueW(HKEY_CURRENT_USER, kCommandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::wstring command(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, kCommandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command.data(), &bytes) !=
      ERROR_SUCCESS) {
    return false;
  }
  // The size counted the terminating null, so the string is cut at the first null before it is
  // compared.
  command.resize(wcsnlen(command.c_str(), command.size()));
  return CompareStringOrdinal(command.c_str(), -1, command_for(executable).c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace fenwa
