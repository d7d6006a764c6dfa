#pragma once
// The shell's key-value store component: JSON files of key-value pairs in the
// roaming configuration folder (the UI's preferences live in app_store.json).
// Credential keys are held protected in the files and plain in memory.
// Used on the main thread only.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>

#include "host/platform/credential_protector.h"

namespace fenwa {

class KvStores {
 public:
  KvStores(std::filesystem::path folder, CredentialProtector& protector);

  // Each operation throws CommandError with the text the UI receives.
  // `path` is a plain file name inside the folder.
  void load(const std::string& path);
  nlohmann::json entries(const std::string& path) const;  // array of [key, value]
  void set(const std::string& path, const std::string& key, const nlohmann::json& value);
  void erase(const std::string& path, const std::string& key);
  // Replaces the file atomically (temporary file, flush, rename).
  void save(const std::string& path);

  static bool is_credential_key(const std::string& key);

 private:
  struct Store {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();  // plain values
    std::map<std::string, std::string> protected_forms;                // credential key -> form
  };
  Store& loaded(const std::string& path);
  const Store& loaded(const std::string& path) const;
  std::string scope(const std::string& path, const std::string& key) const;

  std::filesystem::path folder_;
  CredentialProtector& protector_;
  std::map<std::string, Store> stores_;
};

}  // namespace fenwa
