/*
 * Builds random hex strings from std::random_device, eight digits for each 32-bit word: 32 digits
 * for a seat token, 16 for a room id.
 */
#include "server/SeatToken.h"

#include <cstdio>
#include <random>

namespace pl {
namespace {

std::string RandomHex(int words) {
  static thread_local std::random_device source;
  std::string out;
  char buf[9];
  for (int i = 0; i < words; ++i) {
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(source()));
    out += buf;
  }
  return out;
}

}  // namespace

std::string NewSeatToken() { return RandomHex(4); }
std::string NewRoomId() { return RandomHex(2); }

}  // namespace pl
