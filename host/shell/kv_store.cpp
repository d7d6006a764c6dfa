/*
 * Holds each store file as an ordered set of values in memory, together with the sealed form of
 * its credentials. load must come first for a file: the other operations look the store up and
 * throw when it is absent. set and erase change memory only, and save writes the whole store out.
 * A credential is opened on load and sealed on set, and save writes the sealed form in place of
 * the plain value.
 */
#include "host/shell/kv_store.h"

#include <stdexcept>

#include "host/command_table.h"
#include "host/json_reader.h"
#include "host/log.h"
#include "host/platform/atomic_file.h"
#include "host/platform/regular_file.h"
#include "host/platform/set_aside.h"

namespace fenwa {
namespace {

// 16 << 20 is 16,777,216 bytes (16 MiB). A file above that is not parsed; load moves it aside.
constexpr std::size_t kMaxStoreFileBytes = 16 << 20;

bool is_plain_file_name(const std::string& path) {
  // The explicit length 3 keeps the NUL in the set of refused characters; without it the literal
  // would end before the NUL. "a/b", "a\b" and ".." are refused, so the joined path stays directly
  // inside the folder.
  return !path.empty() && path != "." && path != ".." && path.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

KvStores::KvStores(std::filesystem::path folder, CredentialProtector& protector)
    : folder_(std::move(folder)), protector_(protector) {}

bool KvStores::is_credential_key(const std::string& key) {
  return key == "developerToken" || key == "musicUserToken";
}

// For example "app_store.json/musicUserToken". protect and unprotect must be given the same text,
// so changing this format affects forms already saved in files.
std::string KvStores::scope(const std::string& path, const std::string& key) const { return path + "/" + key; }

void KvStores::load(const std::string& path) {
  if (!is_plain_file_name(path)) throw CommandError("无效的存储文件名: " + path);
  Store store;
  const std::filesystem::path file = folder_ / path;
  RegularFileRead read = read_bounded_file(file, kMaxStoreFileBytes);
  if (read.status != RegularFileRead::Status::missing) {
    // Starts as null, so a failed read and a failed parse both end in the not-an-object branch
    // below.
    Json parsed;
    if (read.status == RegularFileRead::Status::read) {
      try {
        parsed = read_json(read.text);
      } catch (const JsonReadError&) {
      }
    }
    if (!parsed.is_object()) {
      // Not a JSON object, not a regular file, too large or unreadable: kept
      // aside for the user, not overwritten by the next save; the UI starts
      // from its defaults.
      try {
        set_aside(file);
      } catch (const std::exception& error) {
        throw CommandError("读取存储文件失败: " + path + " cannot be read and cannot be moved aside: " + error.what());
      }
      parsed = Json::object();
    }
    // Members go in directly: the file's keys are unique, and the ordered
    // object would search its keys on every insert.
    auto& values = store.values.get_ref<Json::object_t&>();
    values.reserve(parsed.size());
    for (auto& [key, value] : parsed.get_ref<Json::object_t&>()) {
      if (is_credential_key(key) && value.is_string() && is_protected_form(value.get<std::string>())) {
        try {
          const std::string form = value.get<std::string>();
          // unprotect runs before either container is touched, so a form that fails to open leaves
          // no half-recorded credential.
          values.emplace_back(key, protector_.unprotect(scope(path, key), form));
          store.protected_forms[key] = form;
        } catch (const std::exception&) {
          // Sealed with a key that is gone: dropped (the next save removes
          // it from the file); the UI fetches it anew or asks to sign in.
          log_line("the stored credential " + key + " of " + path + " no longer opens: needs sign-in again");
        }
        continue;
      }
      values.emplace_back(key, std::move(value));
    }
  }
  // Replaces whatever was loaded under this name, including unsaved changes. A throw above leaves
  // the earlier store as it was.
  stores_[path] = std::move(store);
}

KvStores::Store& KvStores::loaded(const std::string& path) {
  auto found = stores_.find(path);
  if (found == stores_.end()) throw CommandError("存储未加载: " + path);
  return found->second;
}

const KvStores::Store& KvStores::loaded(const std::string& path) const {
  return const_cast<KvStores*>(this)->loaded(path);
}

nlohmann::json KvStores::entries(const std::string& path) const {
  // Starts as an array so that an empty store gives [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (auto& [key, value] : loaded(path).values.items()) list.push_back({key, value});
  return list;
}

void KvStores::set(const std::string& path, const std::string& key, const nlohmann::json& value) {
  Store& store = loaded(path);
  // The old form goes first: save prefers a kept form over the value, so a stale one would be
  // written in place of the new credential. A non-string value, such as null, gets no form.
  store.protected_forms.erase(key);
  if (is_credential_key(key) && value.is_string()) {
    try {
      store.protected_forms[key] = protector_.protect(scope(path, key), value.get<std::string>());
    } catch (const std::exception& error) {
      throw CommandError(std::string("保护凭据失败: ") + error.what());
    }
  }
  store.values[key] = value;
}

void KvStores::erase(const std::string& path, const std::string& key) {
  Store& store = loaded(path);
  store.values.erase(key);
  store.protected_forms.erase(key);
}

void KvStores::save(const std::string& path) {
  Store& store = loaded(path);
  Json file = Json::object();
  auto& members = file.get_ref<Json::object_t&>();
  members.reserve(store.values.size());
  for (auto& [key, value] : store.values.items()) {
    if (is_credential_key(key) && value.is_string()) {
      auto form = store.protected_forms.find(key);
      if (form == store.protected_forms.end()) {  // a plain leftover from an earlier version
        try {
          // Remembered in the store, so later saves reuse this form until the credential is set
          // again.
          form = store.protected_forms.emplace(key, protector_.protect(scope(path, key), value.get<std::string>())).first;
        } catch (const std::exception& error) {
          throw CommandError(std::string("保护凭据失败: ") + error.what());
        }
      }
      members.emplace_back(key, form->second);
      continue;
    }
    members.emplace_back(key, value);
  }
  try {
    write_file_atomically(folder_ / path, json_text(file, 2));
  } catch (const std::exception& error) {
    throw CommandError(std::string("写入存储文件失败: ") + error.what());
  }
}

}  // namespace fenwa
