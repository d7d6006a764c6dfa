/*
 * Sends real requests from HttpClient to FakeHttpServer instances on the loopback address and
 * checks both ends: what the caller gets back and what the server recorded. Routes are registered
 * first, then start() picks the port, and only then does origin() give a usable address. An answer
 * with any status is returned as a response, while transport failures, refused redirects,
 * oversized bodies and passed time limits throw HttpError. Timing tests pair a handler that sleeps
 * 600 ms with a much shorter limit.
 */
#include "host/platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/tests/fake_http_server.h"

namespace fenwa {
namespace {

using testing::FakeHttpServer;

// Only the total time limit varies between tests; its default of 15 s leaves room for tests that
// are not about time.
HttpClient::Options options(std::chrono::milliseconds total = std::chrono::milliseconds(15000)) {
  return {"Test-Agent/1.0", std::chrono::milliseconds(8000), total};
}

TEST(HttpClient, GetSendsQueryInOrderFormEncodedWithAgentAndHeaders) {
  FakeHttpServer server;
  server.routes().Get("/search", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("not here", "text/plain");
  });
  server.start();

  HttpClient client(options());
  // The value mixes characters that would break a raw query. The space becomes +, and & = + /
  // become %26 %3d %2b %2f, so the + in the value stays distinct from an encoded space. The
  // Chinese character is sent as its three UTF-8 bytes, %e4%b8%ad. Parameters keep the order
  // given.
  HttpResponse response = client.get(server.origin() + "/search",
                                     {{"key", "a b&c=d+e/中"}, {"format", "json"}},
                                     {{"Referer", "https://example.test/"}});
  EXPECT_EQ(response.status, 404);  // an answer, whatever its status
  EXPECT_EQ(response.body, "not here");

  // The server records a request before it writes the answer, so the entry is present as soon as
  // get() has returned.
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/search?key=a+b%26c%3dd%2be%2f%e4%b8%ad&format=json");
  EXPECT_EQ(requests[0].header("User-Agent"), "Test-Agent/1.0");
  EXPECT_EQ(requests[0].header("Referer"), "https://example.test/");
}

TEST(HttpClient, PostSendsBodyAndReusesTheClientForTheNextRequest) {
  FakeHttpServer server;
  server.routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content("got " + request.body, "text/plain");
  });
  server.routes().Get("/echo", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
  server.start();

  HttpClient client(options());
  HttpResponse first = client.post(server.origin() + "/echo", R"({"a":1})", {{"Content-Type", "application/json"}});
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, R"(got {"a":1})");
  // Uses the same client as the POST, so a method or body left over from the first request would
  // show up in the second record below.
  HttpResponse second = client.get(server.origin() + "/echo");
  EXPECT_EQ(second.status, 204);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, R"({"a":1})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "Test-Agent/1.0");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
}

// Redirects stay on the request's scheme, host and port, at most three of them.
TEST(HttpClient, FollowsUpToThreeRedirectsOnItsOwnOriginOnly) {
  FakeHttpServer other;
  other.routes().Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("elsewhere", "text/plain");
  });
  // Must run before the /other-port route is set up, which reads this server's origin at once.
  other.start();
  FakeHttpServer server;
  // "$PORT" in `to` is the server's port, known once it has started.
  const auto redirect = [&server](std::string to, int status = 302) {
    // Routes are added before the port is known, so the substitution waits until a request
    // arrives. `server` is captured by reference for that reason; `to` and `status` are copied
    // because the outer call has ended by then.
    return [&server, to, status](const httplib::Request&, httplib::Response& response) {
      std::string target = to;
      if (const auto at = target.find("$PORT"); at != std::string::npos) {
        target.replace(at, 5, server.origin().substr(server.origin().rfind(':') + 1));
      }
      response.status = status;
      response.set_header("Location", target);
    };
  };
  server.routes().Get("/end", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("end", "text/plain");
  });
  server.routes().Post("/end", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content("posted " + request.body, "text/plain");
  });
  server.routes().Get("/one", redirect("/end"));
  // A relative target resolves against the request's folder: /dir/relative leads to
  // /dir/end-of-dir and then to /end, two redirects.
  server.routes().Get("/dir/relative", redirect("end-of-dir"));
  server.routes().Get("/dir/end-of-dir", redirect("/end"));
  // The chain is /three, /two, /one, /end, exactly three redirects. Starting at /four adds one
  // more and goes over the limit.
  server.routes().Get("/three", redirect("/two"));
  server.routes().Get("/two", redirect("/one"));
  server.routes().Get("/four", redirect("/three"));
  // Status 307 requires the method and body to be repeated. Since /end answers GET and POST
  // differently, "posted x" proves that both were kept.
  server.routes().Post("/keep-post", redirect("/end", 307));
  // The host is compared as written: localhost is refused even though the port is the server's
  // own.
  server.routes().Get("/other-host", redirect("http://localhost:$PORT/end"));
  server.routes().Get("/other-scheme", redirect("https://127.0.0.1:$PORT/end"));
  // The upper-case scheme still counts as the same origin, because URL schemes are
  // case-insensitive.
  server.routes().Get("/absolute-same", redirect("HTTP://127.0.0.1:$PORT/end", 301));
  server.routes().Get("/other-port", redirect(other.origin() + "/elsewhere"));
  server.start();

  struct Case {
    const char* path;
    const char* body;  // nullptr: refused
  };
  const Case cases[] = {
      {"/one", "end"},           {"/dir/relative", "end"}, {"/three", "end"},      {"/absolute-same", "end"},
      {"/four", nullptr},        {"/other-port", nullptr}, {"/other-host", nullptr}, {"/other-scheme", nullptr},
  };
  HttpClient client(options());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    if (test.body) {
      EXPECT_EQ(client.get(server.origin() + test.path).body, test.body);
    } else {
      EXPECT_THROW(client.get(server.origin() + test.path), HttpError);
    }
  }
  EXPECT_EQ(client.post(server.origin() + "/keep-post", "x", {{"Content-Type", "text/plain"}}).body, "posted x");
  // A refused redirect must fail before the client contacts its target, not after the answer has
  // come.
  EXPECT_TRUE(other.requests().empty());
}

TEST(HttpClient, FailuresThrowWithLibcurlsDescription) {
  int closed_port = 0;
  {
    // Leaving this block stops the server, which turns its port into one that was free a moment
    // ago and now has no listener.
    FakeHttpServer server;
    server.start();
    closed_port = std::stoi(server.origin().substr(server.origin().rfind(':') + 1));
  }
  HttpClient client(options());
  try {
    client.get("http://127.0.0.1:" + std::to_string(closed_port) + "/x");
    FAIL() << "a closed port answered";
  } catch (const HttpError& error) {
    // The first letter is left out so that both "Connection" and "connect" match, whichever
    // libcurl uses.
    EXPECT_NE(std::string(error.what()).find("onnect"), std::string::npos) << error.what();
  }
  EXPECT_THROW(client.get("file:///etc/passwd"), HttpError);  // only http and https
  EXPECT_THROW(client.get("not a url", {{"a", "b"}}), HttpError);
}

TEST(HttpClient, TotalTimeLimitEndsASlowAnswer) {
  FakeHttpServer server;
  server.routes().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    response.set_content("late", "text/plain");
  });
  server.start();

  // The limit of 100 ms ends the request well before the handler's 600 ms are over.
  HttpClient client(options(std::chrono::milliseconds(100)));
  try {
    client.get(server.origin() + "/slow");
    FAIL() << "the time limit did not end the request";
  } catch (const HttpError& error) {
    EXPECT_NE(std::string(error.what()).find("timed out"), std::string::npos) << error.what();
  }
}

TEST(HttpClient, BodyLimitAndDeadlineEndRequestsEarly) {
  FakeHttpServer server;
  server.routes().Get("/big", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(3u << 20, 'x'), "text/plain");
  });
  server.routes().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    response.set_content("late", "text/plain");
  });
  server.start();

  HttpClient client(options());
  // The body is 3145728 bytes and so is the limit, which is therefore inclusive.
  EXPECT_EQ(client.get(server.origin() + "/big", {}, {}, 3u << 20).body.size(), 3u << 20);  // at the limit
  try {
    client.get(server.origin() + "/big", {}, {}, 1u << 20);
    FAIL() << "an answer over the limit was taken";
  } catch (const HttpError& error) {
    EXPECT_STREQ(error.what(), "the answer is larger than 1 MB");
  }

  HttpClient::Options limited = options();
  // The deadline is a fixed point in time shared by all requests of this client, unlike the total
  // limit, which applies to each request.
  limited.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
  HttpClient bounded(limited);
  // The deadline caps the request's own 15 s: it times out before the late answer comes.
  try {
    const HttpResponse late = bounded.get(server.origin() + "/slow");
    FAIL() << "the request outlived the deadline and got " << late.body;
  } catch (const HttpError& error) {
    const std::string what = error.what();
    // Two texts are accepted because the deadline may end the transfer itself or be noticed by the
    // client's own check.
    EXPECT_TRUE(what.find("timed out") != std::string::npos || what == "the task's time limit has passed") << what;
  }
  try {
    // The deadline has passed by now, so even a route that answers without delay is refused, with
    // the client's own text rather than a transfer error.
    bounded.get(server.origin() + "/big");
    FAIL() << "a request started after the deadline";
  } catch (const HttpError& error) {
    EXPECT_STREQ(error.what(), "the task's time limit has passed");
  }
}

}  // namespace
}  // namespace fenwa
