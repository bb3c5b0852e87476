#include "platform/services/TestStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pl::services {

using nlohmann::json;

namespace {

std::optional<Product> ParseProduct(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  Product product;
  if (!entry.contains("id") || !entry["id"].is_string()) return std::nullopt;
  product.id = entry["id"].get<std::string>();
  if (product.id.empty()) return std::nullopt;

  const std::string kind = entry.value("kind", "");
  if (kind == "consumable") {
    product.kind = ProductKind::Consumable;
  } else if (kind == "non_consumable") {
    product.kind = ProductKind::NonConsumable;
  } else {
    // Rejected instead of given a default, since the kind decides whether a purchase is recorded
    // as owned.
    return std::nullopt;
  }
  if (entry.contains("coins")) {
    const json& coins = entry["coins"];
    // Compared as long long before narrowing, so a value above the int range rejects the entry
    // instead of wrapping. Without a "coins" key the product keeps 0.
    if (!coins.is_number_integer() || coins.get<long long>() < 0 ||
        coins.get<long long>() > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    product.coins = coins.get<int>();
  }
  if (entry.contains("title") && entry["title"].is_string()) product.title = entry["title"];
  if (entry.contains("price") && entry["price"].is_string()) product.price = entry["price"];
  return product;
}

}  // namespace

TestStore::TestStore(const std::filesystem::path& catalogPath,
                     const std::filesystem::path& dataDir, Dispatcher dispatcher)
    : ownedFile_(dataDir, "purchases.json"), dispatcher_(std::move(dispatcher)) {
  LoadCatalog(catalogPath);
  LoadOwned();
  // The purchases of an earlier run the game never acknowledged come again.
  for (const Unacknowledged& purchase : unacknowledged_) {
    Log::Info("Test store: purchase " + purchase.token + " of " + purchase.productId +
              " was not acknowledged; it is delivered again");
    deliveries_->waiting.push_back(purchase);
  }
}

// The result points into products_, so it stays valid only while that list is unchanged; the
// catalogue is loaded during construction.
const Product* TestStore::FindProduct(const std::string& productId) const {
  for (const Product& product : products_) {
    if (product.id == productId) return &product;
  }
  return nullptr;
}

// A listener set late gets the purchases that completed before it arrived. Passing an empty one
// posts nothing and leaves the queue as it is.
void TestStore::SetCompletedListener(CompletedListener listener) {
  deliveries_->listener = std::move(listener);
  if (deliveries_->listener && !deliveries_->waiting.empty()) ScheduleDelivery();
}

void TestStore::SetFailedListener(FailedListener listener) { failed_ = std::move(listener); }

void TestStore::Acknowledge(const std::string& purchaseToken) {
  auto it = std::find_if(unacknowledged_.begin(), unacknowledged_.end(),
                         [&](const Unacknowledged& p) { return p.token == purchaseToken; });
  if (it == unacknowledged_.end()) return;  // acknowledged before, or a restore's empty token
  unacknowledged_.erase(it);
  SaveRecords();
}

void TestStore::Buy(const std::string& productId) {
  const Product* product = FindProduct(productId);
  if (product == nullptr) {
    Fail(productId, "unknown product");
    return;
  }
  // Refused before pending_ is touched, so a second Buy fails on its own and the purchase already
  // waiting stays confirmable.
  if (pending_) {
    Fail(productId, "another purchase is waiting for confirmation");
    return;
  }
  if (product->kind == ProductKind::NonConsumable && IsOwned(productId)) {
    Fail(productId, "already owned");
    return;
  }
  // Has to be set before ConfirmPending, which does nothing without a pending id.
  pending_ = productId;
  if (autoConfirm_) {
    ConfirmPending();
  } else {
    Log::Info("Test store: purchase of " + productId + " waits for confirmation");
  }
}

bool TestStore::IsOwned(const std::string& productId) const { return owned_.contains(productId); }

void TestStore::RestorePurchases() {
  for (const std::string& productId : owned_) {
    const Product* product = FindProduct(productId);
    if (product == nullptr || product->kind != ProductKind::NonConsumable) {
      Log::Warning("Test store: owned product " + productId + " is not in the catalogue");
      continue;
    }
    Complete(productId, {});
  }
}

void TestStore::ConfirmPending() {
  if (!pending_) return;
  const std::string productId = std::move(*pending_);
  pending_.reset();
  const Product* product = FindProduct(productId);
  // The purchase is on file before it is delivered: a crash before the game's grant is saved
  // brings it back at the next start.
  if (product != nullptr && product->kind == ProductKind::NonConsumable) owned_.insert(productId);
  std::string token = NewToken();
  unacknowledged_.push_back({token, productId});
  SaveRecords();
  Log::Info("Test store: purchase " + token + " of " + productId + " completed");
  Complete(productId, token);
}

std::string TestStore::NewToken() {
  // Unique across runs: the time of the purchase and a draw, as a store's order ids are.
  static std::mt19937_64 draw{std::random_device{}()};
  auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  char token[48];
  std::snprintf(token, sizeof token, "test-%llx-%016llx", static_cast<unsigned long long>(now),
                static_cast<unsigned long long>(draw()));
  return token;
}

bool TestStore::SaveRecords() {
  json pending = json::array();
  for (const Unacknowledged& p : unacknowledged_) pending.push_back({{"token", p.token}, {"product", p.productId}});
  return ownedFile_.Save(json{{"owned", owned_}, {"unacknowledged", pending}});
}

void TestStore::CancelPending() {
  if (!pending_) return;
  const std::string productId = std::move(*pending_);
  pending_.reset();
  Fail(productId, "cancelled");
}

void TestStore::Complete(const std::string& productId, const std::string& token) {
  deliveries_->waiting.push_back({token, productId});
  ScheduleDelivery();
}

// The listener is looked up when the delivery runs, not when it is posted: one cleared in
// between leaves the purchase waiting for the next listener instead of dropping it.
void TestStore::ScheduleDelivery() {
  Dispatch(dispatcher_, [weak = std::weak_ptr<Deliveries>(deliveries_)] {
    std::shared_ptr<Deliveries> deliveries = weak.lock();
    while (deliveries && deliveries->listener && !deliveries->waiting.empty()) {
      Unacknowledged purchase = std::move(deliveries->waiting.front());
      deliveries->waiting.pop_front();
      CompletedListener listener = deliveries->listener;
      listener(purchase.productId, purchase.token);
    }
  });
}

void TestStore::Fail(const std::string& productId, const std::string& reason) {
  Log::Info("Test store: purchase of " + productId + " failed: " + reason);
  if (!failed_) return;
  // Captures the listener as it is now, unlike completions: one set or cleared after this point
  // does not affect this failure.
  Dispatch(dispatcher_, [listener = failed_, productId, reason] { listener(productId, reason); });
}

void TestStore::LoadCatalog(const std::filesystem::path& catalogPath) {
  std::ifstream in(catalogPath);
  if (!in) {
    Log::Error("Test store: cannot read the products file " + catalogPath.string() +
               "; nothing is for sale");
    return;
  }
  const json document = json::parse(in, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("products") ||
      !document["products"].is_array()) {
    Log::Error("Test store: " + catalogPath.string() +
               " is not a products file (an object with a \"products\" array); nothing is for sale");
    return;
  }
  // Entries are judged one by one, so a bad one is logged and skipped while the others still go on
  // sale.
  for (const json& entry : document["products"]) {
    std::optional<Product> product = ParseProduct(entry);
    if (!product) {
      Log::Warning("Test store: skipped a product entry without a valid id and kind in " +
                   catalogPath.string() + ": " + entry.dump());
      continue;
    }
    // The first product with an id wins, in file order.
    if (FindProduct(product->id) != nullptr) {
      Log::Warning("Test store: skipped the second product with id " + product->id);
      continue;
    }
    products_.push_back(std::move(*product));
  }
}

void TestStore::LoadOwned() {
  std::optional<json> document = ownedFile_.Load();
  if (!document) return;
  std::set<std::string> owned;
  std::vector<Unacknowledged> unacknowledged;
  bool valid = document->is_object() && document->contains("owned") &&
               document->at("owned").is_array();
  if (valid) {
    for (const json& id : document->at("owned")) {
      if (!id.is_string()) {
        valid = false;
        break;
      }
      owned.insert(id.get<std::string>());
    }
  }
  // Files of earlier versions have no "unacknowledged" list.
  if (valid && document->contains("unacknowledged")) {
    const json& list = document->at("unacknowledged");
    valid = list.is_array();
    for (size_t i = 0; valid && i < list.size(); ++i) {
      const json& p = list[i];
      valid = p.is_object() && p.contains("token") && p["token"].is_string() && p.contains("product") &&
              p["product"].is_string() && !p["token"].get<std::string>().empty();
      if (valid) unacknowledged.push_back({p["token"].get<std::string>(), p["product"].get<std::string>()});
    }
  }
  if (!valid) {
    ownedFile_.SetAside("not a purchases document");
    return;
  }
  owned_ = std::move(owned);
  unacknowledged_ = std::move(unacknowledged);
}

}  // namespace pl::services
