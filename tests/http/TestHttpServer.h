#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pl::test {

struct TestResponse {
  TestResponse() = default;
  TestResponse(int status, std::string body,
               std::vector<std::pair<std::string, std::string>> headers = {})
      : status(status), body(std::move(body)), headers(std::move(headers)) {}

  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool sendLength = true;  // false: no Content-Length, the end of the body is the close
  bool stall = false;      // send the headers, then hold the connection until the server stops
};

// A plain HTTP/1.1 server on 127.0.0.1 (ephemeral port), one thread per connection.
// Unknown paths answer 404 "no route".
class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Route(std::string path, TestResponse response);
  std::string Url(const std::string& path) const;
  int Port() const { return port_; }
  // Request paths in arrival order.
  std::vector<std::string> Requests() const;

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, TestResponse> routes_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace pl::test
