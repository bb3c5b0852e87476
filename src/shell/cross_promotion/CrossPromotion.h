#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "shell/cross_promotion/CrossPromotionCatalogue.h"
#include "shell/cross_promotion/CrossPromotionDocument.h"
#include "shell/cross_promotion/PromotedGame.h"

namespace pl {

class HttpClient;
class Registry;

// The panel that advertises another game: at scene start it fetches the promotion document,
// picks a game and fills the panel with its picture, price tag and colour.
class CrossPromotion : public Behaviour {
  PL_BEHAVIOUR(CrossPromotion)
 public:
  static void Bind(Registry& r);

  std::shared_ptr<const CrossPromotionCatalogue> catalogue;
  Ref<GameObject> panelObject;
  Ref<Image> backgroundImage;
  Ref<Text> cornerText;
  Ref<Image> tagImage;
  Ref<Image> frameImage;
  PromotedGame promotedGame;
  bool finished = false;

  void Start() override;
  void OnDestroy() override;

  Coroutine LoadCrossPromotion();
  // None when the text is not a JSON object, the drawn key is missing, or every draw found this game.
  std::optional<PromotedGame> GetGame(const std::string& jsonString);
  std::optional<PromotedGame> GetGame(const std::optional<CrossPromotionDocument>& document);
  void ProcessGame(const PromotedGame& game);
  Coroutine ShowCrossPromotion(std::string url, std::string price_tag, std::string hexColor);
  // Opens the chosen game's store page; refuses a store id that is not a plain application id.
  void OpenPlatformStore();
  void CloseCrossPromotion();

  // RRGGBB in the first six characters, the rest ignored; none when they are not six hex digits.
  static std::optional<Color> ParseHexColor(const std::string& hex);
  // Letters, digits, underscores and dots, at least one character.
  static bool IsPlainApplicationId(const std::string& id);

 private:
  HttpClient* Http() const;
  void Forget(std::uint64_t request);

  std::vector<std::uint64_t> openRequests_;
  bool gameChosen_ = false;
};

}  // namespace pl
