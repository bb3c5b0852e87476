#include "racing/online/LanHost.h"

#include <chrono>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/EnetTransport.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"

namespace pl {
namespace {

// A steady clock does not jump when the system time is changed, so beacon timing is unaffected.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LanHost::LanHost(std::string gameVersion, uint16_t beaconPort, std::string beaconTarget)
    : version_(std::move(gameVersion)), beacon_port_(beaconPort), beacon_target_(std::move(beaconTarget)) {}

LanHost::~LanHost() { Stop(); }

LanHost& LanHost::Of(Engine& engine, const std::string& gameVersion) {
  if (auto* host = engine.Service<LanHost>()) return *host;
  auto host = std::make_unique<LanHost>(gameVersion);
  // Taken before the move, which leaves the unique_ptr null. Later calls find this same host, so
  // their gameVersion is ignored.
  auto* raw = host.get();
  engine.AdoptSystem(std::move(host));
  engine.SetService<LanHost>(raw);
  return *raw;
}

bool LanHost::Start() {
  if (running()) return true;
  ServerLimits limits;
  std::string error;
  transport_ = EnetServerTransport::Listen("0.0.0.0", 0, limits.maxPeers, limits.maxPacketBytes, &error);
  if (!transport_) {
    Log::Error("Local network: can't host a room (" + error + ")");
    return false;
  }
  transport_->BoundHalfOpen(limits.maxHalfOpenPerAddress, limits.halfOpenSeconds);
  port_ = transport_->port();
  directory_ = std::make_unique<InMemoryRoomDirectory>();
  server_ = std::make_unique<RoomServer>(*transport_, *directory_, limits, "0.0.0.0:" + std::to_string(port_));
  beacon_ = std::make_unique<LanBeaconSender>(beacon_port_, beacon_target_);
  Log::Info("Local network: hosting rooms on UDP port " + std::to_string(port_));
  return true;
}

void LanHost::Stop() {
  if (!running()) return;
  server_->Shutdown(kClosedMessage);
  // The server was built on references to the directory and transport, so it must be destroyed
  // before them.
  server_.reset();
  directory_.reset();
  transport_.reset();
  beacon_.reset();
  Log::Info("Local network: no longer hosting on UDP port " + std::to_string(port_));
  port_ = 0;
}

size_t LanHost::roomCount() const { return server_ ? server_->roomCount() : 0; }

void LanHost::Poll() {
  if (!running()) return;
  server_->Poll(0);
  beacon_->Tick(SteadySeconds(), LanBeacon{version_, port_, static_cast<uint16_t>(server_->roomCount())});
}

}  // namespace pl
