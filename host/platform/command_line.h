#pragma once
// The program's command line as UTF-8 text. One implementation per platform.
#include <string>
#include <vector>

namespace fenwa {

// Every argument, the program path first. Linux: `argv` as it is (its bytes
// are the file system's, UTF-8). Windows: the wide command line, since `argv`
// holds the ANSI code page's rendering, which loses what it cannot show.
std::vector<std::string> command_line_utf8(int argc, char** argv);

}  // namespace fenwa
