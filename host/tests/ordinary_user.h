#pragma once
// Running part of a test as an ordinary user, for what mode bits decide
// (root, who runs the tests in CI, ignores them): `body` runs in a child
// process, as nobody when the tests run as root, after `tree` is handed to
// that user. POSIX only.
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>

namespace fenwa::testing {

// True when `body` ran and answered true.
inline bool as_ordinary_user(const std::filesystem::path& tree, const std::function<bool()>& body) {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (uid == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return false;
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    if (::lchown(tree.c_str(), uid, gid) != 0) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
      if (::lchown(entry.path().c_str(), uid, gid) != 0) return false;
    }
  }
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
    int code = 1;
    try {
      code = body() ? 0 : 1;
    } catch (const std::exception& error) {
      std::cerr << "as an ordinary user: " << error.what() << '\n';
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fenwa::testing
