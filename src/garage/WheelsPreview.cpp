#include "garage/WheelsPreview.h"

#include <algorithm>
#include <cstdio>

#include "garage/WheelPreviewID.h"
#include "garage/WheelsGarageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {
namespace {

constexpr const char* kItemTemplate = "WheelPreview";

GameObject* Child(GameObject* go, int index) {
  Transform* child = go ? go->transform()->GetChild(index) : nullptr;
  return child ? child->gameObject() : nullptr;
}

void PlaceAt(GameObject* go, Vec2 position) {
  go->transform()->localPosition = {position.x, position.y, 0.0f};
  if (auto* rt = go->GetComponent<RectTransform>()) rt->anchoredPosition = position;
}

void SetLabel(GameObject* labelObject, const std::string& text, Color color) {
  if (Text* label = labelObject ? labelObject->GetComponent<Text>() : nullptr) {
    label->text = text;
    label->color = color;
  }
}

}  // namespace

void WheelsPreview::Bind(Registry& r) {
  r.Bind("SlideLeft", &WheelsPreview::SlideLeft);
  r.Bind("SlideRight", &WheelsPreview::SlideRight);
  r.Bind("SelectWheel", &WheelsPreview::SelectWheel);
  r.Bind("BuyWheel", &WheelsPreview::BuyWheel);
  r.Bind("TapWheel", &WheelsPreview::TapWheel);
}

void WheelsPreview::Start() { LoadWheelsPreview(startIndex, endIndex); }

std::string WheelsPreview::PreviewPictureName(int wheelSetId) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", wheelSetId + 1);
  return std::string("WheelsPreview/wheel_") + number;
}

WheelsGarageController* WheelsPreview::ShownCar() {
  GameObject* car = engine().FindWithTag("CarInstance");
  return car ? car->GetComponent<WheelsGarageController>() : nullptr;
}

// Without a car the result is -1, which matches no id counted from 0, so no item is marked
// installed.
int WheelsPreview::InstalledSetOf(WheelsGarageController* car) {
  return car ? Prefs().GetInt(keys::SelectedWheelsForCar(car->GetCarId())) : -1;
}

void WheelsPreview::LoadWheelsPreview(int first, int last) {
  Engine& e = engine();
  for (Ref<GameObject>& item : wheelSets)
    if (GameObject* go = item.get()) e.Destroy(go);
  wheelSets.clear();

  SettingsStore& store = Prefs();
  int installed = InstalledSetOf(ShownCar());
  auto itemTemplate = e.resources().Load<Prefab>(kItemTemplate);
  std::string templateName = itemTemplate ? itemTemplate->name : kItemTemplate;
  for (int i = first; i < std::min(last, wheelSetCount); ++i) {
    bool bought = store.GetInt(keys::WheelSet(i)) != 0;
    GameObject* item = e.Instantiate(templateName, transform());
    if (!item) {
      Log::Error("The wheel shop has no \"WheelPreview\" template: register it before the garage opens");
      return;
    }
    item->name = "WheelPreview_" + std::to_string(i);
    PlaceAt(item, {startPoint, 0.0f});
    if (auto* button = item->GetComponent<Button>()) {
      Ref<WheelsPreview> self(this);
      Ref<GameObject> tapped(item);
      button->onClick.AddListener([self, tapped] {
        if (WheelsPreview* strip = self.get()) strip->Tapped(tapped.get());
      });
    }
    GameObject* picture = Child(item, 0);
    if (Image* image = picture ? picture->GetComponentInChildren<Image>(true) : nullptr)
      image->sprite = e.resources().Load<Sprite>(PreviewPictureName(i));
    if (auto* id = item->GetComponent<WheelPreviewID>()) {
      id->SetWheelID(i);
    } else {
      item->AddComponent<WheelPreviewID>()->SetWheelID(i);
    }
    startPoint += offset;
    wheelSets.emplace_back(item);

    GameObject* highlight = Child(item, 1);
    GameObject* label = Child(item, 2);
    auto highlightIn = [highlight](Color color) {
      if (!highlight) return;
      highlight->SetActive(true);
      if (auto* image = highlight->GetComponent<Image>()) image->color = color;
    };
    if (i == installed) {
      highlightIn(kInstalledHighlight);
      SetLabel(label, "Installed", kInstalledLabel);
    }
    if (!bought) SetLabel(label, "$ " + std::to_string(WheelsGarageController::kWheelSetPrice), kBuyGreen);
    if (i == selectedButNotMounted) {
      if (highlight) highlight->SetActive(true);
      if (!bought) highlightIn(kBuyGreen);
    }
  }
}

void WheelsPreview::Rebuild() {
  startPoint = kStartPoint;
  LoadWheelsPreview(startIndex, endIndex);
}

void WheelsPreview::SlideLeft() {
  if (startIndex - kPageStep < 0) return;
  startPoint = kStartPoint;
  startIndex -= kPageStep;
  endIndex = std::min(startIndex + wheelsPerSet, wheelSetCount);
  LoadWheelsPreview(startIndex, endIndex);
}

void WheelsPreview::SlideRight() {
  // The last page holds whatever sets are left, however few.
  if (startIndex + kPageStep >= wheelSetCount) return;
  startIndex += kPageStep;
  endIndex = std::min(startIndex + wheelsPerSet, wheelSetCount);
  startPoint = kStartPoint;
  LoadWheelsPreview(startIndex, endIndex);
}

void WheelsPreview::Tapped(GameObject* item) {
  // Recorded in both places before SelectWheel, which prefers the event system's selection and
  // falls back on tapped_.
  tapped_ = item;
  if (auto* events = engine().FindObjectOfType<EventSystem>()) events->SetSelectedGameObject(item);
  SelectWheel();
}

void WheelsPreview::TapWheel(int wheelSetId) {
  for (Ref<GameObject>& item : wheelSets) {
    GameObject* go = item.get();
    auto* id = go ? go->GetComponent<WheelPreviewID>() : nullptr;
    if (id && id->GetWheelID() == wheelSetId) {
      Tapped(go);
      return;
    }
  }
  Log::Warning("Wheel set " + std::to_string(wheelSetId) + " is not on the shown page of the wheel shop");
}

void WheelsPreview::SelectWheel() {
  auto* events = engine().FindObjectOfType<EventSystem>();
  GameObject* selected = events && events->currentSelectedGameObject() ? events->currentSelectedGameObject()
                                                                        : tapped_.get();
  auto* item = selected ? selected->GetComponent<WheelPreviewID>() : nullptr;
  if (!item) return;
  int id = item->GetWheelID();
  WheelsGarageController* car = ShownCar();
  if (car) car->ChangeWheels(id);
  selectedButNotMounted = id;
  Rebuild();
  if (Prefs().GetInt(keys::WheelSet(id)) != 0) {
    if (InstalledSetOf(car) == id) {
      SetButtonInfo(kButtonInstalled, "Installed");
    } else {
      SetButtonInfo(kButtonInstall, "Install");
      currentAction = 1;
    }
  } else {
    SetButtonInfo(kButtonBuy, "Buy");
    currentAction = 0;
  }
}

void WheelsPreview::BuyWheel() {
  WheelsGarageController* car = ShownCar();
  if (currentAction == 1) {
    if (car) car->SetWheel();
  } else if (currentAction == 0) {
    // Refused: the wallet has toggled the no-money panel, and the button keeps offering to buy.
    if (!car || !car->BuyWheel()) return;
  }
  Rebuild();
  SetButtonInfo(kButtonInstalled, "Installed");
}

void WheelsPreview::SetButtonInfo(Color color, const std::string& text) {
  GameObject* buttonObject = wheelsButton.get();
  auto* button = buttonObject ? buttonObject->GetComponent<Button>() : nullptr;
  if (!button) return;
  button->colors.normalColor = color;
  GameObject* caption = Child(buttonObject, 0);
  GameObject* marker = Child(buttonObject, 1);
  if (Text* label = caption ? caption->GetComponent<Text>() : nullptr) label->text = text;
  button->interactable = true;
  if (text != "Buy") {
    if (marker) marker->SetActive(false);
    if (text == "Installed") button->interactable = false;
    if (caption) PlaceAt(caption, {10.0f, 0.0f});
  } else {
    if (caption) PlaceAt(caption, {10.0f, -21.0f});
    if (marker) marker->SetActive(true);
  }
}

}  // namespace pl
