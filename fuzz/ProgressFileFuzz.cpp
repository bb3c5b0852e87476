// The progress file is outside input (a copied, edited or damaged save): any bytes as the
// SQLite file must open or be refused without harm, and every value it holds must read through
// the game's readers of stored values: paints, the daily reward's date, the ghost run, and ints,
// floats and strings read with any type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "platform/engine/Culture.h"
#include "platform/store/ColorValue.h"
#include "platform/store/SqliteStore.h"
#include "progress/SavedProgress.h"
#include "racing/GhostRecord.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = MakeFuzzFolder("progress");
  static const pl::Culture culture("en_US", "UTC");
  for (const char* extra : {"progress.db", "progress.db-wal", "progress.db-shm"}) fs::remove(dir / extra);
  std::ofstream(dir / "progress.db", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::string error;
  auto store = pl::SqliteStore::Open(dir / "progress.db", &error);
  if (!store) return 0;
  pl::SavedProgress progress(*store);
  progress.LastRewarded(culture);
  for (const auto& entry : store->All()) {
    store->GetInt(entry.key);
    store->GetFloat(entry.key);
    std::string text = store->GetString(entry.key);
    pl::ReadColor(*store, entry.key);
    if (text.size() < 1 << 20) pl::GhostRecord::Decode(text);
  }
  for (int car = 0; car < 4; ++car) {
    progress.PaintOf(car);
    progress.IsCarForSale(car);
  }
  return 0;
}
