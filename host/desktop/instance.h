#pragma once
// The single-instance rule: the newest started copy ends the older ones.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fenwa {

// Ends every other running windowed copy of this program: a process whose
// executable file name equals ours (full Unicode lower-casing) and whose
// executable path equals ours, or, when our executable sits in a folder named
// "current", begins with the installation root (that folder's parent) as
// plain text. Headless runs (`--invoke`) are spared.
// Waits up to 3000 ms for each to end, then 150 ms once if any was ended.
// Never fails; each failure skips the affected process or the whole sweep.
void terminate_previous_instances();

// The same sweep for the program at `executable` (the sweep's own process is
// always spared).
void terminate_instances_of(const std::filesystem::path& executable);

// The rule for one process, given lowered paths: whether `candidate` is a
// previous instance of `own` (installation `root`, lowered, when there is one).
bool is_previous_instance(const std::string& own, const std::optional<std::string>& root,
                          const std::string& candidate);

// Whether a process started with `arguments` (after the program path) is a
// headless run, `fenwa --invoke ...`, which has no window to replace.
bool is_headless_run(const std::vector<std::string>& arguments);

// The installation root of an executable: the parent of its folder when that
// folder is named "current" (ASCII case ignored).
std::optional<std::filesystem::path> installation_root(const std::filesystem::path& executable);

}  // namespace fenwa
