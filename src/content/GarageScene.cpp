#include "content/GarageScene.h"

#include <memory>

#include "content/UiKit.h"
#include "garage/GarageController.h"
#include "garage/UIController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/Purchases.h"
#include "progress/IAP.h"
#include "progress/MoneySystemGarage.h"

#if PITLANE_CONTENT_MODELS
#include "content/models/GarageEnvironment.h"
#endif

namespace pl {
namespace {

const Vec2 kCenter{0.5f, 0.5f};
const Vec2 kTopLeft{0.0f, 1.0f};
const Vec2 kTopRight{1.0f, 1.0f};
const Vec2 kBottom{0.5f, 0.0f};
const Vec2 kLeft{0.0f, 0.5f};
const Vec2 kRight{1.0f, 0.5f};

struct Room {
  Transform* turntable = nullptr;
  Vec3 cameraPosition{0.0f, 1.6f, -6.2f};
  Vec3 cameraTarget{0.0f, 0.7f, 0.0f};
};

#if PITLANE_CONTENT_MODELS

Room BuildRoom(Engine& e) {
  GarageParts parts = GarageEnvironment::Build(e);
  return {parts.turntable, parts.cameraPosition, parts.cameraTarget};
}

#else

GameObject* Solid(Engine& e, const char* name, Transform* parent, Mesh::Kind kind, Color color) {
  GameObject* go = e.CreateObject(name, parent);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = Mesh::Primitive(kind);
  renderer->sharedMaterials = {std::make_shared<Material>(name, color)};
  return go;
}

Room BuildRoom(Engine& e) {
  GameObject* root = e.CreateObject("GarageRoom");
  GameObject* floor = Solid(e, "Floor", root->transform(), Mesh::Kind::Plane, {0.2f, 0.21f, 0.23f, 1});
  floor->transform()->localScale = {30, 1, 30};
  GameObject* plate = Solid(e, "Turntable", root->transform(), Mesh::Kind::Cylinder, {0.35f, 0.36f, 0.4f, 1});
  plate->transform()->localScale = {6.0f, 0.05f, 6.0f};
  plate->transform()->localPosition = {0, 0.025f, 0};
  GameObject* top = e.CreateObject("TurntableTop", root->transform());
  top->transform()->localPosition = {0, 0.05f, 0};
  GameObject* light = e.CreateObject("Directional Light", root->transform());
  light->AddComponent<Light>();
  light->transform()->SetLocalEulerAngles({50, -30, 0});
  return {top->transform()};
}

#endif

void BuildCamera(Engine& e, const Room& room) {
  GameObject* camera = e.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();
  camera->transform()->localPosition = room.cameraPosition;
  camera->transform()->LookAt(room.cameraTarget);
}

GameObject* Hidden(GameObject* go) {
  go->SetActive(false);
  return go;
}

Text* BuildWallet(Engine& e, Transform* canvas, GameObject* screens, MoneySystemGarage** wallet) {
  GameObject* holder = UiKit::AddPanel(e, "MoneyHolder", canvas, kTopLeft, {170, -50}, {300, 64}, UiKit::kPanelColor);
  UiKit::AddLabel(e, "MoneyIcon", holder->transform(), kLeft, {34, 0}, {48, 48}, "$", 34)->color = UiKit::kAccentColor;
  Text* label = UiKit::AddLabel(e, "Money", holder->transform(), kCenter, {10, 0}, {200, 56}, "0", 32);
  *wallet = label->gameObject()->AddComponent<MoneySystemGarage>();
  (*wallet)->uc = screens->GetComponent<UIController>();
  UiKit::AddButton(e, "ShopButton", canvas, kTopLeft, {360, -50}, {64, 64}, "+", screens, "ShowIAP");
  return label;
}

GameObject* BuildShop(Engine& e, Transform* canvas, GameObject* screens, Text* moneyLabel) {
  GameObject* shop = UiKit::AddPanel(e, "Shop", canvas, kCenter, {0, 0}, {760, 520}, UiKit::kPanelColor);
  auto* iap = shop->AddComponent<IAP>();
  iap->m_MoneyText = moneyLabel;
  UiKit::AddLabel(e, "ShopTitle", shop->transform(), {0.5f, 1.0f}, {0, -50}, {600, 60}, "SHOP", 36);
  UiKit::AddButton(e, "ShopCloseButton", shop->transform(), kTopRight, {-44, -44}, {60, 60}, "X", screens, "ShowIAP");
  auto* purchases = e.Service<services::Purchases>();
  if (!purchases || purchases->Products().empty()) {
    UiKit::AddLabel(e, "ShopUnavailable", shop->transform(), kCenter, {0, 0}, {600, 60}, "The shop is not available", 26);
    return shop;
  }
  float y = 130.0f;
  for (const services::Product& product : purchases->Products()) {
    std::string caption = product.title + "   " + product.price;
    UiKit::AddButton(e, "Product_" + product.id, shop->transform(), kCenter, {0, y}, {560, 72}, caption, shop,
                     "Purchase", product.id);
    y -= 90.0f;
  }
  return shop;
}

GameObject* BuildModal(Engine& e, Transform* canvas, const std::string& name, const std::string& title,
                       GameObject* screens, const char* toggle, Vec2 size) {
  GameObject* panel = UiKit::AddPanel(e, name, canvas, kCenter, {0, 0}, size, UiKit::kPanelColor);
  UiKit::AddLabel(e, name + "Title", panel->transform(), {0.5f, 1.0f}, {0, -50}, {size.x - 120, 60}, title, 34);
  UiKit::AddButton(e, name + "CloseButton", panel->transform(), kTopRight, {-44, -44}, {60, 60}, "X", screens, toggle);
  return panel;
}

}  // namespace

void GarageScene::Build(Engine& e) {
  Room room = BuildRoom(e);
  BuildCamera(e, room);
  GameObject* holder = e.CreateObject("CarsCollectionHolder", room.turntable);

  GameObject* controllerObject = e.CreateObject("GarageController");
  auto* garage = controllerObject->AddComponent<GarageController>();
  garage->m_CarsCollectionHolder = holder;

  GameObject* screens = e.CreateObject("UIController");
  auto* ui = screens->AddComponent<UIController>();
  garage->ui = ui;

  GameObject* canvasObject = UiKit::AddCanvas(e, "Canvas");
  Transform* canvas = canvasObject->transform();

  MoneySystemGarage* wallet = nullptr;
  Text* moneyLabel = BuildWallet(e, canvas, screens, &wallet);
  garage->moneySystem = wallet;

  UiKit::AddButton(e, "DailyButton", canvas, kTopRight, {-230, -50}, {180, 64}, "DAILY", screens, "ShowDaily");
  UiKit::AddButton(e, "AchievementsButton", canvas, kTopRight, {-90, -50}, {80, 64}, "*", screens,
                   "OpenAchievements");
  UiKit::AddButton(e, "LeftArrow", canvas, kLeft, {70, 40}, {90, 90}, "<", controllerObject, "PreviousCar");
  UiKit::AddButton(e, "RightArrow", canvas, kRight, {-70, 40}, {90, 90}, ">", controllerObject, "NextCar");

  // The buy panel sits over the map buttons, so only an owned car leaves the garage.
  GameObject* maps = UiKit::AddBox(e, "Maps", canvas, kBottom, {0, 70}, {780, 96});
  UiKit::AddButton(e, "CityMapButton", maps->transform(), kLeft, {130, 0}, {240, 84}, "CITY", controllerObject,
                   "load_scene", "CityMap");
  GameObject* desert = UiKit::AddButton(e, "DesertMapButton", maps->transform(), kCenter, {0, 0}, {240, 84}, "DESERT",
                                        controllerObject, "load_scene", "DesertMap")
                           ->gameObject();
  GameObject* lock = UiKit::AddPanel(e, "DesertMapLock", desert->transform(), kRight, {-28, 0}, {44, 44},
                                     UiKit::kAccentColor);
  UiKit::AddLabel(e, "DesertMapLockText", lock->transform(), kCenter, {0, 0}, {44, 44}, "VIDEO", 12);
  UiKit::AddButton(e, "OnlineMapButton", maps->transform(), kRight, {-130, 0}, {240, 84}, "ONLINE", controllerObject,
                   "load_scene", "OnlineMap");
  garage->desertMap = desert;
  garage->desertMapLock = lock;

  GameObject* buy = UiKit::AddPanel(e, "BuyPanel", canvas, kBottom, {0, 100}, {820, 180}, UiKit::kPanelColor);
  garage->car_price = UiKit::AddLabel(e, "CarPrice", buy->transform(), {0.5f, 1.0f}, {-120, -40}, {360, 56}, "", 36);
  garage->car_max_speed = UiKit::AddLabel(e, "CarMaxSpeed", buy->transform(), {0.5f, 1.0f}, {-220, -100}, {200, 44}, "", 26);
  garage->car_whp = UiKit::AddLabel(e, "CarWhp", buy->transform(), {0.5f, 1.0f}, {-20, -100}, {200, 44}, "", 26);
  UiKit::AddButton(e, "BuyButton", buy->transform(), kRight, {-150, 0}, {240, 100}, "BUY", controllerObject, "BuyCar");
  garage->buy_panel = buy;

  GameObject* daily = Hidden(BuildModal(e, canvas, "DailyBonus", "DAILY BONUS", screens, "ShowDaily", {880, 480}));
  garage->dailyBonus = daily;
  ui->dailyBonus = daily;
  ui->iapPanel = Hidden(BuildShop(e, canvas, screens, moneyLabel));
  GameObject* noMoney = BuildModal(e, canvas, "NoMoney", "NOT ENOUGH MONEY", screens, "ShowNoMoney", {620, 300});
  UiKit::AddButton(e, "NoMoneyShopButton", noMoney->transform(), kBottom, {0, 70}, {260, 72}, "SHOP", screens, "ShowIAP");
  ui->noMoney = Hidden(noMoney);

  UiKit::AddEventSystem(e);
}

}  // namespace pl
