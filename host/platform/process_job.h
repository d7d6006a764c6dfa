#pragma once
// The host's helper processes (the web view's) end with the host. Called once
// by the set-up step. One implementation per platform.
namespace fenwa {

// Windows: the process joins a job object that ends every process started in
// it when the host's handle closes at exit (breakaway allowed, for programs
// that must outlive the host). Linux: nothing to do, each web view helper
// watches its connection to the host and ends with it. Never fails: without
// the job the host runs on as before.
void bind_helpers_to_host();

}  // namespace fenwa
