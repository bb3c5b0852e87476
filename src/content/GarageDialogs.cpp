#include "content/GarageDialogs.h"

#include <string>

#include "content/GarageSceneParts.h"
#include "content/common/UiKit.h"
#include "garage/GarageController.h"
#include "garage/SoundSetting.h"
#include "garage/UIController.h"
#include "garage/UnlockFreeCar.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/services/Purchases.h"
#include "progress/DailyReward.h"
#include "progress/DailyRewardSlot.h"
#include "progress/IAP.h"

namespace pl {
namespace {

using P = GarageSceneParts;

constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr const char* kTermsUrl = "https://pitlane.example.com/terms";
constexpr const char* kPrivacyUrl = "https://pitlane.example.com/privacy";
// What the ten days pay; the tenth is the big one.
constexpr int kDailyMoney[DailyReward::kCycleLength] = {500, 1000, 1500, 2000, 2500, 3000, 4000, 5000, 7500, 10000};

// A modal: a dimmed full-screen root that takes every press outside the card, the card with
// its title, and a close button that runs `closeOp` on `closeTarget`. Children go on the root,
// placed from the screen's centre, so the card is simply the first of them.
struct Modal {
  GameObject* root;
  Transform* t;
};

// The title and the close button are placed from the card's size, with y pointing up. For the 920
// x 540 daily card the button's centre is at (416, 226), 44 in from the right and top edges, and
// the title is 780 wide, which leaves 70 free on either side. `closeOp` is often the very
// operation that opens the panel, such as "ShowDaily", so that operation has to work as a toggle.
Modal BuildModal(Engine& e, Transform* canvas, const std::string& name, const std::string& title, Vec2 size,
                 GameObject* closeTarget, const std::string& closeOp) {
  GameObject* root = e.CreateObject(name, canvas);
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Image>()->color = kDim;
  UiKit::AddPanel(e, name + "Card", root->transform(), UiKit::kCenter, {0, 0}, size, UiKit::kPanelColor);
  Text* heading = UiKit::AddLabel(e, name + "Title", root->transform(), UiKit::kCenter, {0, size.y * 0.5f - 46},
                                  {size.x - 140, 56}, title, 34);
  heading->bold = true;
  UiKit::AddButton(e, name + "CloseButton", root->transform(), UiKit::kCenter, {size.x * 0.5f - 44, size.y * 0.5f - 44},
                   {60, 60}, "X", closeTarget, closeOp);
  return {root, root->transform()};
}

Text* Body(Engine& e, const std::string& name, Transform* parent, Vec2 position, Vec2 size, const std::string& text,
           int fontSize = 24) {
  Text* body = UiKit::AddLabel(e, name, parent, UiKit::kCenter, position, size, text, fontSize);
  body->color = P::kMutedInk;
  return body;
}

// A centre-anchored button for the modals. With `accent` it also recolours the caption, which it
// finds as the button's first child; an object put in front of the caption would break that
// lookup.
Button* Action(Engine& e, const std::string& name, Transform* parent, Vec2 position, Vec2 size, const std::string& label,
               GameObject* target, const std::string& op, std::optional<std::string> arg = std::nullopt,
               bool accent = false) {
  Button* button = UiKit::AddButton(e, name, parent, UiKit::kCenter, position, size, label, target, op, std::move(arg));
  if (accent) {
    button->GetComponent<Image>()->color = UiKit::kAccentColor;
    button->transform()->GetChild(0)->gameObject()->GetComponent<Text>()->color = P::kDarkInk;
  }
  return button;
}

// Returns the label it was given, so it can wrap an AddLabel call in a single expression.
Text* Ink(Text* text, bool bold = false) {
  text->color = P::kDarkInk;
  text->bold = bold;
  return text;
}

void BuildDaily(P& p) {
  Engine& e = p.e;
  Modal daily = BuildModal(e, p.canvas, "DailyBonus", "DAILY BONUS", {920, 540}, p.screensObject, "ShowDaily");
  auto* cycle = daily.root->AddComponent<DailyReward>();
  for (int i = 0; i < DailyReward::kCycleLength; ++i) {
    std::string n = "DailySlot" + std::to_string(i + 1);
    // Two rows of five: i % 5 picks the column and the integer division i / 5 the row. Day 8 (i =
    // 7) lands at x = -340 + 170 * 2 = 0 and y = 75 - 190 = -115. With slots of 156 x 176 both
    // gaps come to 14.
    Vec2 at{-340.0f + 170.0f * (i % 5), 75.0f - 190.0f * (i / 5)};
    GameObject* slotObject =
        UiKit::AddPanel(e, n, daily.t, UiKit::kCenter, at, {156, 176}, {0xE8 / 255.0f, 1, 0x15 / 255.0f, 1});
    Transform* st = slotObject->transform();
    auto* slot = slotObject->AddComponent<DailyRewardSlot>();
    slot->money = kDailyMoney[i];
    Ink(UiKit::AddLabel(e, n + "Day", st, UiKit::kTop, {0, -24}, {140, 30}, "DAY " + std::to_string(i + 1), 18), true);
    Ink(UiKit::AddLabel(e, n + "Money", st, UiKit::kCenter, {0, 18}, {150, 40}, "$ " + std::to_string(slot->money), 26),
        true);
    // The claimed mark, the timer and the claim button occupy the same spot at the slot's bottom.
    // They all start hidden and are handed to the slot, so at most one should be switched on at a
    // time.
    GameObject* check =
        UiKit::AddPanel(e, n + "Check", st, UiKit::kBottom, {0, 34}, {132, 40}, {0.06f, 0.07f, 0.09f, 0.9f});
    Text* claimed =
        UiKit::AddLabel(e, n + "CheckText", check->transform(), UiKit::kCenter, {0, 0}, {132, 40}, "CLAIMED", 18);
    claimed->bold = true;
    claimed->color = {0x58 / 255.0f, 0xF1 / 255.0f, 1, 1};
    check->SetActive(false);
    slot->check = check;
    Text* timer = Ink(UiKit::AddLabel(e, n + "Timer", st, UiKit::kBottom, {0, 34}, {148, 50}, "", 16));
    timer->gameObject()->SetActive(false);
    slot->timer = timer;
    // The target is this slot's own object, so a press claims this day and not another.
    Button* claim =
        UiKit::AddButton(e, n + "Claim", st, UiKit::kBottom, {0, 34}, {132, 46}, "CLAIM", slotObject, "GetReward");
    claim->GetComponent<Image>()->color = {0.08f, 0.09f, 0.11f, 1};
    claim->gameObject()->SetActive(false);
    slot->claim = claim->gameObject();
    // Appended in day order, so an index into this list is the day number minus one.
    cycle->dailyRewardsUI.emplace_back(slot);
  }
  Body(e, "DailyBonusHint", daily.t, {0, -232}, {800, 30}, "A new reward every 24 hours. Ten days make a cycle.", 19);
  daily.root->SetActive(false);
  p.garage->dailyBonus = daily.root;
  p.ui->dailyBonus = daily.root;
}

void BuildShop(P& p) {
  Engine& e = p.e;
  Modal shop = BuildModal(e, p.canvas, "Shop", "SHOP", {760, 540}, p.screensObject, "ShowIAP");
  shop.root->AddComponent<IAP>()->moneyText = p.moneyLabel;
  auto* purchases = e.Service<services::Purchases>();
  if (!purchases || purchases->Products().empty()) {
    Body(e, "ShopUnavailable", shop.t, {0, 0}, {600, 60}, "The shop is not available", 26);
  } else {
    float y = 130.0f;
    for (const services::Product& product : purchases->Products()) {
      std::string caption = product.title + "   " + product.price;
      Action(e, "Product_" + product.id, shop.t, {0, y}, {560, 72}, caption, shop.root, "Purchase", product.id);
      y -= 90.0f;
    }
  }
  shop.root->SetActive(false);
  p.ui->iapPanel = shop.root;
}

void BuildNoMoney(P& p) {
  Engine& e = p.e;
  Modal noMoney = BuildModal(e, p.canvas, "NoMoney", "NOT ENOUGH MONEY", {640, 320}, p.screensObject, "ShowNoMoney");
  Body(e, "NoMoneyText", noMoney.t, {0, 20}, {540, 40}, "Win races or visit the shop for more.");
  // This button carries two operations: ShowNoMoney, the same one the close button uses, puts this
  // panel away, and ShowIAP brings up the shop. Without the first, the two modals would be up
  // together.
  Button* shop = Action(e, "NoMoneyShopButton", noMoney.t, {0, -90}, {260, 72}, "SHOP", p.screensObject, "ShowNoMoney",
                        std::nullopt, true);
  shop->onClick.AddPersistent(p.screensObject, "ShowIAP");
  noMoney.root->SetActive(false);
  p.ui->noMoney = noMoney.root;
}

// The menu's Sound row: an on/off toggle and the volume slider.
void BuildSoundRow(Engine& e, Transform* parent, float y) {
  GameObject* row = UiKit::AddBox(e, "SoundSetting", parent, UiKit::kCenter, {0, y}, {440, 70});
  auto* setting = row->AddComponent<SoundSetting>();
  Image* face = UiKit::AddImage(e, "SoundToggle", row->transform(), UiKit::kLeft, {75, 0}, {150, 56}, UiKit::kButtonColor, 10.0f);
  auto* toggle = face->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = face;
  toggle->onValueChanged.AddPersistent(row, "SetSoundOn");
  toggle->graphic = UiKit::AddPanel(e, "Checkmark", face->transform(), UiKit::kLeft, {24, 0}, {24, 24}, UiKit::kAccentColor);
  UiKit::AddLabel(e, "Label", face->transform(), UiKit::kCenter, {16, 0}, {110, 56}, "SOUND", 20)->bold = true;
  GameObject* bar = UiKit::AddBox(e, "SoundVolume", row->transform(), UiKit::kRight, {-140, 0}, {260, 30});
  auto* slider = bar->AddComponent<Slider>();
  slider->minValue = 0.0f;
  slider->maxValue = 1.0f;
  // Places the handle at full volume without raising onValueChanged, so building the row does not
  // report a volume change of its own.
  slider->SetValueWithoutNotify(1.0f);
  slider->onValueChanged.AddPersistent(row, "SetSoundVolume");
  setting->toggle = toggle;
  setting->volume = slider;
}

void BuildSettings(P& p) {
  Engine& e = p.e;
  GameObject* ui = p.screensObject;
  Modal settings = BuildModal(e, p.canvas, "SettingsPanel", "MENU", {560, 460}, ui, "ShowHideSettings");
  struct Entry {
    const char* name;
    const char* label;
    const char* op;
    // The arguments "1" and "2" are positions in the UI controller's canvas list, which
    // GarageScene::Build fills: 1 is the steering screen and 2 the about screen. Reordering that
    // list means changing these too.
    std::optional<std::string> arg;
  } entries[] = {{"SettingsSteeringButton", "STEERING", "ShowCanvas", "1"},
                 {"SettingsAboutButton", "ABOUT", "ShowCanvas", "2"},
                 {"SettingsTermsButton", "TERMS & PRIVACY", "ShowTos", std::nullopt}};
  float y = 108.0f;
  for (const Entry& entry : entries) {
    Button* b = Action(e, entry.name, settings.t, {0, y}, {380, 70}, entry.label, ui, entry.op, entry.arg);
    // A second operation on the same press closes the menu, so that it does not stay over the
    // screen or dialog just opened.
    b->onClick.AddPersistent(ui, "ShowHideSettings");
    y -= 80.0f;
  }
  BuildSoundRow(e, settings.t, -150.0f);
  settings.root->SetActive(false);
  p.ui->settingsPanel = settings.root;
}

void BuildTerms(P& p) {
  Engine& e = p.e;
  GameObject* ui = p.screensObject;
  Modal terms = BuildModal(e, p.canvas, "TermsAndPrivacy", "TERMS & PRIVACY", {760, 440}, ui, "ShowTos");
  Body(e, "TermsText", terms.t, {0, 70}, {640, 90},
       "Playing means you accept the terms of use. The privacy policy says what the game keeps.", 22);
  Action(e, "TermsLinkButton", terms.t, {-170, -40}, {300, 70}, "TERMS OF USE", ui, "OpenUrl", kTermsUrl);
  Action(e, "PrivacyLinkButton", terms.t, {170, -40}, {300, 70}, "PRIVACY POLICY", ui, "OpenUrl", kPrivacyUrl);
  // OK records the agreement with AgreeTos and then closes through ShowTos. The close button in
  // the corner runs ShowTos alone, so leaving that way does not call AgreeTos.
  Button* agree = Action(e, "AgreeButton", terms.t, {0, -145}, {260, 70}, "OK", ui, "AgreeTos", std::nullopt, true);
  agree->onClick.AddPersistent(ui, "ShowTos");
  terms.root->SetActive(false);
  p.ui->termAndGdprModal = terms.root;
}

void BuildExit(P& p) {
  Engine& e = p.e;
  GameObject* ui = p.screensObject;
  Modal exit = BuildModal(e, p.canvas, "ExitNotification", "LEAVE PITLANE?", {600, 300}, ui, "ShowExitNotification");
  Body(e, "ExitText", exit.t, {0, 15}, {520, 40}, "Your garage is saved.");
  Action(e, "ExitYesButton", exit.t, {-130, -80}, {220, 72}, "QUIT", ui, "ExitGame");
  Action(e, "ExitNoButton", exit.t, {130, -80}, {220, 72}, "STAY", ui, "ShowExitNotification", std::nullopt, true);
  exit.root->SetActive(false);
  p.ui->exitNotification = exit.root;
}

void BuildFreeCar(P& p) {
  Engine& e = p.e;
  // The popup is its own close target, but its root does not exist until BuildModal returns, so no
  // target is passed here. The button is then found by the name BuildModal composes, the modal's
  // name plus "CloseButton"; changing either name leaves the popup without a working close button.
  Modal popup = BuildModal(e, p.canvas, "FreeCarPopup", "FREE CAR!", {660, 470}, nullptr, "");
  auto* unlock = popup.root->AddComponent<UnlockFreeCar>();
  // The close button belongs to the popup itself.
  if (Transform* close = popup.t->Find("FreeCarPopupCloseButton"))
    close->gameObject()->GetComponent<Button>()->onClick.AddPersistent(popup.root, "ClosePopup");
  // Created before the picture so that it lies under it, and set 8 to the right and 8 lower: (8,
  // 42) against (0, 50).
  GameObject* shadow = UiKit::AddBox(e, "FreeCarImageShadow", popup.t, UiKit::kCenter, {8, 42}, {320, 200});
  auto* shadowImage = shadow->AddComponent<Image>();
  shadowImage->color = {0, 0, 0, 0.55f};
  GameObject* image = UiKit::AddBox(e, "FreeCarImage", popup.t, UiKit::kCenter, {0, 50}, {320, 200});
  auto* carImage = image->AddComponent<Image>();
  Body(e, "FreeCarText", popup.t, {0, -88}, {580, 36}, "Watch a short video and this car is yours.", 22);
  Button* watch = Action(e, "WatchAdButton", popup.t, {-125, -170}, {230, 72}, "WATCH VIDEO", nullptr, "",
                         std::nullopt, true);
  // Leaves the button with no persistent operation. The popup component receives the button itself
  // below, as watchAdButton.
  watch->onClick.persistent.clear();
  Action(e, "NoThanksButton", popup.t, {125, -170}, {230, 72}, "NO THANKS", popup.root, "ClosePopup");
  unlock->garageController = p.garage;
  unlock->watchAdButton = watch;
  unlock->carImage = carImage;
  unlock->carImageShadow = shadowImage;

  // The two message boxes hang on the canvas, not on the popup, so hiding the popup does not hide
  // them. Coming later on the canvas, they cover it. Their buttons still call the popup's
  // component, which holds both roots.
  Modal failed = BuildModal(e, p.canvas, "AdNotAvailablePopup", "NO REWARD", {560, 300}, popup.root, "CloseMessages");
  Body(e, "AdNotAvailableText", failed.t, {0, 15}, {480, 40}, "The video could not be shown.");
  Action(e, "AdNotAvailableOkButton", failed.t, {0, -80}, {220, 72}, "OK", popup.root, "CloseMessages");
  Modal success = BuildModal(e, p.canvas, "AdSuccessPopup", "NEW CAR!", {560, 300}, popup.root, "CloseMessages");
  Body(e, "AdSuccessText", success.t, {0, 15}, {480, 40}, "The car is yours. Enjoy the drive!");
  Action(e, "AdSuccessOkButton", success.t, {0, -80}, {220, 72}, "OK", popup.root, "CloseMessages", std::nullopt, true);
  unlock->adNotAvailablePopup = failed.root;
  unlock->adSuccessPopup = success.root;
  failed.root->SetActive(false);
  success.root->SetActive(false);
  popup.root->SetActive(false);
  // GarageScene::Build reads this afterwards to connect the component that offers the popup.
  p.freeCarPopup = unlock;
}

}  // namespace

// The order sets which panel covers which, as later children of the canvas lie on top: the free
// car popup is lowest and the daily bonus highest.
void GarageDialogs::Build(GarageSceneParts& p) {
  BuildFreeCar(p);
  BuildShop(p);
  BuildNoMoney(p);
  BuildSettings(p);
  BuildTerms(p);
  BuildExit(p);
  BuildDaily(p);
}

}  // namespace pl
