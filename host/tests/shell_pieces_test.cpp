// The GUI-free pieces of the native shell: embedded files, the app scheme's
// answers, the navigation policy, pixel scaling, the content security policy,
// deep links, the installer hook, the drawing mode and the page side of the
// bridge.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <tuple>

#include "host/installer_hook.h"
#include "host/platform/atomic_file.h"
#include "host/shell/app_scheme.h"
#include "host/shell/bridge_script.h"
#include "host/shell/content_policy.h"
#include "host/shell/deep_link.h"
#include "host/shell/dialog_policy.h"
#include "host/shell/embedded_files.h"
#include "host/shell/compositing.h"
#include "host/shell/navigation_policy.h"
#include "host/shell/window_base.h"
#include "host/shell/window_config.h"

namespace fenwa {
namespace {

// brotli of the 85-byte page below.
constexpr std::array<unsigned char, 52> kEntry = {
    0xa1, 0xa0, 0x02, 0x00, 0x60, 0x9c, 0xae, 0xb8, 0x7f, 0x9b, 0x45, 0x89, 0x5a, 0xe4, 0x25, 0xec, 0x4e, 0x1a,
    0x95, 0xb9, 0x79, 0xc0, 0xc5, 0x07, 0x8e, 0x1d, 0x91, 0xa6, 0x78, 0x8c, 0x9d, 0x21, 0x25, 0x29, 0x9e, 0x06,
    0x44, 0x9f, 0xbe, 0xeb, 0x80, 0xc6, 0x08, 0xa5, 0x30, 0x82, 0xa1, 0x08, 0x4c, 0x7d, 0x98, 0x53};
// The decoded form of kEntry, 85 bytes long. The file tables below repeat that length, so a change
// to this text needs a new compressed array and a new length as well.
constexpr const char* kEntryText =
    "<!doctype html><title>Fenwa</title><script type=\"module\" src=\"/assets/a.js\"></script>";

// A screen smaller than the configured minimum (a 1366x768 laptop: 728 pixels
// of work area) must still hold the whole window, so the minimum is cut too.
TEST(WindowConfig, MinimumAndOpeningSizeFitTheWorkArea) {
  // The cases below rest on this configuration opening at 1600x960 with a minimum of 1280x860: the
  // roomy first screen returns both sizes uncut.
  const WindowConfig config = main_window_config();
  struct Case {
    WindowSize area, minimum, opening;
  };
  // Width and height are cut independently. On a 1366x728 work area the minimum keeps its width of
  // 1280 and loses height, 860 to 728, while the opening size is cut on both axes to 1366x728.
  for (const Case& c : {Case{{2560, 1400}, {1280, 860}, {1600, 960}},
                        Case{{1366, 728}, {1280, 728}, {1366, 728}},
                        Case{{1024, 600}, {1024, 600}, {1024, 600}}}) {
    // value() throws when there is no minimum, so a configuration that lost its minimum fails the
    // test here instead of comparing made-up numbers.
    const WindowSize minimum = minimum_within(config, c.area).value();
    const WindowSize opening = opening_size(config, c.area);
    EXPECT_EQ(std::tie(minimum.width, minimum.height), std::tie(c.minimum.width, c.minimum.height)) << c.area.width;
    EXPECT_EQ(std::tie(opening.width, opening.height), std::tie(c.opening.width, c.opening.height)) << c.area.width;
  }
  // A configuration without a minimum answers an empty optional, which callers must tell apart
  // from a minimum that was cut to the screen.
  EXPECT_FALSE(minimum_within(WindowConfig{}, {800, 600}).has_value());
}

TEST(AtomicFile, StaleTemporaryFilesOfTheHostsPatternAreRemoved) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("fenwa-tmp-" + std::to_string(::getpid()));
  // Process ids are reused, so a folder left by an aborted run may still be here. The exact counts
  // below need an empty start.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // name, written an hour ago, removed
  const std::tuple<const char*, bool, bool> cases[] = {
      {"config.json.tmp-Ab12Cd", true, true},
      {"config.json.tmp-Ab12Cd-fresh", true, false},  // not the pattern
      {"fenwa.db.tmp-000000", false, false},          // a write may be under way
      {"notes.tmp-1", true, false},
      {".tmp-abcdef", true, false},
      {"config.json", true, false},
  };
  for (const auto& [name, aged, removed] : cases) {
    // The stream is a temporary that closes at the end of this statement. The time must be set
    // after that, because flushing the text on close would make the file fresh again.
    std::ofstream(folder / name) << "x";
    if (aged) fs::last_write_time(folder / name, old);
  }
  // The result is the number of files removed. Just the first row has both the pattern and the
  // age; the others lack one or the other.
  EXPECT_EQ(remove_stale_temporary_files(folder), 1);
  for (const auto& [name, aged, removed] : cases) EXPECT_EQ(fs::exists(folder / name), !removed) << name;
  // config.json already exists from the table, so this replaces a file and adds no name to the
  // folder.
  write_file_atomically(folder / "config.json", "new");
  // Six files were made and one was removed, which leaves five. A sixth entry would be a temporary
  // file that the atomic write did not rename or delete.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 5);  // no temporary left behind
  fs::remove_all(folder);
}

// The device folder is a parameter, so the choice can be tested with plain files in a temporary
// folder, whatever graphics hardware the machine has. The steps build on each other: the folder
// gains one file at a time.
TEST(RenderDevice, OpenGLCompositingOnlyWithARenderNodeUnlessTheSettingSaysSo) {
  namespace fs = std::filesystem;
  using Mode = Settings::GpuCompositing;
  const fs::path folder = fs::temp_directory_path() / ("fenwa-dri-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // This path is never created. A missing device folder must answer false in Auto mode, just like
  // the empty folder checked after it.
  const fs::path missing = folder / "missing";
  EXPECT_FALSE(composite_with_gpu(Mode::Auto, missing));
  EXPECT_FALSE(composite_with_gpu(Mode::Auto, folder));
  std::ofstream(folder / "card0").put('\n');  // a display controller alone draws nothing
  EXPECT_FALSE(composite_with_gpu(Mode::Auto, folder));
  // The setting wins over detection: the folder still holds no render node, yet On answers true.
  EXPECT_TRUE(composite_with_gpu(Mode::On, folder));
  // An ordinary file is enough here, so detection must not depend on opening a real device.
  std::ofstream(folder / "renderD128").put('\n');
  EXPECT_TRUE(composite_with_gpu(Mode::Auto, folder));
  // The render node is still present, which shows that Off overrides a detection that would answer
  // true.
  EXPECT_FALSE(composite_with_gpu(Mode::Off, folder));
  fs::remove_all(folder);
}

TEST(EmbeddedFiles, ServesByAbsolutePathDecompressedAndRefusesTheRest) {
  // Both entries share one compressed stream. The second is given 42 of its 52 bytes, so its
  // decoding stops short of the declared 85 bytes.
  const std::array<EmbeddedFile, 2> files = {{
      {"/index.html", "text/html; charset=utf-8", kEntry.data(), kEntry.size(), 85},
      {"/assets/broken.js", "text/javascript", kEntry.data(), kEntry.size() - 10, 85},
  }};
  // The bare root is an alias of the entry page and must give the same body and type.
  for (const char* path : {"/", "/index.html"}) {
    auto file = find_embedded(files, path);
    // The assertion ends the test before the result is dereferenced below, which would be
    // undefined for an empty one.
    ASSERT_TRUE(file) << path;
    EXPECT_EQ(file->body, kEntryText);
    EXPECT_EQ(file->mime, "text/html; charset=utf-8");
  }
  EXPECT_FALSE(find_embedded(files, "/assets/broken.js"));  // damaged stream
  // Names match exactly: a leading slash is required, dot segments are not resolved, and a
  // trailing slash makes a different name.
  for (const char* path : {"/missing.js", "index.html", "/../index.html", "/index.html/"}) {
    EXPECT_FALSE(find_embedded(files, path)) << path;
  }
}

// Every engine answers the app scheme the same: GET for localhost only, no
// caching, and the entry page with its nonce and policy (a header, or a meta
// element where the engine cannot send headers).
TEST(AppScheme, AnswersAreTheSameOnEveryEngine) {
  const std::array<EmbeddedFile, 1> files = {{{"/index.html", "text/html; charset=utf-8", kEntry.data(), kEntry.size(), 85}}};
  struct Case {
    const char* method;
    const char* host;
    const char* path;
    int status;
  };
  // The flag says whether the engine can send response headers. Status and caching must not depend
  // on it; just the place of the policy does.
  for (const bool headers : {true, false}) {
    const AppSchemeContent content{files, "default-src app://localhost", "N0", headers};
    // Method and host decide before the path does: a wrong one answers 403 even for a page that
    // exists, and 404 is left for a permitted request whose file is missing.
    for (const Case& c : {Case{"GET", "localhost", "/index.html", 200}, Case{"GET", "localhost", "/", 200},
                          Case{"POST", "localhost", "/index.html", 403}, Case{"PUT", "localhost", "/", 403},
                          Case{"GET", "evil.example", "/index.html", 403}, Case{"GET", "", "/index.html", 403},
                          Case{"GET", "localhost", "/missing.js", 404}}) {
      const AppSchemeAnswer answer = answer_app_request(content, {c.method, c.host, c.path});
      const auto header = [&](const std::string& name) {
        for (const auto& [key, value] : answer.headers) {
          if (key == name) return value;
        }
        // The explicit std::string is needed because both returns of the lambda must deduce the
        // same type. The marker lets a missing header be compared like any other value.
        return std::string("(none)");
      };
      const std::string row = std::string(c.method) + " " + c.host + c.path + (headers ? " headers" : " meta");
      EXPECT_EQ(answer.status, c.status) << row;
      EXPECT_EQ(header("Cache-Control"), "no-cache") << row;
      // A refusal has no page to protect, so it must carry neither policy nor script, and the page
      // checks below do not apply to it.
      if (c.status != 200) {
        EXPECT_EQ(header("Content-Security-Policy"), "(none)") << row;
        EXPECT_EQ(answer.body.find("<script"), std::string::npos) << row;
        continue;
      }
      EXPECT_EQ(answer.content_type, "text/html; charset=utf-8") << row;
      EXPECT_NE(answer.body.find("<script nonce=\"N0\""), std::string::npos) << row;
      EXPECT_EQ(header("Content-Security-Policy"), headers ? "default-src app://localhost" : "(none)") << row;
      const auto meta = answer.body.find("<meta http-equiv=\"Content-Security-Policy\"");
      // Together with the header check above, this requires the policy in exactly one place: the
      // header when headers can be sent, the meta element otherwise.
      EXPECT_EQ(meta != std::string::npos, !headers) << row;
      if (!headers) {
        EXPECT_LT(meta, answer.body.find("<script")) << row;  // before what it covers
      }
    }
  }
}

// A policy element counts only in the head, and only for what follows it.
TEST(AppScheme, ThePolicyElementGoesIntoTheHeadBeforeWhatItCovers) {
  // Each pair is a page and the text the policy element must directly precede. The first script or
  // link in the head decides; the third page has neither there, so the element goes at the end of
  // the head although a script follows in the body.
  const std::pair<const char*, const char*> cases[] = {
      {"<head><meta charset=\"utf-8\"><script src=\"/a.js\"></script></head><body></body>", "<script"},
      {"<head><link rel=\"stylesheet\" href=\"/a.css\"><script></script></head>", "<link"},
      {"<head><title>t</title></head><body><script>run()</script></body>", "</head>"},
  };
  for (const auto& [html, before] : cases) {
    const std::string out = with_policy_meta(html, "default-src 'self'");
    // The policy becomes an attribute value, so its single quotes are expected as character
    // references.
    const auto meta = out.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#39;self&#39;\">");
    ASSERT_NE(meta, std::string::npos) << html;
    // The first '>' after the start of the element closes it, as this policy contains none. The
    // position after it must be where the expected text begins, with nothing in between.
    EXPECT_EQ(out.find(before), meta + out.substr(meta).find('>') + 1) << html;
    EXPECT_LT(meta, out.find("</head>")) << html;
  }
}

TEST(NavigationPolicy, TopFrameStaysHomeFramesKeepToTheirSchemesClicksGoOutside) {
  using T = NavigationTarget;
  struct Case {
    const char* url;
    T target;
    bool click;
    NavigationDecision decision;
  };
  // In each decision the first flag lets the view load the address and the second hands it to the
  // system; no row sets both. The own origin needs its closing slash in the top frame, so neither
  // a longer host name nor the bare origin passes there. Schemes compare without regard to case.
  const Case cases[] = {
      {"app://localhost/index.html", T::TopFrame, false, {true, false}},
      {"app://localhost/", T::TopFrame, true, {true, false}},
      {"app://localhost.evil.example/", T::TopFrame, false, {false, false}},
      {"app://localhost", T::TopFrame, false, {false, false}},
      {"https://example.com/", T::TopFrame, false, {false, false}},
      {"https://example.com/", T::TopFrame, true, {false, true}},
      {"file:///etc/passwd", T::TopFrame, true, {false, false}},
      {"HTTPS://music.example/embed", T::Frame, false, {true, false}},
      {"about:srcdoc", T::Frame, false, {true, false}},
      {"data:text/html,x", T::Frame, false, {true, false}},
      {"blob:app://localhost/1", T::Frame, false, {true, false}},
      {"file:///etc/passwd", T::Frame, false, {false, false}},
      {"javascript:alert(1)", T::Frame, false, {false, false}},
      {"https://example.com/", T::NewWindow, true, {false, true}},
      {"mailto:a@example.com", T::NewWindow, true, {false, true}},
      {"https://example.com/", T::NewWindow, false, {false, false}},
      {"app://localhost/index.html", T::NewWindow, true, {false, false}},
      {"file:///etc/passwd", T::NewWindow, true, {false, false}},
  };
  // A span lets the same check run over both tables, whose lengths differ.
  const auto check = [](std::span<const Case> rows, const char* origin) {
    for (const Case& c : rows) {
      const NavigationDecision decision = decide_navigation({c.url, c.target, c.click}, origin);
      EXPECT_EQ(decision, c.decision) << c.url << " target " << static_cast<int>(c.target) << " click " << c.click;
    }
  };
  check(cases, kAppOrigin);
  // An origin the system's handler could open (WebView2's https one): its own
  // pages never leave for it, whatever asks.
  const char* own = "https://fenwa.localhost";
  // For new windows the own origin may end at a slash, at a question mark or at the end of the
  // address. A host that merely starts with the same text is foreign, so a click on it goes
  // outside.
  const Case web[] = {
      {"https://fenwa.localhost/index.html", T::NewWindow, true, {false, false}},
      {"https://fenwa.localhost", T::NewWindow, true, {false, false}},
      {"https://fenwa.localhost?x=1", T::NewWindow, true, {false, false}},
      {"https://fenwa.localhost.evil.example/", T::NewWindow, true, {false, true}},
      {"https://fenwa.localhost/", T::TopFrame, true, {true, false}},
      {"https://example.com/", T::TopFrame, true, {false, true}},
  };
  check(web, own);
}

TEST(DialogPolicy, AlertInformsConfirmAsksPromptAndLeavingAreRefused) {
  // Prompt and BeforeUnload share one handling, so a page cannot ask for text or hold the window
  // open through a script dialog.
  const std::tuple<ScriptDialogKind, DialogHandling> cases[] = {
      {ScriptDialogKind::Alert, DialogHandling::Message},
      {ScriptDialogKind::Confirm, DialogHandling::OkCancel},
      {ScriptDialogKind::Prompt, DialogHandling::Refuse},
      {ScriptDialogKind::BeforeUnload, DialogHandling::Refuse},
  };
  for (const auto& [kind, handling] : cases) {
    EXPECT_EQ(dialog_handling(kind), handling) << static_cast<int>(kind);
  }
}

// Physical and logical pixels convert by rounding on every engine, so a size
// read back is the size set.
TEST(WindowScale, ConversionsRoundToTheNearestPixel) {
  struct Case {
    WindowSize physical;
    double scale;
    WindowSize logical;
  };
  // Halves round up here: 1001 / 2 = 500.5 gives 501 and 999 / 2 = 499.5 gives 500. At 1.5, 1366
  // gives 910.67 and so 911, while 767 gives 511.33 and so 511.
  for (const Case& c : {Case{{1600, 960}, 1.0, {1600, 960}}, Case{{1001, 999}, 2.0, {501, 500}},
                        Case{{1280, 860}, 1.25, {1024, 688}}, Case{{1366, 767}, 1.5, {911, 511}}}) {
    const WindowSize logical = to_logical(c.physical, c.scale);
    EXPECT_EQ(std::tie(logical.width, logical.height), std::tie(c.logical.width, c.logical.height)) << c.scale;
  }
  // Positions can be negative, for example on a monitor left of the primary one. Here -300 / 1.5 =
  // -200 and 75 / 1.5 = 50 are whole, so the way back is exact.
  const WindowPosition back = to_physical(to_logical(WindowPosition{-300, 75}, 1.5), 1.5);
  EXPECT_EQ(std::tie(back.x, back.y), std::make_tuple(-300, 75));
  // 911 * 1.5 = 1366.5 gives 1367, although 911 came from 1366 above. A physical size may
  // therefore shift by a pixel on a round trip, but the logical one holds: 1367 / 1.5 = 911.33 is
  // 911 again.
  const WindowSize twice = to_physical(WindowSize{911, 511}, 1.5);
  EXPECT_EQ(std::tie(twice.width, twice.height), std::make_tuple(1367, 767));
}

TEST(ContentPolicy, OriginsOfServiceAddresses) {
  // An origin keeps scheme, host and port, with the brackets of an IPv6 address, and drops the
  // path. Semicolons and quotes matter because origins are joined into the policy text, where a
  // semicolon ends a directive.
  const std::pair<const char*, const char*> cases[] = {
      {"https://token.example.com/api", "https://token.example.com"},
      {"http://127.0.0.1:4567/v1", "http://127.0.0.1:4567"},
      {"http://[::1]:80", "http://[::1]:80"},
      {"ftp://example.com", ""},
      {"https://", ""},
      {"https://evil.com; script-src *", ""},
      {"https://a.com'/x", ""},
      {"no scheme", ""},
  };
  for (auto [url, origin] : cases) EXPECT_EQ(origin_of(url), origin) << url;
}

TEST(ContentPolicy, DirectivesCarryTheNonceAndConfiguredServices) {
  // Each service gets its own port, so the checks below can tell which setting reached which
  // directive.
  Settings settings;
  settings.token_service_base = "http://127.0.0.1:5001/base";
  settings.api_base = "http://127.0.0.1:5002/v1";
  settings.musickit_script_url = "http://127.0.0.1:5003/musickit.js";
  const std::string policy = content_security_policy("app://localhost", "N0nce", settings);
  // rfind with position 0 can match just at the start, so this tests that the policy begins with
  // the page's own origin.
  EXPECT_EQ(policy.rfind("default-src app://localhost; ", 0), 0u);
  EXPECT_NE(policy.find("'nonce-N0nce'"), std::string::npos);
  // Cuts one directive out of the policy, up to its semicolon. For a last directive without one,
  // substr clamps the length to the rest; for a missing name it throws, which fails the test.
  auto directive = [&](const std::string& name) {
    const auto at = policy.find(name + " ");
    return policy.substr(at, policy.find(';', at) - at);
  };
  EXPECT_NE(directive("connect-src").find("http://127.0.0.1:5001"), std::string::npos);
  EXPECT_NE(directive("connect-src").find("http://127.0.0.1:5002"), std::string::npos);
  EXPECT_NE(directive("script-src").find("http://127.0.0.1:5003"), std::string::npos);
  EXPECT_NE(directive("media-src").find("blob:"), std::string::npos);
  EXPECT_EQ(directive("script-src").find("https://token.quelmint.com"), std::string::npos);
  EXPECT_EQ(policy.find("js-cdn.music.apple.com"), std::string::npos);  // replaced by the configured script host
  // A nonce must not repeat, so two calls in a row have to differ.
  EXPECT_NE(new_script_nonce(), new_script_nonce());
}

TEST(ContentPolicy, NonceGoesOnEveryScriptElementOnly) {
  // The nonce goes directly after the tag name, before existing attributes. The scripts element
  // merely begins with the same letters and must stay untouched.
  EXPECT_EQ(with_script_nonce("<script src=a></script><scripts><script>x</script>", "N"),
            "<script nonce=\"N\" src=a></script><scripts><script nonce=\"N\">x</script>");
}

TEST(BridgeScript, FilledValuesAreLiteralsAndNeverSearchedAgain) {
  // Settings and the transport may contain the template's own names: they stay
  // as they are, and every value reaches the page as a quoted ASCII literal.
  const std::string script = page_bridge_script(
      {"app://fenwa", "tok\"en", {{"note", "$TOKEN $ORIGIN \u00e9</script>"}}, "const invoke = () => '$SETTINGS';"});
  EXPECT_NE(script.find(R"(location.origin !== "app://fenwa")"), std::string::npos);
  EXPECT_NE(script.find(R"(const token = "tok\"en";)"), std::string::npos);
  EXPECT_NE(script.find(R"({"note":"$TOKEN $ORIGIN \u00e9</script>"})"), std::string::npos);
  // The transport is inserted as code, not as a quoted literal, and the $SETTINGS inside it must
  // not be filled either.
  EXPECT_NE(script.find("const invoke = () => '$SETTINGS';"), std::string::npos);
  EXPECT_NE(script.find(R"(platform: "linux")"), std::string::npos);
  // Just these two names can be checked for absence: the other three occur in the values passed in
  // and rightly remain in the result.
  for (const char* name : {"$PLATFORM", "$TRANSPORT"}) EXPECT_EQ(script.find(name), std::string::npos) << name;
  // The guard in front of the call makes the event do nothing on a page that has not defined the
  // handler yet.
  EXPECT_EQ(page_event_script("now-playing", {{"title", "\u00c5"}}),
            R"(window.__FENWA_EVENT__ && window.__FENWA_EVENT__("now-playing", {"title":"\u00c5"});)");
}

TEST(DeepLink, OnlyOneFenwaUrlIsAStartupLink) {
  using Links = std::optional<std::vector<std::string>>;
  // A link counts when it is the sole argument. The scheme matches in either case and needs a
  // colon but no slashes, and the link is handed on exactly as it was given.
  const std::pair<std::vector<std::string>, Links> cases[] = {
      {{"fenwa://auth?token=abc"}, Links{{"fenwa://auth?token=abc"}}},
      {{"FENWA:callback?token=x"}, Links{{"FENWA:callback?token=x"}}},
      {{"fenwa://auth?token=abc", "second"}, std::nullopt},
      {{"https://example.com/?token=abc"}, std::nullopt},
      {{"not a url"}, std::nullopt},
      {{"fenwa"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [arguments, links] : cases) {
    // front() on an empty vector is undefined, so the row without arguments needs its own label.
    EXPECT_EQ(startup_deep_links(arguments), links) << (arguments.empty() ? "(none)" : arguments.front());
  }
}

TEST(InstallerHook, FourHookArgumentsFollowedByAVersion) {
  // The hook word must come first, in either case, with a version after it. Further arguments do
  // not matter, as the third call shows.
  EXPECT_TRUE(is_installer_hook_call({"--install", "0.0.61"}));
  EXPECT_TRUE(is_installer_hook_call({"--UPDATED", "1.0.0"}));
  EXPECT_TRUE(is_installer_hook_call({"--obsolete", "1", "more"}));
  EXPECT_TRUE(is_installer_hook_call({"--Uninstall", "2"}));
  EXPECT_FALSE(is_installer_hook_call({"--install"}));
  EXPECT_FALSE(is_installer_hook_call({"--firstrun", "1"}));
  // A hook word in second place does not count, so a start with a link is not mistaken for an
  // installer call.
  EXPECT_FALSE(is_installer_hook_call({"fenwa://x", "--install"}));
}

}  // namespace
}  // namespace fenwa
