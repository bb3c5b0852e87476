#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pl {

// What a game that hosts a room tells the local network: its game version, how many rooms it
// has and the port its room server listens on. One small UDP datagram:
// "PLAN", format 1, port (u16), rooms (u16), version length (u8), the version.
struct LanBeacon {
  static constexpr uint16_t kDefaultPort = 47801;
  std::string version;
  uint16_t port = 0;
  uint16_t rooms = 0;

  std::vector<uint8_t> Encode() const;
  // Nullopt for anything but exactly one beacon of this format.
  static std::optional<LanBeacon> Decode(const uint8_t* data, size_t size);
};

// The round trip that confirms a beacon's sender before it is listed: a browser asks the
// sender's address ("PLAQ", format 1, a 64-bit nonce) and the host answers from the socket it
// sends its beacons from ("PLAR", format 1, the nonce, its room server's port, its rooms). A
// beacon sent with another's address never gets the answer to the browser.
struct LanProbe {
  bool answer = false;
  uint64_t nonce = 0;
  uint16_t port = 0;  // answers only
  uint16_t rooms = 0;  // answers only

  std::vector<uint8_t> Encode() const;
  static std::optional<LanProbe> Decode(const uint8_t* data, size_t size);
};

// Sends a host's beacon to the network's broadcast address, at most once per interval. Where
// there is no network beyond this machine it goes to the loopback broadcast address instead.
class LanBeaconSender {
 public:
  // `target` "HOST:PORT" sends there instead of the broadcast (tests on loopback).
  explicit LanBeaconSender(uint16_t beaconPort = LanBeacon::kDefaultPort, std::string target = {});
  ~LanBeaconSender();
  LanBeaconSender(const LanBeaconSender&) = delete;
  LanBeaconSender& operator=(const LanBeaconSender&) = delete;

  // Sends `beacon` when the last one went out `intervalSeconds` ago or more, and answers the
  // browsers' questions that arrived since the last call.
  void Tick(double now, const LanBeacon& beacon);
  uint64_t sent() const { return sent_; }
  double intervalSeconds = 1.0;

 private:
  bool SendTo(const std::string& host, const std::vector<uint8_t>& bytes);
  int socket_ = -1;
  uint16_t port_;
  std::string target_;
  double next_ = -1e300;
  uint64_t sent_ = 0;
};

// Listens for beacons and keeps the hosts heard lately, of this game version only. A host is
// listed once it has answered a round trip to the address its beacon came from. The question's
// nonce is a keyed hash of that address, the room port and the second, so the browser keeps no
// state for questions (a flood of beacons fills nothing); the list is bounded and each beacon
// is looked up by address.
class LanBrowser {
 public:
  struct Host {
    std::string address;  // "HOST:PORT" of its room server
    int rooms = 0;
    double heardAt = 0;
  };
  static constexpr size_t kMaxHosts = 16;
  // Binds `beaconPort` on every interface (several games on one machine may share it); 0 takes
  // a free one. A port that cannot be bound leaves the browser deaf (and logs it).
  LanBrowser(std::string gameVersion, uint16_t beaconPort = LanBeacon::kDefaultPort);
  ~LanBrowser();
  LanBrowser(const LanBrowser&) = delete;
  LanBrowser& operator=(const LanBrowser&) = delete;

  // Reads what arrived (a bounded number of datagrams per call) and forgets hosts not heard
  // for `forgetSeconds`.
  void Poll(double now);
  const std::vector<Host>& hosts() const { return hosts_; }
  bool listening() const { return socket_ >= 0; }
  uint16_t port() const { return port_; }
  uint64_t dropped() const { return dropped_; }  // datagrams that were no beacon
  uint64_t otherVersion() const { return other_version_; }  // beacons of another game version
  uint64_t unconfirmed() const { return unconfirmed_; }  // beacons not listed: no answer, or no room
  double forgetSeconds = 3.5;

 private:
  // `ip` (network order) and `sourcePort` are where the beacon came from, and so the answer must.
  uint64_t Nonce(uint32_t ip, uint16_t sourcePort, uint16_t roomPort, int64_t second) const;
  void Heard(const LanBeacon& beacon, uint32_t ip, uint16_t sourcePort, double now);
  void Answered(const LanProbe& answer, uint32_t ip, uint16_t sourcePort, double now);
  std::string version_;
  int socket_ = -1;
  int ask_socket_ = -1;  // unshared, so the answers come back to this game
  uint16_t port_ = 0;
  std::vector<Host> hosts_;
  std::unordered_map<std::string, size_t> listed_;  // address -> place in hosts_
  uint64_t key_[2] = {0, 0};  // of the nonces' hash, drawn at start
  uint64_t dropped_ = 0, other_version_ = 0, unconfirmed_ = 0;
};

}  // namespace pl
