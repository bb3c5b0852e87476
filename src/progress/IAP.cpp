#include "progress/IAP.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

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
  purchases->SetCompletedListener([self](const std::string& productId, const std::string& purchaseToken) {
    if (IAP* iap = self.get()) iap->PurchaseCompleted(productId, purchaseToken);
  });
  purchases->SetFailedListener([](const std::string& productId, const std::string& reason) {
    Log::Info("Purchase of " + productId + " did not complete: " + reason);
  });
  listening_ = true;
}

void IAP::OnDestroy() {
  // Without this flag, an instance that never registered would clear listeners it did not set.
  if (!listening_) return;
  if (auto* purchases = engine().Service<services::Purchases>()) {
    purchases->SetCompletedListener({});
    purchases->SetFailedListener({});
  }
}

namespace {

int AddCoins(SettingsStore& store, int coins) {
  Log::Info(std::to_string(coins));
  std::int64_t total = std::int64_t{store.GetInt(keys::kMoney)} + coins;
  int money = static_cast<int>(std::clamp<std::int64_t>(total, INT_MIN, INT_MAX));
  store.SetInt(keys::kMoney, money);
  return money;
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

std::string Joined(const std::vector<std::string>& tokens) {
  std::string text;
  for (const std::string& token : tokens) text += (text.empty() ? "" : " ") + token;
  return text;
}

}  // namespace

void IAP::Buy(int coins) {
  int money = AddCoins(Prefs(), coins);
  if (Text* label = moneyText.get()) label->text = std::to_string(money);
}

void IAP::BuyNoAds() { Prefs().SetInt(keys::kNoAds, 0); }

void IAP::RestoreOwnedProducts(SettingsStore& store, const services::Purchases& purchases) {
  for (const services::Product& product : purchases.Products()) {
    if (product.kind != services::ProductKind::NonConsumable || !purchases.IsOwned(product.id)) continue;
    // An existing key is left alone whatever its value, so repeated starts write and log nothing
    // more.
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

bool IAP::GrantPurchase(SettingsStore& store, services::Purchases& purchases, const std::string& productId,
                        const std::string& purchaseToken) {
  const services::Product* product = purchases.FindProduct(productId);
  if (!product) {
    // Left with the store: a catalogue that has the product again grants it.
    Log::Warning("Completed purchase of unknown product " + productId + ": nothing granted");
    return false;
  }
  std::vector<std::string> granted = Tokens(store.GetString(keys::kGrantedPurchases));
  bool again = !purchaseToken.empty() && std::find(granted.begin(), granted.end(), purchaseToken) != granted.end();
  if (again) {
    Log::Info("Purchase " + purchaseToken + " of " + productId + " was granted before; it is only acknowledged");
  } else {
    // The catalogue's one non-consumable is the no-ads product.
    if (product->kind == services::ProductKind::NonConsumable) store.SetInt(keys::kNoAds, 0);
    else AddCoins(store, product->coins);
    if (!purchaseToken.empty()) {
      granted.push_back(purchaseToken);
      store.SetString(keys::kGrantedPurchases, Joined(granted));
    }
  }
  if (purchaseToken.empty()) return !again;
  store.Flush();
  if (!store.SaveProblem().empty()) {
    Log::Warning("Purchase " + purchaseToken + " of " + productId +
                 " stays with the store until its grant is saved: " + store.SaveProblem());
    return !again;
  }
  purchases.Acknowledge(purchaseToken);
  std::erase(granted, purchaseToken);
  store.SetString(keys::kGrantedPurchases, Joined(granted));
  return !again;
}

void IAP::PurchaseCompleted(const std::string& productId, const std::string& purchaseToken) {
  auto* purchases = engine().Service<services::Purchases>();
  if (!purchases) return;
  if (GrantPurchase(Prefs(), *purchases, productId, purchaseToken))
    if (Text* label = moneyText.get()) label->text = std::to_string(Prefs().GetInt(keys::kMoney));
}

}  // namespace pl
