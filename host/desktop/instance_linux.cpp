#include "host/desktop/instance.h"

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fenwa {
namespace {

// Full Unicode lower-casing; nullopt when `text` is not valid UTF-8.
std::optional<std::string> lowered(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  gchar* lower = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string result(lower);
  g_free(lower);
  return result;
}

// The same, replacing what is not valid UTF-8 first.
std::string lowered_lossy(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result = *lowered(valid);
  g_free(valid);
  return result;
}

// The executable of a process's "exe" link. A copy whose file was replaced
// since it started (a rebuild, an update) still counts under its path.
std::optional<std::filesystem::path> executable_of(const std::filesystem::path& link) {
  static const std::string kReplaced = " (deleted)";
  std::error_code error;
  std::string target = std::filesystem::read_symlink(link, error).string();
  if (error) return std::nullopt;
  if (target.size() > kReplaced.size() && target.ends_with(kReplaced)) target.resize(target.size() - kReplaced.size());
  return std::filesystem::path(target);
}

// The arguments of a process after its program path; nothing when unreadable.
std::optional<std::vector<std::string>> arguments_of(const std::filesystem::path& process) {
  std::ifstream file(process / "cmdline", std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(file, argument, '\0');) arguments.push_back(std::move(argument));
  if (arguments.empty()) return std::nullopt;
  arguments.erase(arguments.begin());
  return arguments;
}

// Ends the process `pid` when its executable is still the one matched (checked
// through a process descriptor, so a reused id is never hit). True when it ended.
bool end_process(pid_t pid, const std::string& expected_lowered) {
  const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (descriptor < 0) return false;
  bool ended = false;
  const auto path = executable_of("/proc/" + std::to_string(pid) + "/exe");
  if (path && lowered_lossy(path->string()) == expected_lowered &&
      ::syscall(SYS_pidfd_send_signal, descriptor, SIGKILL, nullptr, 0) == 0) {
    pollfd wait{descriptor, POLLIN, 0};
    ::poll(&wait, 1, 3000);
    ended = true;
  }
  ::close(descriptor);
  return ended;
}

}  // namespace

void terminate_previous_instances() {
  if (const auto own_path = executable_of("/proc/self/exe")) terminate_instances_of(*own_path);
}

void terminate_instances_of(const std::filesystem::path& executable) {
  const std::optional<std::filesystem::path> own_path = executable;
  const auto own_name = lowered(own_path->filename().string());
  if (!own_name || own_name->empty()) return;
  const std::string own = lowered_lossy(own_path->string());
  std::optional<std::string> root;
  if (auto folder = installation_root(*own_path)) root = lowered_lossy(folder->string());

  std::error_code error;
  std::filesystem::directory_iterator processes("/proc", error);
  if (error) return;
  const pid_t self = getpid();
  bool terminated = false;
  for (const auto& entry : processes) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == self || pid == 0) continue;
    const auto path = executable_of(entry.path() / "exe");
    if (!path || lowered_lossy(path->filename().string()) != *own_name) continue;
    const std::string candidate = lowered_lossy(path->string());
    if (!is_previous_instance(own, root, candidate)) continue;
    const auto arguments = arguments_of(entry.path());
    if (arguments && is_headless_run(*arguments)) continue;
    terminated = end_process(pid, candidate) || terminated;
  }
  if (terminated) std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace fenwa
