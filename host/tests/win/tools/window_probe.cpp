// window_probe TITLE [SECONDS]: waits for a top-level window titled TITLE (of
// any process of this Wine prefix), prints the text of each window under it,
// one per line in UTF-8, then presses its OK button. Exits 1 when no such
// window appeared in time (default 60 s). The tests read dialogs of other
// programs with it through the window tree, as a person would see them.
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/platform/win/wide_text_win.h"

namespace {

std::string text_of(HWND window) {
  wchar_t buffer[4096] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      2000, &copied);
  return fenwa::win::to_utf8(std::wstring_view(buffer, copied));
}

BOOL CALLBACK print_child(HWND child, LPARAM) {
  wchar_t class_name[64] = {};
  GetClassNameW(child, class_name, 64);
  std::printf("%s: %s\n", fenwa::win::to_utf8(class_name).c_str(), text_of(child).c_str());
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const int seconds = argc > 2 ? _wtoi(argv[2]) : 60;
  HWND dialog = nullptr;
  for (int tries = 0; tries < seconds * 10 && !dialog; ++tries) {
    dialog = FindWindowW(nullptr, argv[1]);
    if (!dialog) Sleep(100);
  }
  if (!dialog) {
    std::printf("no window titled %s\n", fenwa::win::to_utf8(argv[1]).c_str());
    return 1;
  }
  Sleep(500);  // the dialog fills in its controls once shown
  std::printf("title: %s\n", text_of(dialog).c_str());
  EnumChildWindows(dialog, print_child, 0);
  std::fflush(stdout);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return 0;
}
