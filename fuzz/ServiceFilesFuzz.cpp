// The platform services' files in the data folder are outside input: any bytes as scores.json,
// purchases.json or notifications.json must be read or set aside, never crash the game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/TestStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = [] {
    fs::path made = MakeFuzzFolder("services");
    std::ofstream(fs::path(made) / "products.json")
        << R"({"products": [{"id": "coins_small", "kind": "consumable", "coins": 100},
                            {"id": "no_ads", "kind": "non_consumable"}]})";
    return fs::path(made);
  }();
  const fs::path folder = dir / "data";
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* file : {"scores.json", "purchases.json", "notifications.json"})
    std::ofstream(folder / file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    pl::services::LocalGameServices scores(folder);
  }
  {
    pl::services::TestStore shop(dir / "products.json", folder);
    shop.SetCompletedListener([&shop](const std::string&, const std::string& token) { shop.Acknowledge(token); });
    shop.RestorePurchases();
  }
  {
    pl::services::LocalNotifications notifications(folder);
    notifications.Pending();
  }
  return 0;
}
