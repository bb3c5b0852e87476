// The test-ad network's configuration file is outside input (--ad-network names any file): any
// bytes there must load, fall back to the defaults, or keep what can be used, without harm.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestConsent.h"
#include "platform/engine/Log.h"

namespace {

std::filesystem::path ScratchFile() {
  auto dir = std::filesystem::temp_directory_path() / ("pl_fuzz_ad_network_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / "ad-network.json";
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pl::Log::SetStderr(false), true);
  (void)quiet;
  static const std::filesystem::path file = ScratchFile();
  static pl::ads::TestAdNetwork network;
  static pl::ads::TestConsent consent;
  Write(file, std::string(reinterpret_cast<const char*>(data), size));
  network.LoadConfig(file);
  consent.LoadConfig(file);
  // What the network writes of a configuration it took must read back.
  Write(file, network.ConfigJson());
  network.LoadConfig(file);
  return 0;
}
