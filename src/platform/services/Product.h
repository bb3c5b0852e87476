#pragma once

#include <string>

namespace pl::services {

enum class ProductKind {
  Consumable,     // bought again and again (coin packs)
  NonConsumable,  // bought once, owned for good and restored (no ads)
};

// One entry of the shop's catalogue.
struct Product {
  std::string id;
  ProductKind kind = ProductKind::Consumable;
  int coins = 0;      // what a completed coin pack grants; 0 for other products
  std::string title;  // shown in the store's confirm dialog
  std::string price;  // display text, e.g. "$0.99"
};

}  // namespace pl::services
