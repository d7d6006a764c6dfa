#pragma once

namespace fenwa {

// `fenwa --invoke NAME 'JSON-ARGS'`: runs one command through the command
// table against the user's real store and configuration, without a window.
// Prints the JSON answer on stdout and returns 0, or the error text on stderr
// and returns 1 (2 for a malformed command line).
int run_invoke(int argc, char** argv);

}  // namespace fenwa
