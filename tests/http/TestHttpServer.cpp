/*
 * Serves canned HTTP responses on loopback for the client tests. The constructor opens the port
 * and starts an accept thread, which gives every connection a thread of its own; that thread reads
 * one request, logs its path, looks up the route, answers and closes. A mutex guards the routes
 * and the log, since tests use them while connections are served. To shut down, the destructor
 * raises stop_, which the polling loops notice within about 20 ms and stalled connections notice
 * through stopped_.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace pl::test {
namespace {

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// send may take only part of the data, so this repeats from where it left off and gives up quietly
// on an error.
void SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // The client may hang up mid-body (size limit); no SIGPIPE for that.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

TestHttpServer::TestHttpServer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  int yes = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for a free port, so test runs side by side do not collide; getsockname
  // reads the number back below.
  address.sin_port = 0;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 16) != 0) {
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  }
  socklen_t length = sizeof address;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses listenFd_ right away.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  {
    // stop_ is atomic, but it is set under the mutex so that a stalled connection cannot test it,
    // miss the notify and then sleep forever.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  // The acceptor goes first, so that no connection is added while the loop below joins them.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  close(listenFd_);
}

void TestHttpServer::Route(std::string path, TestResponse response) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(response);
}

std::string TestHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestHttpServer::AcceptLoop() {
  while (!stop_) {
    pollfd waiting{listenFd_, POLLIN, 0};
    // The short timeout brings the loop back to check stop_ even when nobody connects.
    if (poll(&waiting, 1, 20) <= 0) continue;
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void TestHttpServer::Serve(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) continue;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t start = request.find(' ');
  // If no space was found, start + 1 wraps to 0 and this search fails as well, so the check below
  // catches both cases.
  const std::size_t end = request.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) {
    close(fd);
    return;
  }
  // For "GET /text HTTP/1.1" the spaces are at 3 and 9, which gives five characters from 4:
  // "/text".
  const std::string path = request.substr(start + 1, end - start - 1);

  TestResponse response(404, "no route");
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(path);
    // Copies the response so that the lock is not held while sending.
    if (auto it = routes_.find(path); it != routes_.end()) response = it->second;
  }

  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     Reason(response.status) + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  if (response.stall) {
    // Promises 100 bytes and sends none, which keeps the client waiting for the body.
    head += "Content-Length: 100\r\n\r\n";
    SendAll(fd, head);
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [this] { return stop_.load(); });
  } else {
    if (response.sendLength) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    SendAll(fd, head + "\r\n" + response.body);
  }
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

}  // namespace pl::test
