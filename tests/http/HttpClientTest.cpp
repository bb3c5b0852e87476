#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "TestHttpServer.h"
#include "TestPng.h"

namespace pl {
namespace {

using namespace std::chrono_literals;
using test::TestResponse;

class HttpClientTest : public ::testing::Test {
 protected:
  // Keeps a proxy set in the environment from taking the loopback requests. It has to be in place
  // before the first client is built, which is why it sits in the suite setup.
  static void SetUpTestSuite() { setenv("NO_PROXY", "127.0.0.1", 1); }

  // Polls the client like the frame loop does until done() holds.
  bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // Poll runs before done() is asked, so a callback delivered in this round ends the wait at
      // once, and even a condition that already holds gets one Poll first.
      client.Poll();
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  // Turns the asynchronous call into a blocking one. An empty result means no callback came within
  // five seconds; a failed request still yields a value, with networkError set, so callers first
  // assert that there is a value.
  std::optional<HttpResponse> FetchText(const std::string& url, HttpOptions opts = {}) {
    std::optional<HttpResponse> result;
    client.GetText(url, opts, [&](const HttpResponse& r) { result = r; });
    PollUntil([&] { return result.has_value(); });
    return result;
  }

  // Works like FetchText, but the response also carries the decoded picture, or the reason in
  // decodeError when the bytes are no image.
  std::optional<HttpImageResponse> FetchImage(const std::string& url, HttpOptions opts = {}) {
    std::optional<HttpImageResponse> result;
    client.GetImage(url, opts, [&](const HttpImageResponse& r) { result = r; });
    PollUntil([&] { return result.has_value(); });
    return result;
  }

  // Declared before the client so that it is destroyed after it: the client lets go of its
  // connections while the server is still there.
  test::TestHttpServer server;
  HttpClient client;
};

bool CurlMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

// libcurl (and the TLS libraries under it) is mapped from the first URL the client is given on,
// not before. Checked in a fresh process, as any earlier test here has loaded it.
TEST(HttpClientLoading, TheLibraryIsLoadedWithTheFirstUrl) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HttpClient client;
        client.Poll();
        const bool before = CurlMapped();
        client.GetText("ftp://x", {}, nullptr);
        std::exit(!before && CurlMapped() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A 404 or 500 is a completed exchange, so it must not count as a network error, and its body has
// to arrive as unchanged as that of a 200.
TEST_F(HttpClientTest, ErrorStatusesHandOnStatusAndBody) {
  server.Route("/text", {200, "hello pitlane"});
  server.Route("/missing", {404, "not here"});
  server.Route("/broken", {500, "{\"oops\":1}"});
  struct Case {
    const char* path;
    long status;
    const char* body;
  };
  for (const Case& c : {Case{"/text", 200, "hello pitlane"}, Case{"/missing", 404, "not here"},
                        Case{"/broken", 500, "{\"oops\":1}"}}) {
    SCOPED_TRACE(c.path);
    auto r = FetchText(server.Url(c.path));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->networkError) << r->error;
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.body);
  }
}

TEST_F(HttpClientTest, CallbackRunsOnlyInsidePollOnTheCallingThread) {
  server.Route("/text", {200, "hello"});
  int calls = 0;
  std::thread::id callbackThread;
  client.GetText(server.Url("/text"), {}, [&](const HttpResponse&) {
    ++calls;
    callbackThread = std::this_thread::get_id();
  });
  // Give the worker ample time to finish without polling: nothing may arrive yet.
  for (int i = 0; i < 200 && server.Requests().empty(); ++i) std::this_thread::sleep_for(5ms);
  // The server logs a path before it sends the reply, so the log alone does not show that the
  // answer is back. The extra pause covers the reply and the worker's handling of it.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(calls, 0);

  ASSERT_TRUE(PollUntil([&] { return calls > 0; }));
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  // One more Poll shows that a delivered callback is gone from the queue and does not run twice.
  client.Poll();
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, RefusedConnectionIsANetworkError) {
  // A port that was just free: bind, read the number, close.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero here, which makes bind pick a free one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Reads back the port that bind picked.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // The socket never listened and is now closed, so a connection to its port should be refused at
  // once instead of timing out.
  close(fd);

  auto r = FetchText("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->networkError);
  EXPECT_FALSE(r->error.empty());
  // No status line ever arrived, so the status keeps the value 0.
  EXPECT_EQ(r->status, 0);
}

// Threads of this process, from /proc.
int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Nor do they start the worker: it comes with the first request that goes out.
TEST_F(HttpClientTest, RejectedUrlsFetchNothingAndReportThroughPoll) {
  const int threads = ThreadCount();
  for (const char* url : {"", "ftp://x", "file:///etc/passwd", "not a url", "http://",
                          "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(url);
    std::optional<HttpResponse> text;
    std::optional<HttpImageResponse> image;
    client.GetText(url, {}, [&](const HttpResponse& r) { text = r; });
    client.GetImage(url, {}, [&](const HttpImageResponse& r) { image = r; });
    EXPECT_FALSE(text || image) << "callbacks must wait for Poll";
    client.Poll();
    ASSERT_TRUE(text && image);
    for (const HttpResponse* r : std::array<const HttpResponse*, 2>{&*text, &*image}) {
      EXPECT_TRUE(r->networkError);
      EXPECT_FALSE(r->error.empty());
      EXPECT_TRUE(r->body.empty());
    }
    EXPECT_FALSE(image->image);
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(ThreadCount(), threads);
  client.Cancel(client.GetText(server.Url("/"), {}, nullptr));
  EXPECT_EQ(ThreadCount(), threads + 1);
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimitAndOnlyToHttp) {
  // Each hop points to the one below it, so /hopN takes N redirects to reach /hop0: /hop5 takes
  // five and /hop6 takes six. With default options the first must pass and the second fail, which
  // pins the default limit at five.
  for (int i = 1; i <= 6; ++i) {
    server.Route("/hop" + std::to_string(i),
                 {302, "", {{"Location", "/hop" + std::to_string(i - 1)}}});
  }
  server.Route("/hop0", {200, "arrived"});
  server.Route("/to-file", {302, "", {{"Location", "file:///etc/passwd"}}});

  auto within = FetchText(server.Url("/hop5"));
  ASSERT_TRUE(within);
  EXPECT_FALSE(within->networkError) << within->error;
  EXPECT_EQ(within->status, 200);
  EXPECT_EQ(within->body, "arrived");

  auto beyond = FetchText(server.Url("/hop6"));
  ASSERT_TRUE(beyond);
  EXPECT_TRUE(beyond->networkError);
  EXPECT_FALSE(beyond->error.empty());
  EXPECT_TRUE(beyond->body.empty());

  HttpOptions none;
  // With no redirects allowed, even one is an error; the 302 itself is not handed back as a
  // success.
  none.maxRedirects = 0;
  auto refused = FetchText(server.Url("/hop1"), none);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->networkError);

  auto toFile = FetchText(server.Url("/to-file"));
  ASSERT_TRUE(toFile);
  EXPECT_TRUE(toFile->networkError);
  // That file normally has an entry starting with "root:", so finding it here would mean the
  // redirect had read a local file.
  EXPECT_EQ(toFile->body.find("root:"), std::string::npos);
}

TEST_F(HttpClientTest, BodyOverTheLimitIsANetworkErrorNotATruncatedSuccess) {
  struct Case {
    const char* path;
    std::size_t size;
    bool announced;
    bool fits;
  };
  const std::size_t limit = 1000;
  // With a Content-Length the excess is known from the headers; without one it shows only as bytes
  // arrive, so both ways are tried. The limit is inclusive: exactly 1000 bytes must pass either
  // way.
  for (const Case& c : {Case{"/announced", 5000, true, false},
                        Case{"/unannounced", 50000, false, false},
                        Case{"/exact", limit, true, true},
                        Case{"/exact-unannounced", limit, false, true}}) {
    SCOPED_TRACE(c.path);
    TestResponse response{200, std::string(c.size, 'x')};
    response.sendLength = c.announced;
    server.Route(c.path, response);
    HttpOptions opts;
    opts.maxBodyBytes = limit;
    auto r = FetchText(server.Url(c.path), opts);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->networkError, !c.fits) << r->error;
    if (c.fits) {
      EXPECT_EQ(r->body.size(), c.size);
    } else {
      // The part received before the limit was hit must not leak out as if it were the body.
      EXPECT_TRUE(r->body.empty());
      EXPECT_NE(r->error.find("limit"), std::string::npos) << r->error;
    }
  }
}

TEST_F(HttpClientTest, SlowResponseTimesOutWithoutHoldingUpOthers) {
  TestResponse stall;
  stall.stall = true;
  server.Route("/slow", stall);
  server.Route("/text", {200, "quick"});

  std::vector<std::string> order;
  std::optional<HttpResponse> slow;
  HttpOptions brief;
  // Far below the five seconds PollUntil allows, so the client's own timeout has to end the
  // request.
  brief.timeoutSeconds = 0.3;
  const auto start = std::chrono::steady_clock::now();
  client.GetText(server.Url("/slow"), brief, [&](const HttpResponse& r) {
    slow = r;
    order.push_back("slow");
  });
  client.GetText(server.Url("/text"), {}, [&](const HttpResponse&) { order.push_back("text"); });
  ASSERT_TRUE(PollUntil([&] { return slow.has_value(); }));
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_TRUE(slow->networkError);
  EXPECT_NE(slow->error.find("timed out"), std::string::npos) << slow->error;
  EXPECT_TRUE(slow->body.empty());
  EXPECT_LT(elapsed, 3s);
  // The wait was only for the slow request, so finding "text" in front shows that the later
  // request finished while the first was still stalled.
  EXPECT_EQ(order, (std::vector<std::string>{"text", "slow"}));
}

TEST_F(HttpClientTest, ImagesDecodeOrReportWhyNot) {
  // Six pixels with different alpha values. The last one, 200, 100, 50 with alpha 0, would lose
  // its colour if the decoder multiplied by alpha, so the exact comparison below rules that out.
  const std::vector<std::uint8_t> pixels = {255, 0,   0,   255, 0,   255, 0,   255,
                                            0,   0,   255, 255, 10,  20,  30,  128,
                                            1,   2,   3,   4,   200, 100, 50,  0};
  const std::vector<std::uint8_t> png = test::MakePng(3, 2, pixels);
  server.Route("/car.png", {200, std::string(png.begin(), png.end())});
  server.Route("/garbage.png", {200, "definitely not a picture"});

  auto good = FetchImage(server.Url("/car.png"));
  ASSERT_TRUE(good);
  ASSERT_FALSE(good->networkError) << good->error;
  ASSERT_TRUE(good->image) << good->decodeError;
  EXPECT_EQ(good->image->width, 3);
  EXPECT_EQ(good->image->height, 2);
  EXPECT_EQ(good->image->rgba, pixels);

  // The first path answers 200 with text, and the second has no route and gets the server's 404
  // text. Both exchanges succeed on the network, so only decodeError may report the trouble.
  for (const char* path : {"/garbage.png", "/nowhere.png"}) {
    SCOPED_TRACE(path);
    auto bad = FetchImage(server.Url(path));
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->networkError);
    EXPECT_FALSE(bad->image);
    EXPECT_FALSE(bad->decodeError.empty());
  }
}

// Cancels requests in three states: stalled on the server, finished but not yet delivered, and
// refused before any fetch.
TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  TestResponse stall;
  stall.stall = true;
  server.Route("/slow", stall);
  server.Route("/text", {200, "hello"});

  int cancelledCalls = 0;
  bool lastDone = false;
  RequestId inFlight =
      client.GetText(server.Url("/slow"), {}, [&](const HttpResponse&) { ++cancelledCalls; });
  RequestId finished =
      client.GetText(server.Url("/text"), {}, [&](const HttpResponse&) { ++cancelledCalls; });
  RequestId refused = client.GetText("", {}, [&](const HttpResponse&) { ++cancelledCalls; });
  // Let /text complete on the worker so it is waiting in the finished queue.
  for (int i = 0; i < 200 && server.Requests().size() < 2; ++i) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(100ms);
  client.Cancel(inFlight);
  client.Cancel(finished);
  client.Cancel(refused);
  // An id that belongs to none of these requests must be ignored.
  client.Cancel(9999);

  // Its callback proves that Poll has been delivering since the cancels, so a count of zero is not
  // just a matter of polling too little.
  client.GetText(server.Url("/text"), {}, [&](const HttpResponse&) { lastDone = true; });
  ASSERT_TRUE(PollUntil([&] { return lastDone; }));
  EXPECT_EQ(cancelledCalls, 0);
}

TEST_F(HttpClientTest, CallbacksMayStartAndCancelRequests) {
  server.Route("/b", {200, "b"});
  // Captured by reference because the id exists only after the first callback is registered; the
  // callback reads it later, inside Poll.
  RequestId second = 0;
  int secondCalls = 0;
  int laterCalls = 0;
  std::string fetched;
  // Refused requests all report in the same Poll, which pins the order down.
  client.GetText("", {}, [&](const HttpResponse&) {
    client.Cancel(second);
    client.GetText("", {}, [&](const HttpResponse&) { ++laterCalls; });
    client.GetText(server.Url("/b"), {}, [&](const HttpResponse& r) { fetched = r.body; });
  });
  second = client.GetText("", {}, [&](const HttpResponse&) { ++secondCalls; });
  // Both refusals are due in this Poll. The first callback cancels the second, which must then be
  // skipped although it was already waiting.
  client.Poll();
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(laterCalls, 0) << "a request started inside Poll reports on a later Poll";

  ASSERT_TRUE(PollUntil([&] { return fetched == "b"; }));
  EXPECT_EQ(laterCalls, 1);
  EXPECT_EQ(secondCalls, 0);
}

TEST(HttpClientLifetime, DestructorDropsOpenRequestsPromptly) {
  // The fixture's suite setup does not cover this plain test, so the variable is set again.
  setenv("NO_PROXY", "127.0.0.1", 1);
  test::TestHttpServer server;
  TestResponse stall;
  stall.stall = true;
  server.Route("/slow", stall);
  int calls = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    // The inner scope ends the client before the checks, while the server and the counter it
    // refers to are still alive.
    HttpClient client;
    client.GetText(server.Url("/slow"), {}, [&](const HttpResponse&) { ++calls; });
    // Leaves a refusal waiting for a Poll that never comes; the destructor must drop it without
    // calling back.
    client.GetText("", {}, [&](const HttpResponse&) { ++calls; });
    for (int i = 0; i < 200 && server.Requests().empty(); ++i) std::this_thread::sleep_for(5ms);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace pl
