#pragma once
// Running part of a test as an ordinary user, for what mode bits decide
// (root, who runs the tests in CI, ignores them): when the tests run as root,
// `tree` is handed to nobody and `body` runs with nobody's effective user and
// group, which every file access checks, then root's are taken back. This is
// done in the test's own process: a forked child of a process with threads
// (the runtime's) can wait for ever on a lock, such as the allocator's, that
// a thread it does not have held at the fork. POSIX only.
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

namespace fenwa::testing {

// True when `body` ran and answered true.
inline bool as_ordinary_user(const std::filesystem::path& tree, const std::function<bool()>& body) {
  const auto run = [&] {
    try {
      return body();
    } catch (const std::exception& error) {
      std::cerr << "as an ordinary user: " << error.what() << '\n';
      return false;
    }
  };
  if (::geteuid() != 0) return run();

  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) return false;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  if (::lchown(tree.c_str(), uid, gid) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (::lchown(entry.path().c_str(), uid, gid) != 0) return false;
  }

  const gid_t root_gid = ::getegid();
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  if (::getgroups(static_cast<int>(groups.size()), groups.data()) < 0) return false;
  const auto take_back = [&] {
    const bool back = ::seteuid(0) == 0 && ::setegid(root_gid) == 0 && ::setgroups(groups.size(), groups.data()) == 0;
    // A change of the effective user makes the process undumpable, which the
    // sanitizers' end-of-run checks would then trip over.
    ::prctl(PR_SET_DUMPABLE, 1);
    return back;
  };
  if (::setgroups(0, nullptr) != 0 || ::setegid(gid) != 0 || ::seteuid(uid) != 0) {
    take_back();
    return false;
  }
  const bool answered = run();
  return take_back() && answered;
}

}  // namespace fenwa::testing
