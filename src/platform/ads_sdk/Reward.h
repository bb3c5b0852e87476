/*
 * Describes a reward by a type text and an amount.
 */
#pragma once

#include <string>

namespace pl::ads {

struct Reward {
  std::string type;
  double amount = 0.0;
};

}  // namespace pl::ads
