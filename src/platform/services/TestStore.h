#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/Dispatcher.h"
#include "platform/services/JsonFile.h"
#include "platform/services/Purchases.h"

namespace pl::services {

// A store without money: Buy leaves the purchase pending until ConfirmPending (the
// simulator's confirm dialog) or CancelPending. Owned non-consumables and the completed
// purchases the game has not acknowledged yet are kept in "purchases.json" in the data folder,
// written before the purchase is delivered. A completion that finds no listener waits for the
// next one set; one never acknowledged is delivered again when the store next starts.
class TestStore : public Purchases {
 public:
  // `catalogPath` is the products file (the shipped data/products.json): a JSON object with
  // "products": [{"id", "kind": "consumable" | "non_consumable", "coins", "title", "price"}].
  TestStore(const std::filesystem::path& catalogPath, const std::filesystem::path& dataDir,
            Dispatcher dispatcher = {});

  const std::vector<Product>& Products() const override { return products_; }
  const Product* FindProduct(const std::string& productId) const override;
  void SetCompletedListener(CompletedListener listener) override;
  void Acknowledge(const std::string& purchaseToken) override;
  void SetFailedListener(FailedListener listener) override;
  void Buy(const std::string& productId) override;
  bool IsOwned(const std::string& productId) const override;
  void RestorePurchases() override;

  // Completes every purchase at once inside Buy, for headless runs and tests.
  void SetAutoConfirm(bool on) { autoConfirm_ = on; }
  // The product waiting for the confirm dialog, if any.
  std::optional<std::string> PendingProduct() const { return pending_; }
  void ConfirmPending();
  void CancelPending();
  // Completed purchases not acknowledged yet, oldest first.
  struct Unacknowledged {
    std::string token;
    std::string productId;
  };
  const std::vector<Unacknowledged>& UnacknowledgedPurchases() const { return unacknowledged_; }

 private:
  void LoadCatalog(const std::filesystem::path& catalogPath);
  void LoadOwned();
  bool SaveRecords();
  std::string NewToken();
  void Complete(const std::string& productId, const std::string& token);
  void Fail(const std::string& productId, const std::string& reason);
  void ScheduleDelivery();

  // Shared with the dispatched deliveries, which may run after the store is gone.
  struct Deliveries {
    std::deque<Unacknowledged> waiting;
    CompletedListener listener;
  };

  JsonFile ownedFile_;
  Dispatcher dispatcher_;
  std::vector<Product> products_;
  std::set<std::string> owned_;
  std::vector<Unacknowledged> unacknowledged_;
  std::optional<std::string> pending_;
  bool autoConfirm_ = false;
  std::shared_ptr<Deliveries> deliveries_ = std::make_shared<Deliveries>();
  FailedListener failed_;
};

}  // namespace pl::services
