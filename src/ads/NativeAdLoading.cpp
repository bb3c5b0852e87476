#include "ads/NativeAdLoading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Texture.h"
#include "platform/http/DecodedImage.h"

namespace pl {
namespace {

std::shared_ptr<Texture> FlatTexture(const std::array<float, 4>& color) {
  auto texture = std::make_shared<Texture>();
  texture->name = "NativeAdColor";
  texture->width = 1;
  texture->height = 1;
  for (float c : color) texture->rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)));
  texture->version = 1;
  return texture;
}

// The ad's picture file, or its flat colour when it has none or the file does not decode.
std::shared_ptr<Texture> PictureOf(const ads::AdImage& image) {
  if (image.path.empty()) return FlatTexture(image.color);
  std::string error = "the file cannot be opened";
  std::optional<DecodedImage> decoded;
  if (std::ifstream in(image.path, std::ios::binary); in) {
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops the preset open-failure text, so a decode failure is not reported as a file that
    // cannot be opened.
    error.clear();
    decoded = DecodeImage(bytes, &error);
  }
  if (!decoded) {
    Log::Warning("Native ad picture " + image.path + " could not be read: " + error +
                 "; showing its colour");
    return FlatTexture(image.color);
  }
  auto texture = std::make_shared<Texture>();
  texture->name = image.path;
  texture->width = decoded->width;
  texture->height = decoded->height;
  texture->rgba = std::move(decoded->rgba);
  texture->version = 1;
  return texture;
}

// The scene object of an element as the SDK knows it; 0 (refused) when the element is unset.
template <typename T>
ads::AdObjectHandle HandleOf(const Ref<T>& element) {
  T* e = element.get();
  if (!e || !e->gameObject()) return 0;
  GameObject* go = e->gameObject();
  // Slot in the upper 32 bits, generation in the lower: slot 5, generation 2 gives 21474836482.
  // The cast comes first so that the shift happens in the handle's type.
  return (static_cast<ads::AdObjectHandle>(go->slot()) << 32) | go->generation();
}

}  // namespace

void NativeAdLoading::Awake() {
  if (GameObject* panel = adNativePanel.get()) panel->SetActive(false);
}

void NativeAdLoading::Start() {
  AdsManager* manager = AdsManager::Instance();
  if (!manager->IsNativeAdReady()) return;
  nativeAd = manager->nativeAd;
  nativeAdLoaded = true;
  if (isLoadingScreen) StartCoroutine(HoldAd());
}

void NativeAdLoading::Update() {
  if (nativeAd && nativeAdLoaded) LayOut();
}

void NativeAdLoading::LayOut() {
  // Cleared first so that Update does not lay the ad out again every frame.
  nativeAdLoaded = false;
  ads::AdImage icon = nativeAd->IconImage();
  ads::AdImage choices = nativeAd->AdChoicesLogoImage();
  std::string headline = nativeAd->HeadlineText();
  std::string callToAction = nativeAd->CallToActionText();
  std::string advertiser = nativeAd->AdvertiserText();

  if (RawImage* image = adIcon.get()) image->texture = PictureOf(icon);
  if (RawImage* image = adChoices.get()) image->texture = PictureOf(choices);
  if (Text* text = adHeadline.get()) text->text = headline;
  if (Text* text = adAdvertiser.get()) text->text = advertiser;
  if (Text* text = adCallToAction.get()) text->text = callToAction;

  // Each result has its own variable, so one refusal does not keep the other elements from being
  // registered. An unset element passes handle 0. Refusals are only logged, and the panel is shown
  // regardless.
  bool icon_ok = nativeAd->RegisterIconImageGameObject(HandleOf(adIcon));
  bool choices_ok = nativeAd->RegisterAdChoicesLogoGameObject(HandleOf(adChoices));
  bool headline_ok = nativeAd->RegisterHeadlineTextGameObject(HandleOf(adHeadline));
  bool cta_ok = nativeAd->RegisterCallToActionGameObject(HandleOf(adCallToAction));
  bool advertiser_ok = nativeAd->RegisterAdvertiserTextGameObject(HandleOf(adAdvertiser));
  if (!icon_ok) Log::Info("icon not reg");
  if (!choices_ok) Log::Info("adcgoice not reg");
  if (!headline_ok) Log::Info("headline not reg");
  if (!cta_ok) Log::Info("call to action not reg");
  if (!advertiser_ok) Log::Info("advertiser not reg");

  if (GameObject* panel = adNativePanel.get()) panel->SetActive(true);
}

Coroutine NativeAdLoading::HoldAd() {
  co_await WaitForSeconds{kHoldSeconds};
  adHeld.Invoke();
}

}  // namespace pl
