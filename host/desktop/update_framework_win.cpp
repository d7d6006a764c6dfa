// The installer is the update framework on Windows. A copy runs from an
// installation when the installed-apps entry that Fenwa-Setup wrote
// (HKCU ...\Uninstall\<identifier>) names the running program's folder as its
// InstallLocation. The feed's full package of a version is that version's
// installer: it is downloaded into the installation's "packages" folder,
// checked against the manifest's size and SHA-256, and applied by running it
// silently with /RESTART (it waits for this process to end, installs over it
// and starts the new version).
#include "host/desktop/update_framework.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/app_info.h"
#include "host/platform/http_client.h"
#include "host/desktop/update_channel.h"
#include "host/desktop/updater.h"
#include "host/json_reader.h"
#include "host/platform/atomic_file.h"
#include "host/platform/executable.h"
#include "host/platform/regular_file.h"
#include "host/platform/secure_random.h"
#include "host/platform/sha256.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa::updater {
namespace {

namespace fs = std::filesystem;

// 4u << 20 is 4 MiB (4,194,304 bytes), the limit handed to the client when it fetches the
// manifest.
constexpr std::size_t kManifestLimit = 4u << 20;
// 512 MiB. The same bound limits the download, the re-read before applying and the size a manifest
// entry may state, so an entry too large to fetch is refused during the check.
constexpr std::size_t kInstallerLimit = 512u << 20;

std::wstring uninstall_key() {
  return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + win::to_wide(app_info::kIdentifier);
}

// Asks for the value twice: first with no buffer to learn its size, then with one of that size. A
// failure of either call gives an empty string, which create_update_manager treats as not
// installed.
std::wstring install_location() {
  DWORD bytes = 0;
  const std::wstring key = uninstall_key();
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"InstallLocation", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      bytes < sizeof(wchar_t)) {
    return {};
  }
  // The size is in bytes and counts the terminator: a path of 8 characters reports 18 bytes, which
  // makes 9 wide characters here.
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"InstallLocation", RRF_RT_REG_SZ, nullptr, value.data(),
                   &bytes) != ERROR_SUCCESS) {
    return {};
  }
  // Cuts the text at its first null character, so the 9 characters above become 8 and no
  // terminator stays inside the returned string.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

bool same_folder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return CompareStringOrdinal(a.lexically_normal().c_str(), -1, b.lexically_normal().c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A name the feed gives a package file: kept to a plain installer file name,
// so that it names nothing outside the packages folder or the feed base.
bool is_plain_installer_name(const std::string& name) {
  // Five characters is the shortest name with something before the suffix, such as "a.exe". The
  // minimum also keeps size() - 4 below from wrapping around.
  if (name.size() < 5 || name.size() > 128 || name.front() == '.') return false;
  for (const char c : name) {
    // Separators, colons, spaces and quotes all fail here. The name can therefore be appended to
    // the feed base as it is and stand between quotes on the installer's command line.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  const std::string suffix = name.substr(name.size() - 4);
  return CompareStringOrdinal(win::to_wide(suffix).c_str(), -1, L".exe", -1, TRUE) == CSTR_EQUAL;
}

bool is_sha256_hex(const std::string& text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Manifests may write the digest in either case, but it is compared with sha256_hex by plain
// string equality, so read_package folds it first.
std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A manifest entry that passed read_package. The later steps rely on its name being plain, its
// digest being 64 hex digits and its size lying between 1 and kInstallerLimit.
struct Package {
  std::string version;
  std::string file_name;
  std::string sha256;  // lower-case hex
  std::size_t size = 0;
};

// The calls build on each other: check fills package_, download stores that package's file, and
// apply_and_restart runs it. Calling either later step before a check has found an update throws
// std::logic_error.
class InstallerUpdateManager final : public UpdateManager {
 public:
  // packages_ is built from root_, not from the moved-from parameter, so root_ must stay declared
  // before packages_.
  InstallerUpdateManager(std::string feed_base, fs::path root)
      : feed_base_(std::move(feed_base)), root_(std::move(root)), packages_(root_ / L"packages") {}

  std::optional<std::string> check() override {
    HttpClient client(HttpClient::Options{});
    // Building this request calls staging_id, which may create the packages folder and write a
    // file, so even a check can fail on the disk.
    const HttpResponse response = client.get(
        feed_base_ + "/releases." + kChannel + ".json",
        {{"localVersion", app_info::kVersion}, {"id", app_info::kIdentifier}, {"stagingId", staging_id()}}, {},
        kManifestLimit);
    if (response.status != 200) {
      throw std::runtime_error("更新源应答 HTTP " + std::to_string(response.status) +
                               " (the update feed answered HTTP " + std::to_string(response.status) + ")");
    }
    const Json manifest = read_json(response.body);
    if (!manifest.is_object() || !manifest.contains("Assets") || !manifest["Assets"].is_array()) {
      throw std::runtime_error("更新清单缺少 Assets 字段 (the update feed's manifest has no Assets)");
    }
    const auto newest = newest_full_package(manifest["Assets"]);
    if (!newest || !is_newer_than_running(newest->version)) return std::nullopt;
    // newest->asset points into manifest, which ends with this call, so the fields are copied out
    // now. Entries that are not newer return earlier and are never validated.
    package_ = read_package(*newest);
    return package_->version;
  }

  void download() override {
    if (!package_) throw std::logic_error("download before a check found an update");
    HttpClient::Options options;
    options.total_timeout = std::chrono::minutes(10);
    HttpClient client(options);
    const HttpResponse response = client.get(feed_base_ + "/" + package_->file_name, {}, {}, kInstallerLimit);
    if (response.status != 200) {
      throw std::runtime_error("下载更新失败: HTTP " + std::to_string(response.status) +
                               " (the update could not be downloaded)");
    }
    // Nothing reaches the disk until both the length and the digest match. The length comes first,
    // which spares hashing a body of the wrong size.
    if (response.body.size() != package_->size || sha256_hex(response.body) != package_->sha256) {
      throw std::runtime_error("下载的更新已损坏，未安装 (the downloaded update does not match its checksum and was not installed)");
    }
    fs::create_directories(packages_);
    write_file_atomically(downloaded(), response.body);
  }

  [[noreturn]] void apply_and_restart() override {
    if (!package_) throw std::logic_error("apply before a download");
    // The file is checked once more as it lies now: nothing replaced it since.
    const auto installer = read_regular_file(downloaded(), kInstallerLimit);
    // A file that could not be read is reported like a damaged one. It must be tested first
    // because the other conditions dereference the result.
    if (!installer || installer->size() != package_->size || sha256_hex(*installer) != package_->sha256) {
      throw std::runtime_error("下载的更新已损坏，未安装 (the downloaded update does not match its checksum and was not installed)");
    }
    // NSIS takes /D= last and unquoted.
    std::wstring command =
        L"\"" + downloaded().native() + L"\" /S /RESTART /D=" + root_.native();
    // CreateProcessW may write into the command line it receives, so the command is a modifiable
    // string passed through data().
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Out of the host's job, which ends its processes with it.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_BREAKAWAY_FROM_JOB, nullptr,
                        nullptr, &startup, &process) &&
        !CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      // Reached only when both attempts failed. A job that forbids breaking away makes the first
      // one fail, and the second then starts the installer inside the job. The error text belongs
      // to the second attempt.
      throw std::runtime_error("无法启动更新安装程序: " + win::error_text(GetLastError()) +
                               " (the update's installer could not be started)");
    }
    // Closing the handles does not end the installer; it only gives up this process's references
    // to it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Ends at once, without destructors or atexit handlers. The installer is waiting for this
    // process to go before it replaces the files.
    std::_Exit(0);
  }

 private:
  // Dereferences package_ without a test, so callers must have checked it first.
  fs::path downloaded() const { return packages_ / win::to_wide(package_->file_name); }

  // A random identifier of this installation, kept in its packages folder.
  std::string staging_id() {
    const fs::path file = packages_ / L"staging-id";
    // A kept file counts if it holds exactly 32 characters; a missing file or one of another
    // length is replaced by a new identifier.
    if (const auto kept = read_regular_file(file, 64); kept && kept->size() == 32) return *kept;
    std::byte bytes[16];
    fill_secure_random(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const std::byte b : bytes) {
      // Each byte gives two digits, high half first: 0xA7 adds 'a' and then '7', so 16 bytes make
      // the 32 characters expected above.
      id += kHex[std::to_integer<unsigned>(b) >> 4];
      id += kHex[std::to_integer<unsigned>(b) & 15];
    }
    fs::create_directories(packages_);
    write_file_atomically(file, id);
    return id;
  }

  static Package read_package(const FullPackage& newest) {
    const Json& asset = *newest.asset;
    // A missing or non-string field reads as empty text, which the checks below then refuse.
    const auto text = [&](const char* key) -> std::string {
      const auto found = asset.find(key);
      return found != asset.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    Package package{newest.version, text("FileName"), lower_ascii(text("SHA256")), 0};
    const auto size = asset.find("Size");
    // Negative values are dropped before the cast, which would turn them into huge sizes. A
    // missing, fractional or non-positive size leaves 0, which is refused below.
    if (size != asset.end() && size->is_number_integer() && size->get<std::int64_t>() > 0) {
      package.size = static_cast<std::size_t>(size->get<std::int64_t>());
    }
    if (!is_plain_installer_name(package.file_name) || !is_sha256_hex(package.sha256) || package.size == 0 ||
        package.size > kInstallerLimit) {
      throw std::runtime_error("更新清单中的安装包条目无效 (the update feed's package entry is not valid)");
    }
    return package;
  }

  std::string feed_base_;
  fs::path root_;
  fs::path packages_;
  std::optional<Package> package_;
};

}  // namespace

// A null result means not installed, and the caller chooses its fallback. The manager's root is
// the running program's own folder, not the registry's spelling of it.
std::unique_ptr<UpdateManager> create_update_manager(const std::string& feed_base) {
  const fs::path program = running_executable();
  const std::wstring location = install_location();
  if (program.empty() || location.empty() || !same_folder(program.parent_path(), fs::path(location))) return nullptr;
  return std::make_unique<InstallerUpdateManager>(feed_base, program.parent_path());
}

}  // namespace fenwa::updater
