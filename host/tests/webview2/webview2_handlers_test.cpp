// The WebView2 backend's handlers driven through the test double of the
// runtime's objects (webview2_double.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/shell/webview2/bridge.h"
#include "host/shell/webview2/navigation.h"
#include "host/shell/webview2/script_dialogs.h"
#include "host/shell/webview2/web_resources.h"
#include "host/tests/webview2/webview2_double.h"

namespace fenwa::webview2 {
namespace {

using testing::FakeEnvironment;
using testing::FakeNavigationStarting;
using testing::FakeNewWindowRequested;
using testing::FakeResourceRequested;
using testing::FakeScriptDialog;
using testing::FakeWebMessage;

constexpr const char* kOrigin = kWebViewOrigin;
constexpr const wchar_t* kPage = L"https://fenwa.localhost/index.html";
// A request without its answer number: each test puts the number and a space in front, so L"7 " +
// kCall asks for answer 7. The token has to equal the t0k3n the bridges are built with, or the
// accepted calls would be refused too.
const std::wstring kCall = LR"({"token":"t0k3n","name":"db_get_history","args":{}})";

// What one message led to. Both lists empty means the call was refused without a word to the page.
// `answer` is what the dispatcher replies with, an empty JSON array unless changed.
struct BridgeRun {
  std::vector<std::string> dispatched;
  std::vector<std::wstring> posted;
  Answer answer = Answer::success(Json::array());
};

// Gives one message to a fresh bridge. The task runner runs its task on the spot and the
// dispatcher replies before it returns, so both lists are complete when on_message comes back and
// no waiting is needed. A `text` of nullopt stands for a message that is not a string.
BridgeRun send(const std::wstring& source, const std::optional<std::wstring>& text) {
  BridgeRun run;
  Bridge bridge(
      kOrigin, "t0k3n",
      [&run](const std::string& name, const JsonNode&, Reply reply) {
        run.dispatched.push_back(name);
        reply(run.answer);
      },
      [](std::function<void()> task) { task(); });
  FakeWebMessage message;
  message.source = source;
  message.text = text;
  bridge.on_message(message, [&run](const std::wstring& json) { run.posted.push_back(json); });
  return run;
}

TEST(WebView2Bridge, TakesOnlyCallsOfTheAppsPageWithTheToken) {
  const BridgeRun good = send(kPage, L"7 " + kCall);
  EXPECT_EQ(good.dispatched, std::vector<std::string>{"db_get_history"});
  // The 7 in front of the call comes back as the answer number. The value is JSON text inside a
  // JSON string, so an empty array arrives as "[]" in quotes and not as a nested array.
  EXPECT_EQ(good.posted, std::vector<std::wstring>{LR"({"answer":7,"ok":true,"value":"[]"})"});

  struct Case {
    const wchar_t* what;
    std::wstring source;
    std::optional<std::wstring> text;
  };
  const Case refused[] = {
      {L"another origin", L"https://evil.example/index.html", L"1 " + kCall},
      {L"a look-alike host", L"https://fenwa.localhost.evil.example/", L"1 " + kCall},
      {L"plain http", L"http://fenwa.localhost/index.html", L"1 " + kCall},
      {L"the wrong token", kPage, LR"(1 {"token":"guess","name":"db_get_history","args":{}})"},
      {L"no token", kPage, LR"(1 {"name":"db_get_history","args":{}})"},
      {L"an object, not a string", kPage, std::nullopt},
      {L"no answer number", kPage, kCall},
      {L"answer number 0", kPage, L"0 " + kCall},
      {L"a signed answer number", kPage, L"-1 " + kCall},
  };
  for (const Case& c : refused) {
    const BridgeRun run = send(c.source, c.text);
    EXPECT_TRUE(run.dispatched.empty()) << c.what;
    // A refused sender gets no error answer either, so a foreign page cannot tell a wrong token
    // from a wrong number.
    EXPECT_TRUE(run.posted.empty()) << c.what;
  }
}

TEST(WebView2Bridge, AFailedCallAnswersItsErrorAndEventsAreWebMessages) {
  BridgeRun run;
  Bridge bridge(
      kOrigin, "t0k3n", [](const std::string&, const JsonNode&, Reply reply) { reply(Answer::failure("没有 \"x\"")); },
      [](std::function<void()> task) { task(); });
  FakeWebMessage message;
  message.source = kPage;
  message.text = L"3 " + kCall;
  bridge.on_message(message, [&run](const std::wstring& json) { run.posted.push_back(json); });
  // The quotes inside the error text have to arrive escaped, while the Chinese characters pass
  // from UTF-8 to wide text as themselves.
  EXPECT_EQ(run.posted, std::vector<std::wstring>{LR"({"answer":3,"ok":false,"error":"没有 \"x\""})"});
  EXPECT_EQ(Bridge::event_message("taskbar-media-action", "next"),
            LR"({"event":"taskbar-media-action","payload":"next"})");
}

TEST(WebView2Navigation, TheTopFrameStaysOnTheAppsOriginAndUserLinksOpenOutside) {
  struct Case {
    const wchar_t* uri;
    BOOL user;
    BOOL cancelled;
    bool opened;
  };
  // The origin alone decides whether a navigation is cancelled. Whether a cancelled one is then
  // opened outside takes two more things: the user started it, and its scheme is fit to hand over,
  // as https and mailto are here and file and javascript are not.
  const Case cases[] = {
      {L"https://fenwa.localhost/index.html", TRUE, FALSE, false},
      {L"https://fenwa.localhost/", FALSE, FALSE, false},
      {L"about:blank", FALSE, TRUE, false},
      {L"https://music.example.com/album/1", TRUE, TRUE, true},
      {L"mailto:someone@example.com", TRUE, TRUE, true},
      {L"https://music.example.com/album/1", FALSE, TRUE, false},  // a script's redirect opens nothing
      {L"https://fenwa.localhost.evil.example/", TRUE, TRUE, true},
      {L"file:///C:/Windows/win.ini", TRUE, TRUE, false},
      {L"javascript:alert(1)", TRUE, TRUE, false},
  };
  for (const Case& c : cases) {
    FakeNavigationStarting args;
    args.uri = c.uri;
    args.user_initiated = c.user;
    std::vector<std::string> opened;
    on_navigation_starting(args, NavigationTarget::TopFrame, kOrigin,
                           [&opened](const std::string& url) { opened.push_back(url); });
    EXPECT_EQ(args.cancel, c.cancelled) << c.uri;
    // Counting the calls, not just noting that one came, also catches an address opened twice.
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.uri;
  }
}

TEST(WebView2Navigation, ANewWindowIsNeverOpenedInTheApp) {
  struct Case {
    const wchar_t* uri;
    BOOL user;
    bool opened;
  };
  // The app's own page gets no second window and is not sent outside either, even on a user's
  // click. The tel and ms-settings rows differ only in address, and only the first goes out, so
  // being foreign and clicked is not enough.
  const Case cases[] = {
      {L"https://music.example.com/", TRUE, true},
      {L"https://music.example.com/", FALSE, false},
      {L"https://fenwa.localhost/index.html", TRUE, false},
      {L"tel:+441234567", TRUE, true},
      {L"ms-settings:privacy", TRUE, false},
  };
  for (const Case& c : cases) {
    FakeNewWindowRequested args;
    args.uri = c.uri;
    args.user_initiated = c.user;
    std::vector<std::string> opened;
    on_new_window_requested(args, kOrigin, [&opened](const std::string& url) { opened.push_back(url); });
    // Expected in each row, also where nothing opens: a request left unhandled makes the runtime
    // open a popup window of its own.
    EXPECT_TRUE(args.handled) << c.uri;
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.uri;
  }
}

TEST(WebView2ScriptDialogs, AlertReturnsAtOnceConfirmWaitsForTheAnswerPromptIsRefused) {
  std::vector<std::string> shown;
  // Holds the confirm box's answer callback, so the test can look at the event while the box is
  // still open and then answer in the user's place.
  std::function<void(bool)> pending;
  const DialogBoxes boxes{[&shown](const std::string& text) { shown.push_back(text); },
                          [&](const std::string& text, std::function<void(bool)> answer) {
                            shown.push_back("? " + text);
                            pending = std::move(answer);
                          }};

  FakeScriptDialog alert;
  alert.message = L"已保存";
  on_script_dialog(alert, boxes);
  EXPECT_EQ(shown, std::vector<std::string>{"已保存"});
  EXPECT_EQ(alert.accepted, 1);
  // The alert is finished when the handler returns, so there is no deferral to complete.
  EXPECT_EQ(alert.deferral.completed, 0);

  // Both answers have to complete the deferral, because the page's script stays blocked until
  // then. Only a yes calls accept; a no is told by leaving it out.
  for (const bool ok : {true, false}) {
    FakeScriptDialog confirm;
    confirm.kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM;
    confirm.message = L"Delete?";
    on_script_dialog(confirm, boxes);
    ASSERT_TRUE(pending);
    EXPECT_EQ(confirm.accepted, 0) << "nothing is answered before the box is";
    EXPECT_EQ(confirm.deferral.completed, 0);
    pending(ok);
    // Dropping the callback releases whatever it captured before the reference counts are read. It
    // also keeps the second round's ASSERT_TRUE(pending) from passing on the first round's
    // callback.
    pending = nullptr;
    EXPECT_EQ(confirm.accepted, ok ? 1 : 0);
    EXPECT_EQ(confirm.deferral.completed, 1);
    EXPECT_EQ(confirm.references, 1) << "the event's arguments are released once answered";
    EXPECT_EQ(confirm.deferral.references, 1);
  }

  for (const auto kind : {COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD}) {
    FakeScriptDialog refused;
    refused.kind = kind;
    on_script_dialog(refused, boxes);
    EXPECT_EQ(refused.accepted, 0);
  }
  // One alert and two confirms make three; the prompt and the beforeunload dialog added no box.
  EXPECT_EQ(shown.size(), 3u);
}

// Two brotli streams (made with `brotli -q 11`) standing for the embedded UI.
constexpr unsigned char kIndexHtml[] = {0xa1, 0x18, 0x01, 0xc0, 0x2f, 0xf5, 0x12, 0x96, 0x84, 0x08,
                                        0x23, 0x4d, 0x7e, 0x41, 0x08, 0x2c, 0xc1, 0x1d, 0x03};
constexpr unsigned char kScript[] = {0x21, 0x10, 0x00, 0x04, 0x72, 0x75, 0x6e, 0x28, 0x29, 0x03};
// sizeof gives the packed length, while the last number is the length of the unpacked text in the
// trailing comment, 5 for run(). A changed text needs both its bytes and this number renewed.
constexpr EmbeddedFile kFiles[] = {
    {"/index.html", "text/html; charset=utf-8", kIndexHtml, sizeof kIndexHtml, 36},  // <script src="/assets/a.js"></script>
    {"/assets/a.js", "text/javascript; charset=utf-8", kScript, sizeof kScript, 5},  // run()
};

TEST(WebView2Resources, TheEntryPageCarriesThePolicyAndTheNonceOtherFilesNeither) {
  const AppSchemeContent content{kFiles, "default-src 'self'", "n0nc3"};
  struct Case {
    const wchar_t* uri;
    const wchar_t* method;
    int status;
    bool policy;
    const char* body_has;
  };
  // The embedded page has no nonce; it is put into the script tag while serving, which is why the
  // first row looks for the whole tag. The bare root and an address with a query and fragment lead
  // to the same page. On the app's origin an unknown path gives 404, whereas a POST or a foreign
  // host gives 403.
  const Case cases[] = {
      {L"https://fenwa.localhost/index.html", L"GET", 200, true, "<script nonce=\"n0nc3\" src=\"/assets/a.js\">"},
      {L"https://fenwa.localhost/", L"GET", 200, true, "nonce=\"n0nc3\""},
      {L"https://fenwa.localhost/index.html?from=tray#top", L"GET", 200, true, "nonce=\"n0nc3\""},
      {L"https://fenwa.localhost/assets/a.js", L"GET", 200, false, "run()"},
      {L"https://fenwa.localhost/assets/missing.js", L"GET", 404, false, "Not Found"},
      {L"https://fenwa.localhost/index.html", L"POST", 403, false, "Forbidden"},
      {L"https://fenwa.localhost.evil.example/index.html", L"GET", 403, false, "Forbidden"},
  };
  for (const Case& c : cases) {
    FakeEnvironment environment;
    FakeResourceRequested args;
    args.request.uri = c.uri;
    args.request.method = c.method;
    on_web_resource_requested(args, environment, content);
    // Stops here if no response was handed back, since the checks below read the environment's
    // response and would then say nothing about this request.
    ASSERT_EQ(args.response, &environment.response) << c.uri;
    EXPECT_EQ(environment.response.status, c.status) << c.uri;
    // Compares presence with the flag, so it fails when a script or an error carries the policy as
    // well as when the entry page lacks it.
    EXPECT_EQ(environment.response.headers.find(L"Content-Security-Policy: default-src 'self'") != std::wstring::npos,
              c.policy)
        << c.uri;
    EXPECT_NE(environment.response.headers.find(L"Cache-Control: no-cache"), std::wstring::npos) << c.uri;
    EXPECT_NE(environment.response.body.find(c.body_has), std::string::npos) << c.uri << " " << environment.response.body;
    EXPECT_EQ(args.request.references, 1) << "the request is released";
  }
}

}  // namespace
}  // namespace fenwa::webview2
