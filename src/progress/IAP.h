#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/Purchases.h"
#include "platform/store/SettingsStore.h"

namespace pl {

// Purchase grants on the shop panel. The shop's buttons call Purchase with a product id; when
// the store completes it, a coin pack calls buy with its coins and the no-ads product BuyNoAds.
class IAP : public Behaviour {
  PL_BEHAVIOUR(IAP)
 public:
  // Shows the balance after a coin purchase.
  Ref<Text> moneyText;

  static void Bind(Registry& r);

  void Start() override;
  void OnDestroy() override;

  void Buy(int coins);
  // Writes "no_ads" = 0. The key's presence marks the purchase; the ads manager honours it.
  void BuyNoAds();

  // At start-up: writes the grant of every non-consumable the store's records say is owned
  // and the settings have lost (a new install, a cleared data folder).
  static void RestoreOwnedProducts(SettingsStore& store, const services::Purchases& purchases);

  // Asks the purchases service for `productId`; the grant follows its completion.
  void Purchase(std::string productId);

  // Grants one delivery of a completed purchase: coins or no ads. A purchase is granted once:
  // its token is written with the grant, and a token already granted (the store delivered it
  // again after a restart) is only acknowledged. The grant is committed to the store before
  // the purchase is acknowledged; while commits fail it stays unacknowledged. False when
  // nothing was granted.
  static bool GrantPurchase(SettingsStore& store, services::Purchases& purchases, const std::string& productId,
                            const std::string& purchaseToken);

 private:
  void PurchaseCompleted(const std::string& productId, const std::string& purchaseToken);

  bool listening_ = false;
};

}  // namespace pl
