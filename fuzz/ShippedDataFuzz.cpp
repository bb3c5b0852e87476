// The game's data files can be edited or damaged on a device: any bytes as the ad settings,
// the products, the game-service ids, the sounds, the vehicle settings and set-up or the
// cross-promotion settings must read or be refused with the built-in values kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzFolder.h"
#include "ads/AdsSettings.h"
#include "platform/audio/SoundBank.h"
#include "platform/services/TestStore.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/VehicleSetup.h"
#include "shell/cross_promotion/CrossPromotionCatalogue.h"
#include "shell/leaderboards/GameServiceIds.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = MakeFuzzFolder("data");
  const std::string text(reinterpret_cast<const char*>(data), size);
  pl::AdsSettings::FromJson(text);
  pl::GameServiceIds::FromJson(text, "fuzz");
  pl::CrossPromotionCatalogue::FromJson(text);
  pl::VehicleSettings::FromJsonText(text);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_discarded()) {
    pl::VehicleSetup::FromJson(doc, pl::VehicleSetup{});
    // A short rate keeps the synthesised clips small; the sounds' own lengths are data too.
    pl::SoundBank::FromJson(doc, 8000);
  }
  const fs::path products = dir / "products.json";
  std::ofstream(products, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  pl::services::TestStore shop(products, {});
  for (const auto& product : shop.Products()) shop.FindProduct(product.id);
  return 0;
}
