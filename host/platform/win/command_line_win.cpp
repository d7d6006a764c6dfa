/*
 * Splits the process's wide command line and converts each argument to UTF-8, so argv, in the
 * narrow code page, serves only when splitting fails.
 */
#include "host/platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "host/platform/win/wide_text_win.h"

namespace fenwa {

std::vector<std::string> command_line_utf8(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(win::to_utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace fenwa
