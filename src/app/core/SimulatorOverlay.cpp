#include "app/core/SimulatorOverlay.h"

#include <cstdio>

#include "app/core/PlatformServices.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestConsent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Gui.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/TestStore.h"

namespace pl {
namespace {

GuiStyle Style(int size, TextAnchor align, Color ink = {1, 1, 1, 1}) { return GuiStyle{size, ink, align}; }

// 76235 ms gives 1 minute, 76 % 60 = 16 seconds and 235 thousandths: "1:16.235". Minutes aren't
// split into hours, so an hour shows as 60:00.000.
std::string RaceTime(int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return buf;
}

}  // namespace

SimulatorOverlay* SimulatorOverlay::Install(Engine& engine, PlatformServices& services) {
  GameObject* go = engine.CreateObject("SimulatorOverlay");
  engine.DontDestroyOnLoad(go);
  auto* overlay = go->AddComponent<SimulatorOverlay>();
  overlay->services_ = &services;
  // The presenters and the work they post may run after the overlay is destroyed, so they hold a
  // Ref and test it each time, not a plain pointer.
  Ref<SimulatorOverlay> self(overlay);
  Engine* e = &engine;
  // The SDKs call their presenters on their own threads; the overlay changes on the main one.
  services.adNetwork().SetPresenter([e, self](const ads::FullScreenAdInfo& info, std::function<void()> onClosed) {
    e->mainThread().Post([self, info, onClosed] {
      // With the overlay gone nobody could press Close, so the ad is reported closed at once and
      // its SDK isn't left waiting.
      if (SimulatorOverlay* o = self.get()) o->ad_ = AdScreen{info, onClosed};
      else onClosed();
    });
  });
  services.consent().SetPresenter([e, self](std::function<void()> onDismissed) {
    e->mainThread().Post([self, onDismissed] {
      // The stored callback is also the sign that the form is up: modal() and DrawDialogs test it,
      // and clearing it closes the form.
      if (SimulatorOverlay* o = self.get()) o->consent_dismissed_ = onDismissed;
      else onDismissed();
    });
  });
  return overlay;
}

// The presenters are taken off first so that no new screen arrives, then callbacks still held are
// run so that their callers get an answer. The services must still be alive here.
SimulatorOverlay::~SimulatorOverlay() {
  if (services_) {
    services_->adNetwork().SetPresenter({});
    services_->consent().SetPresenter({});
  }
  if (ad_ && ad_->onClosed) ad_->onClosed();
  if (consent_dismissed_) consent_dismissed_();
}

// The ad and the form are held here; the purchase and the services screen are asked from their
// services each time, so no copy can go stale.
bool SimulatorOverlay::modal() const {
  if (ad_ || consent_dismissed_) return true;
  if (!services_) return false;
  return services_->shop().PendingProduct().has_value() ||
         services_->gameServices().ActiveScreen() != services::LocalGameServices::Screen::None;
}

void SimulatorOverlay::BlockGameControls(bool block) {
  if (block) {
    // Runs every frame while a dialog is up. Only enabled systems are switched off and remembered,
    // so none is listed twice by these repeats, and one the game had already disabled isn't
    // switched on at the end.
    for (EventSystem* es : engine().FindObjectsOfType<EventSystem>())
      if (es->enabled()) {
        es->SetEnabled(false);
        blocked_.emplace_back(es);
      }
  } else {
    // A scene change may have destroyed a remembered system; its Ref then gives null and is
    // skipped.
    for (auto& ref : blocked_)
      if (EventSystem* es = ref.get()) es->SetEnabled(true);
    blocked_.clear();
  }
}

void SimulatorOverlay::Update() {
  // Scenes change under the overlay: a new scene's controls are blocked too while it is up.
  if (modal()) BlockGameControls(true);
  else if (!blocked_.empty()) BlockGameControls(false);

  // The pace of the checks and the life of a toast follow real time, while what is due follows the
  // game's clock. Moving that clock therefore brings notifications up without cutting toasts
  // short.
  double now = engine().time().realtimeSinceStartup();
  if (services_ && now >= next_notification_check_) {
    // At most one check a second; each toast found stays for six seconds.
    next_notification_check_ = now + 1.0;
    for (const auto& n : services_->notifications().Due(engine().clock().Now()))
      toasts_.push_back({n.title + ": " + n.message, now + 6.0});
  }
  std::erase_if(toasts_, [now](const Toast& t) { return t.until <= now; });
}

void SimulatorOverlay::OnGUI() {
  if (!services_) return;
  const Application& app = engine().app();
  float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);

  for (const auto& banner : services_->adNetwork().VisibleBanners()) {
    float bw = static_cast<float>(banner.size.width), bh = static_cast<float>(banner.size.height);
    // Any position other than Bottom is drawn at the top. A 320 by 50 banner at the bottom of a
    // 1280 by 720 screen lands at x 480, y 670.
    float y = banner.position == ads::AdPosition::Bottom ? h - bh : 0.0f;
    Gui::Box({(w - bw) * 0.5f, y, bw, bh}, "Test Ad banner");
  }
  // Boxes 44 high at steps of 52 leave a gap of 8: the toasts start at 70, 122, 174 and so on,
  // oldest first.
  float y = 70.0f;
  for (const auto& toast : toasts_) {
    Gui::Box({w * 0.5f - 300.0f, y, 600.0f, 44.0f}, toast.text);
    y += 52.0f;
  }
  // An ad covers the whole screen, so a waiting dialog is neither drawn nor clickable until the ad
  // is closed.
  if (ad_) DrawAdScreen(w, h);
  else DrawDialogs(w, h);
}

void SimulatorOverlay::DrawAdScreen(float w, float h) {
  Gui::SetColor({1, 1, 1, 1});
  Gui::Box({0, 0, w, h}, "");
  Gui::Box({0, 0, w, h}, "");
  Gui::Label({0, h * 0.3f, w, 60}, "Test Ad", Style(48, TextAnchor::MiddleCenter));
  std::string kind = ads::AdFormatName(ad_->info.format);
  Gui::Label({0, h * 0.3f + 70, w, 30}, kind + " - " + ad_->info.adUnitId, Style(20, TextAnchor::MiddleCenter));
  // Whether the reward was earned is already settled in the ad's info; this text only reports it,
  // and the button does the same in both cases.
  if (ad_->info.format == ads::AdFormat::Rewarded) {
    std::string reward = ad_->info.rewardWatched
                             ? "Watched to the end: closing pays " + ad_->info.reward.type
                             : "Closed before the end: no reward";
    Gui::Label({0, h * 0.3f + 110, w, 30}, reward, Style(20, TextAnchor::MiddleCenter));
  }
  if (Gui::Button({w * 0.5f - 110, h * 0.62f, 220, 64}, "Close ad")) {
    // The callback lives inside ad_, so it is moved out before the reset. Clearing first means the
    // callback already finds the ad gone, and the destructor can't run it a second time.
    auto closed = std::move(ad_->onClosed);
    ad_.reset();
    if (closed) closed();
  }
}

// Shows one dialog at a time: consent first, then a pending purchase, then the services screen.
// The earlier ones return, so a later one waits its turn. The card is centred, at 360, 190 on a
// 1280 by 720 screen.
void SimulatorOverlay::DrawDialogs(float w, float h) {
  GuiRect card{w * 0.5f - 280, h * 0.5f - 170, 560, 340};
  // A null second label means a dialog with one button; its pressed flag is then false. Both
  // buttons are 220 wide, 40 in from the card's edges and 40 apart.
  auto buttons = [&](const char* yes, const char* no, bool* yesPressed, bool* noPressed) {
    *yesPressed = Gui::Button({card.x + 40, card.y + card.height - 90, 220, 60}, yes);
    *noPressed = no && Gui::Button({card.x + card.width - 260, card.y + card.height - 90, 220, 60}, no);
  };
  bool yes = false, no = false;
  if (consent_dismissed_) {
    Gui::Box(card, "");
    Gui::Label({card.x, card.y + 30, card.width, 40}, "Consent form", Style(30, TextAnchor::MiddleCenter));
    Gui::Label({card.x + 30, card.y + 90, card.width - 60, 120},
               "This test form stands for the consent form of the phone. Your answer is kept by the test consent "
               "service.",
               Style(18, TextAnchor::UpperCenter));
    buttons("Consent", nullptr, &yes, &no);
    if (yes) {
      auto dismissed = std::move(consent_dismissed_);
      // A moved-from std::function isn't guaranteed to be empty, so it is cleared by hand;
      // otherwise the form could stay open. This happens before the call, so the callback finds
      // the form closed.
      consent_dismissed_ = nullptr;
      dismissed();
    }
    return;
  }
  auto& shop = services_->shop();
  if (auto pending = shop.PendingProduct()) {
    // Null when the catalogue has no such product; the card then shows the bare product id.
    const services::Product* p = shop.FindProduct(*pending);
    Gui::Box(card, "");
    Gui::Label({card.x, card.y + 30, card.width, 40}, "Confirm purchase", Style(30, TextAnchor::MiddleCenter));
    Gui::Label({card.x, card.y + 110, card.width, 40}, p ? p->title + "  " + p->price : *pending,
               Style(24, TextAnchor::MiddleCenter));
    Gui::Label({card.x, card.y + 160, card.width, 30}, "Test store: no money changes hands.",
               Style(16, TextAnchor::MiddleCenter));
    buttons("Buy", "Cancel", &yes, &no);
    // The overlay keeps no state for the purchase: the card stays until the shop no longer reports
    // a pending product.
    if (yes) shop.ConfirmPending();
    else if (no) shop.CancelPending();
    return;
  }
  auto& gs = services_->gameServices();
  auto screen = gs.ActiveScreen();
  if (screen == services::LocalGameServices::Screen::None) return;
  Gui::Box(card, "");
  bool boards = screen == services::LocalGameServices::Screen::Leaderboards;
  Gui::Label({card.x, card.y + 24, card.width, 40}, boards ? "Leaderboards" : "Achievements",
             Style(30, TextAnchor::MiddleCenter));
  float line = card.y + 80;
  if (boards && !gs.Boards().empty()) {
    for (const auto& [id, board] : gs.Boards()) {
      Gui::Label({card.x + 30, line, card.width - 60, 28},
                 "Best " + RaceTime(board.best) + "  (" + std::to_string(board.submissions.size()) + " races)",
                 Style(20, TextAnchor::MiddleCenter));
      line += 32;
      // Rows start 80 below the card's top and step by 32; after the fifth, the next would start
      // at 240, past the limit of 230. The list stops there, clear of the button at 250.
      if (line > card.y + card.height - 110) break;
    }
  } else {
    Gui::Label({card.x + 30, line, card.width - 60, 60},
               boards ? "No race times yet." : "No achievements unlocked yet: race to earn them.",
               Style(20, TextAnchor::MiddleCenter));
  }
  buttons("Close", nullptr, &yes, &no);
  // Once the service reports no active screen, modal() turns false and the next Update gives the
  // game its controls back.
  if (yes) gs.CloseScreen();
}

}  // namespace pl
