/*
 * Relays UDP datagrams between clients and a server on loopback while losing and delaying some of
 * them. One background thread does the work: it polls the sockets, hands each datagram to
 * Schedule, which drops it or queues it with a due time, and sends what is due. The queue, the
 * links and the random generator belong to that thread. Other threads change the rates under a
 * mutex and read the counters, which are atomic.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace pl::testing {

// A bad link on loopback: clients send to port() instead of the server, and every datagram
// either way is dropped with the drop rate or passed on after a delay drawn evenly from 0 to
// the maximum (so datagrams also overtake each other). Each client address gets a socket of
// its own toward the server, as a NAT would give it. Seeded, so a run's losses repeat.
class LossyUdpRelay {
 public:
  LossyUdpRelay(uint16_t serverPort, double dropRate, double maxDelaySeconds, uint32_t seed = 7)
      : drop_(dropRate), delay_(maxDelaySeconds), random_(seed) {
    server_ = Loopback(serverPort);
    front_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any = Loopback(0);
    // Port 0 lets the system pick a free port; getsockname then tells which one, for port().
    bind(front_, reinterpret_cast<sockaddr*>(&any), sizeof any);
    socklen_t len = sizeof any;
    getsockname(front_, reinterpret_cast<sockaddr*>(&any), &len);
    port_ = ntohs(any.sin_port);
    // Started last, because Run uses the socket and the server address set up above.
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyUdpRelay() {
    stop_ = true;
    // Run sees the flag after at most one short poll. The sockets are closed only after the join,
    // as the thread uses them until then; datagrams still queued are discarded.
    thread_.join();
    close(front_);
    for (const Link& l : links_) close(l.back);
  }
  LossyUdpRelay(const LossyUdpRelay&) = delete;
  LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

  uint16_t port() const { return port_; }
  // Applies to datagrams read from now on; those already queued keep their due time.
  void SetLink(double dropRate, double maxDelaySeconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    drop_ = dropRate;
    delay_ = maxDelaySeconds;
  }
  uint64_t passed() const { return passed_; }
  uint64_t dropped() const { return dropped_; }

 private:
  struct Link {
    sockaddr_in client;
    // The socket that stands for this client toward the server; the server's answers come back on
    // it.
    int back;
  };
  struct Pending {
    double due;
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    // With std::greater this turns the priority queue around, so top() is the datagram due
    // soonest.
    bool operator>(const Pending& o) const { return due > o.due; }
  };

  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  void Schedule(int fd, const sockaddr_in& to, const uint8_t* data, size_t size) {
    double drop, delay;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      drop = drop_;
      delay = delay_;
    }
    // The draw lies in [0, 1), so a rate of 0 drops nothing and a rate of 1 drops everything.
    if (std::uniform_real_distribution<double>(0, 1)(random_) < drop) {
      ++dropped_;
      return;
    }
    double wait = delay > 0 ? std::uniform_real_distribution<double>(0, delay)(random_) : 0;
    // The bytes are copied because Run reuses its buffer for the next datagram.
    queue_.push(Pending{Now() + wait, fd, to, std::vector<uint8_t>(data, data + size)});
  }

  void Run() {
    uint8_t buffer[65536];
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      // Entry 0 is the front socket, so link i - 1 is at entry i; the loop over the answers relies
      // on this.
      for (const Link& l : links_) fds.push_back({l.back, POLLIN, 0});
      int wait = 5;
      // Waits until the next datagram is due, but 5 ms at most so that stop_ is noticed: due in
      // 3.7 ms gives 3, in 20 ms gives 5, overdue gives 0.
      if (!queue_.empty()) wait = std::clamp(static_cast<int>((queue_.top().due - Now()) * 1000), 0, 5);
      poll(fds.data(), fds.size(), wait);
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // LinkOf may add a link here. It is not in fds yet, so its answers are first polled in the
        // next round.
        if (n > 0) Schedule(LinkOf(from).back, server_, buffer, static_cast<size_t>(n));
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n > 0) Schedule(front_, links_[i - 1].client, buffer, static_cast<size_t>(n));
      }
      double now = Now();
      while (!queue_.empty() && queue_.top().due <= now) {
        // A reference into the queue, so the datagram has to be sent before pop() destroys it.
        const Pending& p = queue_.top();
        sendto(p.fd, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        ++passed_;
        queue_.pop();
      }
    }
  }

  const Link& LinkOf(const sockaddr_in& client) {
    for (const Link& l : links_)
      if (l.client.sin_port == client.sin_port && l.client.sin_addr.s_addr == client.sin_addr.s_addr) return l;
    int back = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any = Loopback(0);
    bind(back, reinterpret_cast<sockaddr*>(&any), sizeof any);
    // Connected, so the socket receives datagrams from the server's address only.
    connect(back, reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
    links_.push_back({client, back});
    // The reference holds until the next link is added, as the vector may then move; the caller
    // takes the socket from it at once.
    return links_.back();
  }

  double drop_, delay_;
  std::mt19937 random_;
  sockaddr_in server_{};
  int front_ = -1;
  uint16_t port_ = 0;
  std::vector<Link> links_;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue_;
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> passed_{0}, dropped_{0};
  std::thread thread_;
};

}  // namespace pl::testing
