#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// Sends a host's beacon to the network's broadcast address, at most once per interval. Where
// there is no network beyond this machine it goes to the loopback broadcast address instead.
class LanBeaconSender {
 public:
  // `target` "HOST:PORT" sends there instead of the broadcast (tests on loopback).
  explicit LanBeaconSender(uint16_t beaconPort = LanBeacon::kDefaultPort, std::string target = {});
  ~LanBeaconSender();
  LanBeaconSender(const LanBeaconSender&) = delete;
  LanBeaconSender& operator=(const LanBeaconSender&) = delete;

  // Sends `beacon` when the last one went out `intervalSeconds` ago or more.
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

// Listens for beacons and keeps the hosts heard lately, of this game version only.
class LanBrowser {
 public:
  struct Host {
    std::string address;  // "HOST:PORT" of its room server
    int rooms = 0;
    double heardAt = 0;
  };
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
  double forgetSeconds = 3.5;

 private:
  std::string version_;
  int socket_ = -1;
  uint16_t port_ = 0;
  std::vector<Host> hosts_;
  uint64_t dropped_ = 0, other_version_ = 0;
};

}  // namespace pl
