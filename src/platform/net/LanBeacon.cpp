#include "platform/net/LanBeacon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/engine/Log.h"
#include "platform/net/RoomSettings.h"
#include "platform/net/internal/ByteWriter.h"

namespace pl {
namespace {

constexpr char kMagic[4] = {'P', 'L', 'A', 'N'};
constexpr char kQuestion[4] = {'P', 'L', 'A', 'Q'};
constexpr char kAnswer[4] = {'P', 'L', 'A', 'R'};
constexpr uint8_t kFormat = 1;
constexpr size_t kMaxVersion = 64;
constexpr int kMaxDatagramsPerPoll = 64;  // a flood costs a frame no more than this

// Reads what waits on a non-blocking socket, kMaxDatagramsPerPoll datagrams at the most, and
// hands each to `take` with its sender; one longer than N bytes comes as none (null, its size).
template <size_t N, typename F>
void ReadEach(int socket, F&& take) {
  for (int i = 0; socket >= 0 && i < kMaxDatagramsPerPoll; ++i) {
    uint8_t buffer[N];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t n = recvfrom(socket, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) break;
    auto size = static_cast<size_t>(n);
    take(size <= N ? buffer : nullptr, size, from);
  }
}

}  // namespace

// The fixed part takes 4 + 1 + 2 + 2 + 1 = 10 bytes, so a version of 5 bytes makes a datagram of
// 15. An empty version or port 0 is still encoded, but Decode refuses the result.
std::vector<uint8_t> LanBeacon::Encode() const {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  net_detail::ByteWriter w(out);
  w.U8(kFormat);
  w.U16(port);
  w.U16(rooms);
  std::string v = version.substr(0, kMaxVersion);
  w.U8(static_cast<uint8_t>(v.size()));
  out.insert(out.end(), v.begin(), v.end());
  return out;
}

std::optional<LanBeacon> LanBeacon::Decode(const uint8_t* data, size_t size) {
  // The size test comes first, so that the magic and the format byte are read only when they are
  // there.
  if (size < 10 || std::memcmp(data, kMagic, 4) != 0 || data[4] != kFormat) return std::nullopt;
  net_detail::ByteReader r(data + 5, size - 5);
  LanBeacon b;
  b.port = r.U16();
  b.rooms = r.U16();
  size_t n = r.U8();
  // The length must match exactly: n = 5 needs 15 bytes, and both a shorter and a longer datagram
  // are refused.
  if (!r.ok() || n == 0 || n > kMaxVersion || 10 + n != size) return std::nullopt;
  b.version.assign(reinterpret_cast<const char*>(data + 10), n);
  // The cast matters where char is signed: bytes from 0x80 up would be negative, fall below 0x20
  // and get UTF-8 text refused.
  if (b.port == 0 || std::any_of(b.version.begin(), b.version.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
      }))
    return std::nullopt;
  return b;
}

std::vector<uint8_t> LanProbe::Encode() const {
  const char* magic = answer ? kAnswer : kQuestion;
  std::vector<uint8_t> out(magic, magic + 4);
  net_detail::ByteWriter w(out);
  w.U8(kFormat);
  w.U32(static_cast<uint32_t>(nonce));
  w.U32(static_cast<uint32_t>(nonce >> 32));
  if (answer) {
    w.U16(port);
    w.U16(rooms);
  }
  return out;
}

std::optional<LanProbe> LanProbe::Decode(const uint8_t* data, size_t size) {
  if (size < 13 || data[4] != kFormat) return std::nullopt;
  LanProbe p;
  if (std::memcmp(data, kAnswer, 4) == 0) p.answer = true;
  else if (std::memcmp(data, kQuestion, 4) != 0) return std::nullopt;
  if (size != (p.answer ? 17u : 13u)) return std::nullopt;
  net_detail::ByteReader r(data + 5, size - 5);
  uint64_t low = r.U32();
  uint64_t high = r.U32();
  p.nonce = low | high << 32;
  if (p.answer) {
    p.port = r.U16();
    p.rooms = r.U16();
  }
  if (!r.ok() || (p.answer && p.port == 0)) return std::nullopt;
  return p;
}

LanBeaconSender::LanBeaconSender(uint16_t beaconPort, std::string target)
    : port_(beaconPort), target_(std::move(target)) {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int on = 1;
  // Without this option the system refuses to send to a broadcast address.
  if (socket_ >= 0) setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

LanBeaconSender::~LanBeaconSender() {
  if (socket_ >= 0) close(socket_);
}

bool LanBeaconSender::SendTo(const std::string& host, const std::vector<uint8_t>& bytes) {
  auto where = RoomSettings::Parse(host);
  if (!where) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(where->port);
  // Only dotted IPv4 passes here; a host name is not looked up and makes the send fail.
  if (inet_pton(AF_INET, where->host.c_str(), &to.sin_addr) != 1) return false;
  return sendto(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(bytes.size());
}

void LanBeaconSender::Tick(double now, const LanBeacon& beacon) {
  if (socket_ < 0) return;
  ReadEach<32>(socket_, [&](const uint8_t* data, size_t size, const sockaddr_in& from) {
    auto question = data ? LanProbe::Decode(data, size) : std::nullopt;
    if (!question || question->answer) return;
    auto bytes = LanProbe{true, question->nonce, beacon.port, beacon.rooms}.Encode();
    sendto(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  });
  if (now < next_) return;
  next_ = now + intervalSeconds;
  auto bytes = beacon.Encode();
  std::string port = ":" + std::to_string(port_);
  bool ok = target_.empty() ? SendTo("255.255.255.255" + port, bytes) || SendTo("127.255.255.255" + port, bytes)
                            : SendTo(target_, bytes);
  if (ok) ++sent_;
}

LanBrowser::LanBrowser(std::string gameVersion, uint16_t beaconPort) : version_(std::move(gameVersion)) {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  int on = 1;
  setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(beaconPort);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof any;
  if (bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      getsockname(socket_, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
    Log::Warning("Local network: can't listen for hosting games on UDP port " + std::to_string(beaconPort) + " (" +
                 std::strerror(errno) + ")");
    close(socket_);
    socket_ = -1;
    return;
  }
  port_ = ntohs(any.sin_port);
  ask_socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  std::random_device random;
  for (uint64_t& k : key_) k = static_cast<uint64_t>(random()) << 32 | random();
}

LanBrowser::~LanBrowser() {
  if (socket_ >= 0) close(socket_);
  if (ask_socket_ >= 0) close(ask_socket_);
}

namespace {

std::string AddressOf(uint32_t ip, uint16_t port) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{ip};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return std::string(text) + ":" + std::to_string(port);
}

}  // namespace

namespace {

uint64_t Rotate(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4 of one 16-byte message: a keyed hash nobody can forge without the key.
uint64_t SipHash(const uint64_t key[2], uint64_t m0, uint64_t m1) {
  uint64_t v0 = key[0] ^ 0x736f6d6570736575ull, v1 = key[1] ^ 0x646f72616e646f6dull;
  uint64_t v2 = key[0] ^ 0x6c7967656e657261ull, v3 = key[1] ^ 0x7465646279746573ull;
  auto round = [&] {
    v0 += v1; v1 = Rotate(v1, 13); v1 ^= v0; v0 = Rotate(v0, 32);
    v2 += v3; v3 = Rotate(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotate(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotate(v1, 17); v1 ^= v2; v2 = Rotate(v2, 32);
  };
  for (uint64_t m : {m0, m1, uint64_t{16} << 56}) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  }
  v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

uint64_t LanBrowser::Nonce(uint32_t ip, uint16_t sourcePort, uint16_t roomPort, int64_t second) const {
  return SipHash(key_, uint64_t{ip} << 32 | uint64_t{sourcePort} << 16 | roomPort, static_cast<uint64_t>(second));
}

void LanBrowser::Heard(const LanBeacon& beacon, uint32_t ip, uint16_t sourcePort, double now) {
  std::string address = AddressOf(ip, beacon.port);
  if (auto it = listed_.find(address); it != listed_.end()) {
    hosts_[it->second].rooms = beacon.rooms;
    hosts_[it->second].heardAt = now;
    return;
  }
  ++unconfirmed_;
  if (ask_socket_ < 0 || hosts_.size() >= kMaxHosts) return;
  auto second = static_cast<int64_t>(std::floor(now));
  auto bytes = LanProbe{false, Nonce(ip, sourcePort, beacon.port, second), 0, 0}.Encode();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(sourcePort);
  to.sin_addr.s_addr = ip;
  sendto(ask_socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void LanBrowser::Answered(const LanProbe& answer, uint32_t ip, uint16_t sourcePort, double now) {
  // Asked this second or the one before.
  auto second = static_cast<int64_t>(std::floor(now));
  if (answer.nonce != Nonce(ip, sourcePort, answer.port, second) &&
      answer.nonce != Nonce(ip, sourcePort, answer.port, second - 1))
    return;
  std::string address = AddressOf(ip, answer.port);
  if (hosts_.size() >= kMaxHosts || listed_.count(address)) return;
  listed_[address] = hosts_.size();
  hosts_.push_back(Host{address, answer.rooms, now});
}

void LanBrowser::Poll(double now) {
  ReadEach<256>(socket_, [&](const uint8_t* data, size_t size, const sockaddr_in& from) {
    auto beacon = data ? LanBeacon::Decode(data, size) : std::nullopt;
    if (!beacon) ++dropped_;
    else if (beacon->version != version_) ++other_version_;
    else Heard(*beacon, from.sin_addr.s_addr, ntohs(from.sin_port), now);
  });
  ReadEach<32>(ask_socket_, [&](const uint8_t* data, size_t size, const sockaddr_in& from) {
    auto answer = data ? LanProbe::Decode(data, size) : std::nullopt;
    if (answer && answer->answer) Answered(*answer, from.sin_addr.s_addr, ntohs(from.sin_port), now);
  });
  size_t before = hosts_.size();
  std::erase_if(hosts_, [&](const Host& h) { return now - h.heardAt > forgetSeconds; });
  if (hosts_.size() != before) {
    listed_.clear();
    for (size_t i = 0; i < hosts_.size(); ++i) listed_[hosts_[i].address] = i;
  }
}

}  // namespace pl
