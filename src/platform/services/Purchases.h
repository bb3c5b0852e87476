#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/Product.h"

namespace pl::services {

// In-app purchasing. Called on the main thread; listeners run through the store's dispatcher.
// As real stores do, a completed purchase stays with the store until the game acknowledges it
// (after its grant is saved), and is delivered again at every start until then: a purchase is
// never lost, and the game tells a second delivery apart by its token.
class Purchases {
 public:
  // `purchaseToken` names this one purchase; empty for a restored non-consumable, which needs
  // no acknowledgement.
  using CompletedListener = std::function<void(const std::string& productId, const std::string& purchaseToken)>;
  using FailedListener =
      std::function<void(const std::string& productId, const std::string& reason)>;

  Purchases() = default;
  Purchases(const Purchases&) = delete;
  Purchases& operator=(const Purchases&) = delete;
  virtual ~Purchases() = default;

  virtual const std::vector<Product>& Products() const = 0;
  // nullptr for an id that is not in the catalogue.
  virtual const Product* FindProduct(const std::string& productId) const = 0;

  // Called once per delivery of a completed purchase (and per restored non-consumable).
  virtual void SetCompletedListener(CompletedListener listener) = 0;
  // The game has granted the purchase and saved the grant: the store forgets it.
  virtual void Acknowledge(const std::string& purchaseToken) = 0;
  // Called when a purchase does not complete: unknown product, already owned, cancelled, ...
  virtual void SetFailedListener(FailedListener listener) = 0;

  // Starts buying one product; the outcome reaches one of the listeners.
  virtual void Buy(const std::string& productId) = 0;
  virtual bool IsOwned(const std::string& productId) const = 0;
  // Hands every owned non-consumable to the completed listener again.
  virtual void RestorePurchases() = 0;
};

}  // namespace pl::services
