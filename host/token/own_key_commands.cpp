/*
 * Registers the commands that store the user's MusicKit key, sign developer tokens with it and run
 * the local sign-in page. The handlers share one key store and one login server. Opening the page
 * signs a fresh token first and hands it to the server, while clearing the key also closes the
 * page. Failures of the key or the server are rethrown as CommandError with a message for the
 * user.
 */
#include "host/token/own_key_commands.h"

#include <filesystem>
#include <memory>
#include <string>

#include "host/app_state.h"
#include "host/platform/paths.h"
#include "host/token/developer_token.h"
#include "host/token/login_page.h"
#include "host/token/login_server.h"
#include "host/token/own_key_store.h"

namespace fenwa {
namespace {

// What the commands share: the store (whose protector is made on first use,
// so that starting the app never waits for the secret store) and the
// loopback sign-in page.
struct OwnKey {
  std::unique_ptr<CredentialProtector> protector;
  // The lambda keeps this object's address, so an OwnKey must stay where it was built. The
  // protector it makes is kept for later calls.
  OwnKeyStore store{paths::local_data_dir() / "musickit_key.json", [this]() -> CredentialProtector& {
                      if (!protector) protector = make_user_credential_protector(paths::local_data_dir() / "credential.key", true);
                      return *protector;
                    }};
  LoginServer login;
};

// The key file's path: absolute (never taken relative to the working
// folder) and without a NUL, which would cut it short.
ArgCheck key_file_path() {
  // An empty string accepts the value; other text is the reason for refusing it. On a POSIX system
  // "/home/me/key.p8" passes and "key.p8" does not.
  return [](const Json& value) -> std::string {
    if (!value.is_string()) return "invalid type: " + arg::describe(value) + ", expected a string";
    const std::string& path = value.get_ref<const std::string&>();
    if (path.find('\0') != std::string::npos) return "invalid value: the path holds a NUL character";
    if (!std::filesystem::path(path).is_absolute()) return "invalid value: expected an absolute path";
    return {};
  };
}

Json info_json(const OwnKeyInfo& info) { return {{"keyId", info.key_id}, {"teamId", info.team_id}}; }

// Reads and unprotects the stored key on each call, so a newly saved key takes effect with the
// next token. With no key stored, the KeyError becomes a CommandError.
std::string signed_token(const OwnKey& own) {
  try {
    return own.store.sign_developer_token(DeveloperTokenCache::system_seconds());
  } catch (const KeyError& error) {
    throw CommandError(std::string("MusicKit 密钥签名失败: ") + error.what());
  }
}

}  // namespace

void add_own_key_commands(CommandTable& table) {
  // Each handler holds a copy of this pointer, so the store and the login server live as long as
  // the handlers do.
  auto own = std::make_shared<OwnKey>();
  table.add({"musickit_key_get", Runs::Main, {}, [own](const Json&, CallContext&) -> Json {
               auto info = own->store.info();
               // Null tells the caller that no usable key record is stored.
               return info ? info_json(*info) : Json(nullptr);
             }});
  table.add({"musickit_key_set", Runs::Main,
             {{"keyFile", key_file_path()}, {"keyId", arg::string()}, {"teamId", arg::string()}},
             [own](const Json& args, CallContext&) -> Json {
               try {
                 return info_json(own->store.save(args["keyFile"].get<std::string>(), args["keyId"], args["teamId"]));
               } catch (const KeyError& error) {
                 throw CommandError(std::string("无法使用这个 MusicKit 密钥: ") + error.what());
               } catch (const std::system_error& error) {
                 throw CommandError(std::string("保存 MusicKit 密钥失败: ") + error.what());
               }
             }});
  table.add({"musickit_key_clear", Runs::Main, {}, [own](const Json&, CallContext&) -> Json {
               // The page goes first, since it still hands out a token signed with the key being
               // removed.
               own->login.stop();
               own->store.clear();
               return nullptr;
             }});
  table.add({"musickit_developer_token", Runs::Main, {},
             [own](const Json&, CallContext&) -> Json { return signed_token(*own); }});
  table.add({"musickit_login_open", Runs::Main, {{"lang", arg::string()}}, [own](const Json& args, CallContext& context) -> Json {
               // Signed before start(), so a missing or unreadable key leaves a page that is
               // already open running.
               const std::string token = signed_token(*own);
               const std::string script = context.app.settings.musickit_script_url.value_or(kMusicKitScriptUrl);
               try {
                 return own->login.start(token, script, args["lang"]);
               } catch (const std::runtime_error& error) {
                 // Also reached when the timer thread cannot be created, as std::system_error is a
                 // std::runtime_error.
                 throw CommandError(std::string("无法启动本机登录页: ") + error.what());
               }
             }});
  table.add({"musickit_login_close", Runs::Main, {}, [own](const Json&, CallContext&) -> Json {
               // Harmless when no page is open: there is no thread to join and no server to
               // destroy.
               own->login.stop();
               return nullptr;
             }});
}

}  // namespace fenwa
