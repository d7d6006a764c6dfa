/*
 * Copies the arguments byte for byte, program name included, converting nothing.
 */
#include "host/platform/command_line.h"

namespace fenwa {

std::vector<std::string> command_line_utf8(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace fenwa
