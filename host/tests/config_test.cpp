/*
 * Checks how the configuration record travels between memory, config.json and the commands that
 * load, save and identify it. Tests either plant bytes with write_file() and read them back
 * through the host, or write through the host and compare the raw bytes. Reading never reports a
 * fault here: it answers the default record, and the next write moves the unreadable file aside
 * under a config.json.broken- name. Saving is the opposite, since bad arguments, serialisation and
 * file system failures all surface as errors. Each test works below a temporary profile folder.
 */
#include "host/config/app_config.h"

#include <gtest/gtest.h>

#include <string_view>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/command_list.h"
#include "host/shell/headless_shell.h"
#include "host/tests/ordinary_user.h"
#include "host/tests/temp_profile.h"

namespace fenwa {
namespace {

// Members are built in this order and destroyed in reverse, so the profile outlives everything
// else, and the shell and runtime outlive the app that is given their addresses.
struct ConfigFixture : ::testing::Test {
  testing::TempProfile profile;
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table = build_command_table();

  std::filesystem::path file() const { return profile.config_dir() / "config.json"; }
  void write_file(const std::string& bytes) {
    std::filesystem::create_directories(profile.config_dir());
    // The unnamed stream closes at the end of the statement, so the bytes can be read by the next
    // call. An existing file is truncated.
    std::ofstream(file(), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so tests that care about existence ask the file
  // system instead.
  std::string read_file() const {
    std::ifstream in(file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Answer call(std::string_view name, const Json& args = Json::object()) {
    return table.call(name, args, CallContext{app, ""});
  }
  // What the config.json files set aside hold.
  std::vector<std::string> set_aside_texts() const {
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(profile.config_dir())) {
      // Searching backwards from position 0 can only match at the start, which makes this a prefix
      // test.
      if (entry.path().filename().string().rfind("config.json.broken-", 0) != 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      aside.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return aside;
  }
};

// An unset device_id is an empty string, while the other five fields are null when unset.
const Json kDefaultJson = {{"device_id", ""}, {"proxy", nullptr}, {"width", nullptr},
                           {"height", nullptr}, {"x", nullptr},   {"y", nullptr}};

TEST_F(ConfigFixture, NoFileLoadsDefaultAndCreatesOnlyTheFolder) {
  Answer answer = call("load_config");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, kDefaultJson);
  EXPECT_EQ(answer.value.dump(), kDefaultJson.dump());  // keys in the file's order
  EXPECT_TRUE(std::filesystem::is_directory(profile.config_dir()));
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ConfigFixture, FileIsPrettyPrintedByteForByte) {
  write_config({"0f0e-id", "http://proxy:8080 \"q\" 代理", 1280, 860, -1920, -5});
  EXPECT_EQ(read_file(),
            "{\n"
            "  \"device_id\": \"0f0e-id\",\n"
            "  \"proxy\": \"http://proxy:8080 \\\"q\\\" 代理\",\n"
            "  \"width\": 1280,\n"
            "  \"height\": 860,\n"
            "  \"x\": -1920,\n"
            "  \"y\": -5\n"
            "}");
  write_config({});
  EXPECT_EQ(read_file(),
            "{\n  \"device_id\": \"\",\n  \"proxy\": null,\n  \"width\": null,\n  \"height\": null,\n"
            "  \"x\": null,\n  \"y\": null\n}");
}

TEST_F(ConfigFixture, ReadingIsStrictAndAnyFaultGivesTheDefault) {
  // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit an int,
  // so negating it would give a wider type that brace initialisation refuses to narrow.
  const AppConfig full{"id-1", std::nullopt, 4294967295u, 600, -2147483647 - 1, 2147483647};
  struct Case {
    const char* text;
    std::optional<AppConfig> expected;  // nullopt: invalid as a whole
  };
  // Unknown keys, absent optional fields and trailing blanks are accepted. One bad known field
  // voids the whole record instead of being skipped: width 4294967296 and x 2147483648 each lie
  // one past their range, and 100.0 is refused as a floating point number although its value is
  // whole. A missing or null device_id, a repeated known key, text after the object and a cut-off
  // object are invalid too.
  const Case cases[] = {
      {R"({"device_id":"id-1","width":4294967295,"height":600,"x":-2147483648,"y":2147483647})", full},
      {R"({"device_id":"id-1","proxy":null,"width":4294967295,"height":600,"x":-2147483648,"y":2147483647,
           "theme":"dark","nested":{"a":1}})",
       full},
      {R"({"device_id":"id-1"}  )", AppConfig{"id-1"}},
      {R"({"device_id":"id-1","width":-1})", std::nullopt},
      {R"({"device_id":"id-1","width":4294967296})", std::nullopt},
      {R"({"device_id":"id-1","x":2147483648})", std::nullopt},
      {R"({"device_id":"id-1","width":100.0})", std::nullopt},
      {R"({"device_id":"id-1","proxy":5})", std::nullopt},
      {R"({"proxy":"p","width":1})", std::nullopt},
      {R"({"device_id":null})", std::nullopt},
      {R"({"device_id":"a","device_id":"b"})", std::nullopt},
      {R"({"device_id":"a","width":1,"width":2})", std::nullopt},
      {R"({"device_id":"a"}{})", std::nullopt},
      {R"({"device_id":"a"} x)", std::nullopt},
      {R"({"device_id":"a","width":1)", std::nullopt},
      {R"(["device_id"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // The parser tells invalid text apart with nullopt; read_config() turns the same text into the
    // default record, hence value_or below.
    EXPECT_EQ(parse_config_file(c.text), c.expected) << c.text;
    write_file(c.text);
    EXPECT_EQ(read_config(), c.expected.value_or(AppConfig{})) << c.text;
  }
}

// xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx, lower-case hexadecimal.
bool is_v4_uuid(const std::string& id) {
  // Checked first, so that the fixed positions 14 and 19 read further down exist.
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    // The dashes part the groups of 8, 4, 4, 4 and 12 digits.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // Position 14 opens the third group and holds the version; position 19 opens the fourth and
  // holds the variant, one of 8, 9, a or b.
  return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

TEST_F(ConfigFixture, DeviceIdIsCreatedOnceAndKept) {
  Answer first = call("get_device_id");
  ASSERT_TRUE(first.ok);
  const std::string id = first.value.get<std::string>();
  EXPECT_TRUE(is_v4_uuid(id)) << id;
  // The inode number is compared because putting a new file in place of the old one would change
  // it even when the bytes are equal.
  struct stat before {};
  ASSERT_EQ(stat(file().c_str(), &before), 0);
  EXPECT_EQ(call("get_device_id").value, id);
  struct stat after {};
  ASSERT_EQ(stat(file().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not written again
  EXPECT_EQ(read_config().device_id, id);
  EXPECT_NE(call("get_device_id").value, Json(""));
}

TEST_F(ConfigFixture, GeometrySaveKeepsIdAndProxyAndABrokenFileStartsOver) {
  write_file(R"({"device_id":"keep-me","proxy":"socks5://h","extra":true})");
  // The read, change, write sequence is what preserves device_id and proxy, as write_config()
  // stores the whole record it is given. The key `extra` has no field in the record and is lost on
  // the way.
  AppConfig config = read_config();
  config.width = 1300;
  config.height = 900;
  config.x = -10;
  config.y = 20;
  write_config(config);
  EXPECT_EQ(read_config(), (AppConfig{"keep-me", "socks5://h", 1300, 900, -10, 20}));
  EXPECT_EQ(read_file().find("extra"), std::string::npos);

  // The text stops inside a string, as after an interrupted write. Nothing is salvaged from it:
  // load_config answers the default and get_device_id makes a new identifier.
  write_file("{\"device_id\": \"torn-");
  EXPECT_EQ(call("load_config").value, kDefaultJson);
  const std::string fresh = call("get_device_id").value.get<std::string>();
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_NE(fresh, "keep-me");
}

TEST_F(ConfigFixture, AFileThatDoesNotReadIsSetAsideBeforeTheNextWrite) {
  // In turn: text cut off inside a string, a width out of range, a repeated key, arrays nested 300
  // deep, and a byte that is not valid UTF-8.
  const std::string damaged[] = {"{\"device_id\": \"torn-", R"({"device_id":"a","width":-1})",
                                 R"({"device_id":"a","device_id":"b"})", std::string(300, '[') + std::string(300, ']'),
                                 "{\"device_id\":\"\xff\"}"};
  for (const std::string& text : damaged) {
    // Each round starts with an empty folder, so the file counts below belong to one case alone.
    std::filesystem::remove_all(profile.config_dir());
    write_file(text);
    EXPECT_EQ(read_config(), AppConfig{});
    write_config(AppConfig{"new"});
    // Exactly one file was set aside, and its bytes are those of the damaged one.
    EXPECT_EQ(set_aside_texts(), std::vector<std::string>{text});
    EXPECT_EQ(read_config().device_id, "new");
    write_config(AppConfig{"newer"});  // a readable file is simply replaced
    // The two entries are config.json and the copy from the first write. A third would mean that
    // the readable file was set aside as well or that a temporary file stayed behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(profile.config_dir()), {}), 2);
  }
}

// What the host cannot read as config.json, made at `file`; each read
// answers the default at once and the next write keeps it aside.
TEST_F(ConfigFixture, ANonRegularOrOversizedFileIsNeitherReadNorReplaced) {
  using Type = std::filesystem::file_type;
  // Each case names the file type expected under the set-aside name. Opening a FIFO that has no
  // writer would block, and /dev/zero never ends, so a plain open-and-read would hang the test.
  // The link to a good file shows that links are refused even when their target would parse.
  const std::tuple<const char*, std::function<void(const std::filesystem::path&)>, Type> cases[] = {
      {"a FIFO", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, Type::fifo},
      {"a link to /dev/zero", [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }, Type::symlink},
      {"a link to a good file",
       [](const auto& path) {
         std::ofstream(path.string() + ".real") << R"({"device_id":"linked"})";
         // The link target is a bare file name, resolved against the link's own folder. It ends in
         // .real, so the prefix test below does not count it.
         std::filesystem::create_symlink(path.filename().string() + ".real", path);
       },
       Type::symlink},
      {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }, Type::directory},
      {"over 1 MB", [](const auto& path) {
         // The padding alone is 1048576 bytes, so the braces and the key push the file over the
         // limit. Blanks are legal there, which leaves size as the only reason to refuse it.
         std::ofstream(path) << R"({"device_id":"big")" << std::string(1 << 20, ' ') << "}";
       }, Type::regular},
  };
  for (const auto& [what, make, type] : cases) {
    SCOPED_TRACE(what);
    // remove_all() deletes a link itself and does not follow it.
    std::filesystem::remove_all(profile.config_dir());
    std::filesystem::create_directories(profile.config_dir());
    make(file());
    EXPECT_EQ(call("load_config").value, kDefaultJson);
    write_config(AppConfig{"new"});
    std::vector<Type> aside;
    for (const auto& entry : std::filesystem::directory_iterator(profile.config_dir())) {
      // symlink_status() describes the link; status() would follow it and report the target's
      // type.
      if (entry.path().filename().string().rfind("config.json.broken-", 0) == 0) aside.push_back(entry.symlink_status().type());
    }
    EXPECT_EQ(aside, std::vector<Type>{type});
    EXPECT_EQ(read_config().device_id, "new");
  }
}

TEST_F(ConfigFixture, AFileItsOwnerMayNotReadIsKeptAsideNotReplaced) {
  const std::string kept = R"({"device_id":"keep-me"})";
  write_file(kept);
  EXPECT_TRUE(testing::as_ordinary_user(profile.root(), [&] {
    // Permission bits do not stop root from reading, so the check has to run as an ordinary user.
    std::filesystem::permissions(file(), std::filesystem::perms::none);
    // The read comes first, while the file is still in place. get_device_id() then stores a new
    // identifier, and that write is what moves the unreadable file aside.
    const bool unread = read_config() == AppConfig{};
    return unread && !get_device_id().empty();
  }));
  EXPECT_EQ(set_aside_texts(), std::vector<std::string>{kept});
  EXPECT_EQ(read_config().device_id.size(), 36u);
}

TEST_F(ConfigFixture, SaveConfigReplacesTheWholeRecord) {
  write_config({"old-id", "p", 1, 2, 3, 4});
  // The saved record is not merged with the old one: proxy, height, x and y are absent here and
  // end up unset although the file held values for them.
  Answer saved = call("save_config", {{"config", {{"device_id", ""}, {"width", 800}, {"unknown", 1}}}});
  ASSERT_TRUE(saved.ok) << saved.error();
  EXPECT_EQ(saved.value, nullptr);
  EXPECT_EQ(read_config(), (AppConfig{"", std::nullopt, 800}));
  // A cleared identifier is created anew.
  EXPECT_EQ(call("get_device_id").value.get<std::string>().size(), 36u);
}

TEST_F(ConfigFixture, BadSaveConfigArgumentsWriteNothing) {
  write_config({"kept"});
  // Taken before the refused calls, so the comparison at the end shows that none of them touched
  // the file.
  const std::string before = read_file();
  struct Case {
    Json args;
    const char* error;
  };
  // A fault inside the record is reported with its field name after the argument name. The string
  // "{}" is refused as a string; its text is not parsed as JSON.
  const Case cases[] = {
      {Json::object(), "invalid args `config` for command `save_config`: command save_config missing required key config"},
      {{{"config", {{"width", 1}}}},
       "invalid args `config` for command `save_config`: missing field `device_id`"},
      {{{"config", {{"device_id", "x"}, {"width", -1}}}},
       "invalid args `config` for command `save_config`: field `width`: invalid value: integer `-1`, expected an "
       "integer between 0 and 4294967295"},
      {{{"config", {{"device_id", "x"}, {"y", 1.5}}}},
       "invalid args `config` for command `save_config`: field `y`: invalid type: floating point `1.5`, expected an "
       "integer between -2147483648 and 2147483647"},
      {{{"config", "{}"}}, "invalid args `config` for command `save_config`: invalid type: string \"{}\", expected a map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("save_config", c.args).error(), c.error);
  }
  EXPECT_EQ(read_file(), before);
}

TEST_F(ConfigFixture, WriteFailuresReportTheirTextAndLeaveNoTemporaryFile) {
  // A folder the user may not write: no temporary file can be made there.
  std::filesystem::create_directories(profile.config_dir());
  EXPECT_TRUE(testing::as_ordinary_user(profile.root(), [&] {
    // 0555 lets the user list and enter the folder but not create entries in it.
    std::filesystem::permissions(profile.config_dir(), std::filesystem::perms(0555));
    const Answer saved = call("save_config", {{"config", {{"device_id", "x"}}}});
    // get_device_id still answers an identifier, which is then not kept.
    const Answer id = call("get_device_id");
    // Printed because the returned bool does not tell which of the conditions failed.
    std::cerr << "save_config: " << saved.error() << '\n';
    return saved.error() == "写入配置文件失败: Permission denied" && id.ok && id.value.get<std::string>().size() == 36 &&
           std::filesystem::is_empty(profile.config_dir());
  }));
}

TEST_F(ConfigFixture, UncreatableFolderReportsItsText) {
  // A regular file takes a name that the configuration path needs as a folder, so creating the
  // folder fails before any file is written. Reading still answers the default.
  std::ofstream(profile.root() / "config") << "a file where the folder should be";
  Answer saved = call("save_config", {{"config", {{"device_id", "x"}}}});
  EXPECT_EQ(saved.error(), "创建配置目录失败: Not a directory");
  EXPECT_EQ(read_config(), AppConfig{});
}

TEST_F(ConfigFixture, InvalidUtf8CannotBeSerialised) {
  try {
    // The byte 0xff occurs in no valid UTF-8 text.
    write_config({"\xff"});
    FAIL() << "expected a serialisation error";
  } catch (const ConfigError& error) {
    // Only the prefix is compared, as the rest may be the JSON library's own wording.
    EXPECT_EQ(std::string(error.what()).rfind("序列化配置失败: ", 0), 0u) << error.what();
  }
  // Serialisation fails before config.json is created, so a record that cannot be stored leaves no
  // partial file.
  EXPECT_FALSE(std::filesystem::exists(file()));
}

}  // namespace
}  // namespace fenwa
