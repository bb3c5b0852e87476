#include "shell/cross_promotion/CrossPromotion.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Texture.h"
#include "platform/http/HttpClient.h"
#include "shell/cross_promotion/CrossPromotionDocument.h"

namespace pl {
namespace {

constexpr const char* kStoreLink = "market://details?id=";

// Returns 0 to 15, or -1 for any other character; 'b' gives 'b' - 'a' + 10 = 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// These strings are what the panel's buttons name as their click handlers, so renaming one means
// changing the button as well.
void CrossPromotion::Bind(Registry& r) {
  r.Bind("OpenPlatformStore", &CrossPromotion::OpenPlatformStore);
  r.Bind("CloseCrossPromotion", &CrossPromotion::CloseCrossPromotion);
}

void CrossPromotion::Start() { StartCoroutine(LoadCrossPromotion()); }

void CrossPromotion::OnDestroy() {
  // The callbacks only write to state the routines share, so this just stops needless downloads.
  if (HttpClient* http = Http())
    for (auto id : openRequests_) http->Cancel(id);
  openRequests_.clear();
}

// Looks the engine up on each call instead of keeping a pointer, and gives null when none is
// running, so callers have to check the result.
HttpClient* CrossPromotion::Http() const {
  Engine* running = Engine::CurrentOrNull();
  return running ? running->Service<HttpClient>() : nullptr;
}

void CrossPromotion::Forget(std::uint64_t request) { std::erase(openRequests_, request); }

Coroutine CrossPromotion::LoadCrossPromotion() {
  Log::Info("Initilize Cross Promotion...");
  const std::string url = catalogue ? catalogue->jsonRawURL : std::string();
  if (url.empty()) {
    Log::Info("Cross promotion is switched off: no document address (\"jsonRawURL\") in its settings");
    finished = true;
    co_return;
  }

  auto response = std::make_shared<std::optional<HttpResponse>>();
  RequestId request = 0;
  if (HttpClient* http = Http()) {
    HttpOptions options;
    options.maxBodyBytes = CrossPromotionDocument::kMaxBytes;
    request = http->GetText(url, options, [response](const HttpResponse& r) { *response = r; });
    openRequests_.push_back(request);
  } else {
    HttpResponse none;
    none.networkError = true;
    none.error = "no HTTP client is running";
    *response = std::move(none);
  }
  auto arrived = [response] { return response->has_value(); };
  co_await WaitUntil{arrived};
  Forget(request);

  const HttpResponse& document = **response;
  if (document.networkError) {
    Log::Error("ERROR: " + document.error);
    finished = true;
    co_return;
  }
  if (document.status < 200 || document.status > 299) {
    Log::Warning("Cross promotion document answered with status " + std::to_string(document.status) +
                 ": nothing is shown");
    finished = true;
    co_return;
  }
  // The document comes from outside: it is read on a worker thread, never in a frame.
  auto parsed = std::async(std::launch::async, [body = document.body] { return CrossPromotionDocument::Parse(body); });
  co_await WaitUntil{[&parsed] { return parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }};
  if (auto game = GetGame(parsed.get())) {
    ProcessGame(*game);
    co_return;
  }
  Log::Warning("Game is null!");
  finished = true;
}

std::optional<PromotedGame> CrossPromotion::GetGame(const std::string& jsonString) {
  return GetGame(CrossPromotionDocument::Parse(jsonString));
}

std::optional<PromotedGame> CrossPromotion::GetGame(const std::optional<CrossPromotionDocument>& document) {
  gameChosen_ = false;
  if (!document) {
    Log::Warning("Cross promotion document is not a JSON object");
    return std::nullopt;
  }
  const CrossPromotionCatalogue settings = catalogue ? *catalogue : CrossPromotionCatalogue{};
  switch (document->Select(settings.percentage, settings.gameID, engine().random(), promotedGame)) {
    case CrossPromotionDocument::Outcome::Chosen:
      gameChosen_ = true;
      return promotedGame;
    case CrossPromotionDocument::Outcome::OnlyThisGame:
      Log::Warning("Cross promotion draws kept finding this game; giving up after " +
                   std::to_string(CrossPromotionDocument::kMaxDraws) + " draws");
      return std::nullopt;
    case CrossPromotionDocument::Outcome::MissingKey:
      break;
  }
  return std::nullopt;
}

void CrossPromotion::ProcessGame(const PromotedGame& game) {
  StartCoroutine(ShowCrossPromotion(game.image_url, game.price, game.hexColor));
}

Coroutine CrossPromotion::ShowCrossPromotion(std::string url, std::string price_tag, std::string hexColor) {
  auto response = std::make_shared<std::optional<HttpImageResponse>>();
  RequestId request = 0;
  if (HttpClient* http = Http()) {
    request = http->GetImage(url, {}, [response](const HttpImageResponse& r) { *response = r; });
    openRequests_.push_back(request);
  } else {
    HttpImageResponse none;
    none.networkError = true;
    none.error = "no HTTP client is running";
    *response = std::move(none);
  }
  auto arrived = [response] { return response->has_value(); };
  co_await WaitUntil{arrived};
  Forget(request);

  HttpImageResponse& picture = **response;
  Image* background = backgroundImage.get();
  if (picture.networkError) {
    Log::Error(picture.error);
  } else if (picture.status < 200 || picture.status > 299) {
    Log::Warning("Cross promotion picture answered with status " + std::to_string(picture.status));
  } else if (!picture.image) {
    Log::Warning("Cross promotion picture could not be read: " + picture.decodeError);
  }
  // The panel shows only with its picture: without one it would be an empty frame over the garage.
  if (picture.networkError || picture.status < 200 || picture.status > 299 || !picture.image || !background) {
    Log::Warning("Cross promotion is not shown without its picture");
    finished = true;
    co_return;
  }
  {
    // The whole picture: from 0,0 to its width and height, pivot at the lower-left corner.
    auto texture = std::make_shared<Texture>();
    texture->name = url;
    texture->width = picture.image->width;
    texture->height = picture.image->height;
    texture->rgba = std::move(picture.image->rgba);
    texture->version = 1;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "CrossPromotion";
    sprite->texture = std::move(texture);
    background->sprite = std::move(sprite);
  }

  if (Text* corner = cornerText.get()) corner->text = price_tag;
  if (auto tint = ParseHexColor(hexColor)) {
    if (Image* tag = tagImage.get()) tag->color = *tint;
    if (Image* frame = frameImage.get()) frame->color = *tint;
  } else {
    Log::Warning("Cross promotion colour is not six hexadecimal digits; the tint stays as it was");
  }
  // The scene keeps the panel hidden until a promoted game is ready, so a failed download never
  // leaves an empty panel over the screen.
  if (GameObject* panel = panelObject.get(); panel && !finished) panel->SetActive(true);
}

void CrossPromotion::OpenPlatformStore() {
  if (!gameChosen_) {
    Log::Warning("No promoted game has been chosen; the store link stays closed");
    return;
  }
  if (!IsPlainApplicationId(promotedGame.play_store_ID)) {
    Log::Warning("Refused to open the store: the promoted game's store id is not a plain application id");
    return;
  }
  engine().app().OpenURL(kStoreLink + promotedGame.play_store_ID);
}

void CrossPromotion::CloseCrossPromotion() {
  finished = true;
  if (GameObject* panel = panelObject.get()) panel->SetActive(false);
}

// Each pair of digits becomes one channel from 0 to 1, with alpha fixed at 1. "FF8000" gives
// 255/255 = 1, 128/255 = about 0.502, and 0. A leading '#' is not a digit, so "#FF8000" gives
// none.
std::optional<Color> CrossPromotion::ParseHexColor(const std::string& hex) {
  if (hex.size() < 6) return std::nullopt;
  float channel[3];
  for (int i = 0; i < 3; ++i) {
    int hi = HexDigit(hex[2 * i]);
    int lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{channel[0], channel[1], channel[2], 1.0f};
}

bool CrossPromotion::IsPlainApplicationId(const std::string& id) {
  // all_of is true for an empty range, hence the separate check for an empty id.
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
}

}  // namespace pl
