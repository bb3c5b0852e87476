/*
 * Turns beacons into datagrams and back, sends them on a timer and gathers those heard into a list
 * of hosts. The sender's Tick encodes and sends; the browser's Poll receives, decodes, filters by
 * version, then refreshes or expires entries. Neither blocks or reads a clock: the caller must
 * keep calling them with a time in seconds that moves forward. A socket that could not be set up
 * stays at -1, and both then leave the network alone.
 */
#include "platform/net/LanBeacon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/net/RoomSettings.h"
#include "platform/net/internal/ByteWriter.h"

namespace pl {
namespace {

constexpr char kMagic[4] = {'P', 'L', 'A', 'N'};
constexpr uint8_t kFormat = 1;
constexpr size_t kMaxVersion = 64;
constexpr int kMaxDatagramsPerPoll = 64;  // a flood costs a frame no more than this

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
  if (socket_ < 0 || now < next_) return;
  // Set before sending, so a failed send also waits out the interval. It counts from now: a tick
  // at 5.3 allows the next at 6.3.
  next_ = now + intervalSeconds;
  auto bytes = beacon.Encode();
  std::string port = ":" + std::to_string(port_);
  // The loopback broadcast is tried only when the first send fails, so one tick counts as one
  // beacon sent at most.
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
  // On success getsockname overwrites the requested address with the bound one, which is how port
  // 0 turns into a real port number.
  if (bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      getsockname(socket_, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
    Log::Warning("Local network: can't listen for hosting games on UDP port " + std::to_string(beaconPort) + " (" +
                 std::strerror(errno) + ")");
    close(socket_);
    socket_ = -1;
    return;
  }
  port_ = ntohs(any.sin_port);
}

LanBrowser::~LanBrowser() {
  if (socket_ >= 0) close(socket_);
}

void LanBrowser::Poll(double now) {
  for (int i = 0; socket_ >= 0 && i < kMaxDatagramsPerPoll; ++i) {
    uint8_t buffer[256];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // MSG_TRUNC returns the datagram's full length even when it exceeds the buffer, so one of 300
    // bytes is dropped instead of being decoded from its first 256.
    ssize_t n = recvfrom(socket_, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) break;
    auto beacon = static_cast<size_t>(n) <= sizeof buffer ? LanBeacon::Decode(buffer, static_cast<size_t>(n))
                                                          : std::nullopt;
    if (!beacon) {
      ++dropped_;
      continue;
    }
    if (beacon->version != version_) {
      ++other_version_;
      continue;
    }
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
    // The IP is the datagram's source, but the port is the one the beacon names, not the UDP
    // source port.
    std::string address = std::string(ip) + ":" + std::to_string(beacon->port);
    auto it = std::find_if(hosts_.begin(), hosts_.end(), [&](const Host& h) { return h.address == address; });
    if (it == hosts_.end()) hosts_.push_back(Host{address, beacon->rooms, now});
    else *it = Host{address, beacon->rooms, now};
  }
  // Runs even when nothing arrived. With the defaults a host heard at 10.0 stays until 13.5, so it
  // survives three lost beacons.
  std::erase_if(hosts_, [&](const Host& h) { return now - h.heardAt > forgetSeconds; });
}

}  // namespace pl
