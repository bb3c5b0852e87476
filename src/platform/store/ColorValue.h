#pragma once

#include <string>

#include "platform/engine/Color.h"
#include "platform/store/SettingsStore.h"

namespace pl {

// Stores the colour as Base64 of a tag byte 0 and r, g, b, a as little-endian 32-bit floats.
void WriteColor(SettingsStore& store, const std::string& key, Color color);

// (0, 0, 0, 0) when the key is missing or its record is short; a malformed value also logs
// one error line naming the key. The stored text is never repaired.
Color ReadColor(const SettingsStore& store, const std::string& key);

}  // namespace pl
