#include "progress/IAP.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

void IAP::Bind(Registry& r) {
  r.Bind("buy", &IAP::Buy);
  r.Bind("buy_no_ads", &IAP::BuyNoAds);
  r.Bind("Purchase", &IAP::Purchase);
}

void IAP::Start() {
  auto* purchases = engine().Service<services::Purchases>();
  if (!purchases) {
    Log::Warning("No purchases service: the shop's products cannot be bought");
    return;
  }
  Ref<IAP> self(this);
  purchases->SetCompletedListener([self](const std::string& productId) {
    if (IAP* iap = self.get()) iap->PurchaseCompleted(productId);
  });
  purchases->SetFailedListener([](const std::string& productId, const std::string& reason) {
    Log::Info("Purchase of " + productId + " did not complete: " + reason);
  });
  listening_ = true;
}

void IAP::OnDestroy() {
  if (!listening_) return;
  if (auto* purchases = engine().Service<services::Purchases>()) {
    purchases->SetCompletedListener({});
    purchases->SetFailedListener({});
  }
}

void IAP::Buy(int coins) {
  Log::Info(std::to_string(coins));
  std::int64_t total = std::int64_t{Prefs().GetInt(keys::kMoney)} + coins;
  int money = static_cast<int>(std::clamp<std::int64_t>(total, INT_MIN, INT_MAX));
  Prefs().SetInt(keys::kMoney, money);
  if (Text* label = moneyText.get()) label->text = std::to_string(money);
}

void IAP::BuyNoAds() { Prefs().SetInt(keys::kNoAds, 0); }

void IAP::RestoreOwnedProducts(SettingsStore& store, const services::Purchases& purchases) {
  for (const services::Product& product : purchases.Products()) {
    if (product.kind != services::ProductKind::NonConsumable || !purchases.IsOwned(product.id)) continue;
    if (store.HasKey(keys::kNoAds)) continue;
    store.SetInt(keys::kNoAds, 0);
    Log::Info("Restored the purchase of " + product.id + " from the store's records: no ads");
  }
}

void IAP::Purchase(std::string productId) {
  auto* purchases = engine().Service<services::Purchases>();
  if (!purchases) {
    Log::Warning("No purchases service: " + productId + " cannot be bought");
    return;
  }
  purchases->Buy(productId);
}

void IAP::PurchaseCompleted(const std::string& productId) {
  auto* purchases = engine().Service<services::Purchases>();
  const services::Product* product = purchases ? purchases->FindProduct(productId) : nullptr;
  if (!product) {
    Log::Warning("Completed purchase of unknown product " + productId + ": nothing granted");
    return;
  }
  // The catalogue's one non-consumable is the no-ads product.
  if (product->kind == services::ProductKind::NonConsumable) {
    BuyNoAds();
  } else {
    Buy(product->coins);
  }
}

}  // namespace pl
