#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "http/TestHttpServer.h"
#include "http/TestPng.h"
#include "platform/engine/Application.h"
#include "platform/engine/Random.h"
#include "platform/engine/ui/Button.h"
#include "platform/http/HttpSystem.h"
#include "shell/cross_promotion/CrossPromotion.h"
#include "shell/cross_promotion/CrossPromotionDocument.h"
#include "shell/ShellScenes.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

using namespace std::chrono_literals;

// Builds one game record as JSON text. The arguments are pasted in unescaped, so a caller whose
// value holds a quote, backslash or line break must escape it first, as the store link test does
// for its newline.
std::string Entry(const std::string& id, const std::string& image, const std::string& price,
                  const std::string& hexColor = "FF8000", const std::string& store = "com.example.game") {
  return R"({"name":"Game )" + id + R"(","image":")" + image + R"(","playStoreID":")" + store +
         R"(","appStoreID":"123","hexColor":")" + hexColor + R"(","price":")" + price + R"(","id":")" + id + "\"}";
}

std::string PngBody(int width, int height, const std::vector<std::uint8_t>& rgba) {
  auto png = test::MakePng(width, height, rgba);
  return {png.begin(), png.end()};
}

// A URL at which nothing listens: a server's address after it has stopped.
std::string DeadUrl(const std::string& path) {
  test::TestHttpServer gone;
  return gone.Url(path);
}

// The colour of Entry's default hexColor: FF is 255/255 = 1, 80 is 128/255, 00 is 0. Comparisons
// with it are exact, so it is written with the same division by 255 that the parser's results must
// match.
const Color kOrange{1.0f, 128.0f / 255.0f, 0.0f, 1.0f};
const Color kWhite{1, 1, 1, 1};

class CrossPromotionTest : public testing::SceneFixture {
 protected:
  // Makes loopback requests bypass a proxy set in the environment, which could not reach this
  // process's own server. It has to be set before the first request.
  static void SetUpTestSuite() { setenv("NO_PROXY", "127.0.0.1", 1); }

  // Loads the shell's panel scene with these settings and returns its behaviour.
  CrossPromotion* Open(std::string url, int percentage = 100, int gameID = 0) {
    // The catalogue must be in the resources before the scene loads, because the panel's start-up
    // takes its address from there. Tests that call Open more than once rely on the newest
    // catalogue taking effect, and on `promotion` pointing into the newest scene.
    auto db = std::make_shared<CrossPromotionCatalogue>();
    db->jsonRawURL = std::move(url);
    db->percentage = percentage;
    db->gameID = gameID;
    engine.resources().Add<CrossPromotionCatalogue>("Shell", "CrossPromotion_Database", db);
    RegisterShellScenes(engine);
    LoadNow("CrossPromotion");
    promotion = engine.FindObjectOfType<CrossPromotion>();
    return promotion;
  }

  // Runs frames, as the window would, until `done` holds or five seconds of wall time pass.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Requests take real time while frames are simulated, so the limit is wall time and each round
    // sleeps briefly to let the network progress. `done` is asked after a frame, so at least one
    // frame runs even if it already holds.
    while (std::chrono::steady_clock::now() < deadline) {
      Step();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  bool PriceShown(const std::string& price) { return promotion->cornerText->text == price; }

  std::string LogText() {
    std::string all;
    for (const LogLine& line : log.Lines()) all += std::string(LogLevelName(line.level)) + ": " + line.text + "\n";
    return all;
  }

  test::TestHttpServer server;
  HttpSystem http{engine};
  CrossPromotion* promotion = nullptr;
};

TEST_F(CrossPromotionTest, ShowsTheChosenGameAndItsButtonsOpenTheStoreAndClose) {
  const std::vector<std::uint8_t> pixels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                         9, 9, 9, 255, 1, 2, 3, 255, 200, 100, 50, 128};
  server.Route("/new.png", {200, PngBody(3, 2, pixels)});
  server.Route("/promo.json", {200, R"({"newGame":)" + Entry("3", server.Url("/new.png"), "$1.99", "FF8000",
                                                            "com.example.racer") +
                                        R"(,"game0":)" + Entry("4", server.Url("/other.png"), "FREE") + "}"});
  Open(server.Url("/promo.json"), 100);
  ASSERT_NE(promotion, nullptr);
  ASSERT_TRUE(RunUntil([&] { return PriceShown("$1.99"); })) << LogText();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Initilize Cross Promotion..."));

  auto& sprite = promotion->backgroundImage->sprite;
  ASSERT_TRUE(sprite && sprite->texture);
  EXPECT_EQ(sprite->texture->width, 3);
  EXPECT_EQ(sprite->texture->height, 2);
  EXPECT_EQ(sprite->texture->rgba, pixels);
  EXPECT_EQ(promotion->tagImage->color, kOrange);
  EXPECT_EQ(promotion->frameImage->color, kOrange);
  EXPECT_FALSE(promotion->finished);
  EXPECT_TRUE(engine.Find("Panel_CrossPromotion")) << "shown once the promoted game is ready";
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/promo.json", "/new.png"}));

  ASSERT_TRUE(engine.Find("Button_Store")->GetComponent<Button>()->Press());
  EXPECT_EQ(engine.app().openedUrls(), std::vector<std::string>{"market://details?id=com.example.racer"});

  ASSERT_TRUE(engine.Find("Button_Close")->GetComponent<Button>()->Press());
  EXPECT_TRUE(promotion->finished);
  EXPECT_FALSE(engine.FindIncludingInactive("Panel_CrossPromotion")->activeSelf());
}

// Without its picture the panel would be an empty frame with its tag and button over the garage.
TEST_F(CrossPromotionTest, APictureThatFailsOpensNoPanel) {
  struct Case {
    const char* what;
    std::string image;
    const char* said;
  };
  server.Route("/broken.png", {200, "these bytes are no picture"});
  // A header claiming 20000 x 20000: a small download that would not fit in memory decoded.
  std::string huge = PngBody(1, 1, {0, 0, 0, 255});
  for (int i = 0; i < 2; ++i) huge.replace(16 + 4 * i, 4, std::string("\x00\x00\x4E\x20", 4));
  server.Route("/huge.png", {200, huge});
  server.Route("/local.png", {302, "", {{"Location", "file:///etc/passwd"}}});
  server.Route("/big.png", {200, std::string(kDefaultMaxImageBytes + 1, 'x')});
  server.Route("/error.png", {500, PngBody(1, 1, {1, 2, 3, 255})});
  for (const Case& c : {Case{"404", server.Url("/missing.png"), "status 404"},
                        Case{"a picture with an error status", server.Url("/error.png"), "status 500"},
                        Case{"undecodable", server.Url("/broken.png"), "not a readable image"},
                        Case{"too large", server.Url("/huge.png"), "image too large: 20000x20000"},
                        Case{"a redirect to a file", server.Url("/local.png"), ""},
                        Case{"a body over 16 MB", server.Url("/big.png"), ""},
                        Case{"nothing listening", DeadUrl("/gone.png"), ""}}) {
    SCOPED_TRACE(c.what);
    log.Clear();
    server.Route("/promo.json", {200, R"({"newGame":)" + Entry("3", c.image, "$0.99") + "}"});
    Open(server.Url("/promo.json"));
    ASSERT_TRUE(RunUntil([&] { return promotion->finished; })) << LogText();
    StepSeconds(0.5f);
    EXPECT_FALSE(engine.Find("Panel_CrossPromotion")) << "no empty panel";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not shown without its picture")) << LogText();
    if (*c.said) {
      EXPECT_TRUE(log.Contains(c.said)) << LogText();
    }
  }
}

// The shipped settings have no address: cross promotion is off, said once, with no request.
TEST_F(CrossPromotionTest, AnEmptyAddressSwitchesItOffWithOneInfoLine) {
  Open("");
  ASSERT_TRUE(RunUntil([&] { return promotion->finished; }));
  StepSeconds(1.0f);
  std::vector<LogLine> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u) << LogText();
  EXPECT_EQ(lines[1].level, LogLevel::Info);
  EXPECT_NE(lines[1].text.find("switched off"), std::string::npos) << LogText();
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(engine.Find("Panel_CrossPromotion"));
}

TEST_F(CrossPromotionTest, NetworkErrorOnTheDocumentLogsItAndFinishes) {
  struct Case {
    const char* what;
    std::string url;
  };
  server.Route("/huge.json", {200, std::string(kDefaultMaxTextBytes + 1, ' ')});
  for (const Case& c : {Case{"nothing listening", DeadUrl("/promo.json")},
                        Case{"over the size limit", server.Url("/huge.json")}}) {
    SCOPED_TRACE(c.what);
    log.Clear();
    Open(c.url);
    ASSERT_TRUE(RunUntil([&] { return promotion->finished; }));
    bool logged = false;
    for (const LogLine& line : log.Lines())
      logged |= line.text.rfind("ERROR: ", 0) == 0 && line.text.size() > 7;
    EXPECT_TRUE(logged) << "an \"ERROR: \" line with the error text";
    EXPECT_FALSE(log.Contains("Game is null!"));
    EXPECT_FALSE(engine.Find("Panel_CrossPromotion")) << "nothing is shown on a failure";
  }
}

TEST_F(CrossPromotionTest, OnlyASuccessfulAnswerIsRead) {
  server.Route("/new.png", {200, PngBody(1, 1, {1, 2, 3, 255})});
  const std::string valid = R"({"newGame":)" + Entry("3", server.Url("/new.png"), "$2.49") + "}";
  for (int status : {404, 500, 302}) {
    SCOPED_TRACE(status);
    log.Clear();
    server.Route("/promo.json", {status, valid});
    Open(server.Url("/promo.json"));
    ASSERT_TRUE(RunUntil([&] { return promotion->finished; })) << LogText();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "answered with status " + std::to_string(status))) << LogText();
    EXPECT_FALSE(engine.Find("Panel_CrossPromotion"));
  }
  log.Clear();
  server.Route("/promo.json", {200, valid});
  Open(server.Url("/promo.json"));
  ASSERT_TRUE(RunUntil([&] { return PriceShown("$2.49"); })) << LogText();
  EXPECT_FALSE(promotion->finished);
}

// A hostile document: too long, or nested deep enough to cost memory and a frame, is refused
// unread, and the game goes on without the panel.
TEST_F(CrossPromotionTest, AnOverlongOrDeeplyNestedDocumentIsRefused) {
  const std::string entry = Entry("3", server.Url("/new.png"), "$2.49");
  std::string padded = R"({"newGame":)" + entry + R"(,"pad":")" + std::string(CrossPromotionDocument::kMaxBytes, ' ') + "\"}";
  std::string nested = R"({"newGame":)" + entry + R"(,"deep":)" + std::string(4 << 20, '[') + "}";
  for (const std::string* body : {&padded, &nested}) {
    log.Clear();
    server.Route("/promo.json", {200, *body});
    Open(server.Url("/promo.json"));
    ASSERT_TRUE(RunUntil([&] { return promotion->finished; })) << LogText();
    EXPECT_FALSE(engine.Find("Panel_CrossPromotion"));
  }
  struct Case {
    std::string text;
    bool reads;
  } cases[] = {
      {"{\"a\":" + std::string(15, '[') + std::string(15, ']') + "}", true},
      {R"({"a":")" + std::string(40, '[') + R"("})", true},  // brackets inside a string do not nest
      {R"({"a\"[[[[[[[[[[[[[[[[[[[[":1})", true},
      {"{\"a\":" + std::string(16, '[') + std::string(16, ']') + "}", false},
      {std::string(4 << 20, '['), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(CrossPromotionDocument::Parse(c.text).has_value(), c.reads);
  }
}

TEST_F(CrossPromotionTest, BadColourKeepsTheTintAndWarnsOnce) {
  server.Route("/x.png", {200, PngBody(1, 1, {1, 2, 3, 255})});
  Open("");
  RunUntil([&] { return promotion->finished; });
  promotion->finished = false;
  log.Clear();
  promotion->StartCoroutine(promotion->ShowCrossPromotion(server.Url("/x.png"), "$5", "#FF8000"));
  ASSERT_TRUE(RunUntil([&] { return PriceShown("$5"); }));
  EXPECT_EQ(promotion->tagImage->color, kWhite);
  EXPECT_EQ(promotion->frameImage->color, kWhite);
  int warnings = 0;
  for (const LogLine& line : log.Lines()) warnings += line.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 1);
}

TEST_F(CrossPromotionTest, StoreLinkOnlyForAPlainApplicationId) {
  struct Case {
    std::string storeId;
    bool opens;
  };
  Open("");
  RunUntil([&] { return promotion->finished; });
  promotion->OpenPlatformStore();
  EXPECT_TRUE(engine.app().openedUrls().empty()) << "no game chosen yet";

  for (const Case& c : {Case{"com.example.racer_2", true}, Case{"com.example&x=1", false},
                        Case{"com.example racer", false}, Case{"../../etc", false}, Case{"id\nmarket://x", false},
                        Case{"", false}, Case{"com.exämple", false}}) {
    SCOPED_TRACE(c.storeId);
    const size_t before = engine.app().openedUrls().size();
    std::string id = c.storeId;
    for (size_t pos = 0; (pos = id.find('\n', pos)) != std::string::npos;) id.replace(pos, 1, "\\n");
    ASSERT_TRUE(promotion->GetGame(R"({"newGame":)" + Entry("3", "", "$1", "FF8000", id) + "}"));
    log.Clear();
    promotion->OpenPlatformStore();
    if (c.opens) {
      ASSERT_EQ(engine.app().openedUrls().size(), before + 1);
      EXPECT_EQ(engine.app().openedUrls().back(), "market://details?id=" + c.storeId);
    } else {
      EXPECT_EQ(engine.app().openedUrls().size(), before);
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a plain application id"));
    }
  }
}

TEST(HexColorParser, ReadsTheFirstSixHexDigits) {
  struct Case {
    const char* hex;
    std::optional<Color> color;
  };
  // Six hex digits must stand at the very start; what follows is ignored, so the last FF of
  // "000000FF" is not taken as alpha. "FF 800" and "0xFF80" have six characters but not six
  // digits, and guard against a number parser that skips spaces or accepts a 0x prefix.
  const Case cases[] = {
      {"FF8000", Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
      {"ff8000", Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
      {"000000FF", Color{0, 0, 0, 1}},
      {"FFFFFF and more", Color{1, 1, 1, 1}},
      {"0A141E", Color{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}},
      {"", std::nullopt},
      {"FF80", std::nullopt},
      {"#FF8000", std::nullopt},
      {"GG0000", std::nullopt},
      {"FF 800", std::nullopt},
      {"0xFF80", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(CrossPromotion::ParseHexColor(c.hex), c.color);
  }
}

class Selection : public ::testing::Test {
 protected:
  // Builds a document with newGame as id 100 and game0 to game4 as ids 10 to 14. The key named in
  // `ownIdAt` gets id 7 instead, which the tests use as the running game.
  static std::string SixGames(const std::string& ownIdAt = "") {
    std::string doc = R"({"newGame":)" + Entry(ownIdAt == "newGame" ? "7" : "100", "", "");
    for (int k = 0; k < 5; ++k) {
      std::string key = "game" + std::to_string(k);
      doc += ",\"" + key + "\":" + Entry(ownIdAt == key ? "7" : std::to_string(10 + k), "", "");
    }
    return doc + "}";
  }

  // How often each id comes up over `draws` selections.
  std::map<std::string, double> Shares(const std::string& text, int percentage, int gameID, int draws) {
    auto doc = CrossPromotionDocument::Parse(text);
    EXPECT_TRUE(doc);
    std::map<std::string, double> shares;
    PromotedGame record;
    for (int i = 0; i < draws; ++i) {
      EXPECT_EQ(doc->Select(percentage, gameID, random, record), CrossPromotionDocument::Outcome::Chosen);
      shares[record.id] += 1.0 / draws;
    }
    return shares;
  }

  // The fixed seed makes every run draw the same sequence, so the tolerances below cannot fail by
  // chance from one run to the next.
  Random random{2024};
};

TEST_F(Selection, FeaturesNewGameAtItsPercentageAndSharesTheRest) {
  // 60000 draws: the tolerance of 0.01 is about five standard deviations.
  auto shares = Shares(SixGames(), 30, 0, 60000);
  // Must come before the [] lookups below, which could add entries and hide a missing game.
  EXPECT_EQ(shares.size(), 6u) << "only newGame and game0..game4 are ever drawn";
  EXPECT_NEAR(shares["100"], 0.30, 0.01);
  // The remaining 70 percent is split evenly over five games: 0.70 / 5 = 0.14 each.
  for (const char* id : {"10", "11", "12", "13", "14"}) EXPECT_NEAR(shares[id], 0.14, 0.01) << id;

  // At 0 percent the id is absent from the map and reads as 0. At 100 percent 2000 additions of
  // 1/2000 may miss 1 by rounding, hence the small tolerance.
  EXPECT_NEAR(Shares(SixGames(), 0, 0, 2000)["100"], 0.0, 1e-9);
  EXPECT_NEAR(Shares(SixGames(), 100, 0, 2000)["100"], 1.0, 1e-9);
}

TEST_F(Selection, NeverChoosesTheRunningGame) {
  auto shares = Shares(SixGames("game2"), 30, 7, 20000);
  EXPECT_EQ(shares.count("7"), 0u);
  EXPECT_EQ(shares.size(), 5u);
  // Redrawing moves game2's share onto the others in proportion.
  EXPECT_NEAR(shares["100"], 0.30 / 0.86, 0.015);
}

TEST_F(Selection, OutcomesOfOddDocuments) {
  using Outcome = CrossPromotionDocument::Outcome;
  struct Case {
    const char* what;
    std::string text;
    int percentage;
    Outcome outcome;
  };
  // In the first case the other five games are present, but 100 percent makes them unreachable, so
  // Select must notice this instead of redrawing forever. In the second, 0 percent draws among
  // game0 to game4, none of which exists. A member that is not an object counts as missing.
  const Case cases[] = {
      {"every reachable entry is this game", SixGames("newGame"), 100, Outcome::OnlyThisGame},
      {"drawn key missing", R"({"newGame":)" + Entry("1", "", "") + "}", 0, Outcome::MissingKey},
      {"member that is no object", R"({"newGame":5,"game0":{}})", 100, Outcome::MissingKey},
      {"empty object", "{}", 0, Outcome::MissingKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = CrossPromotionDocument::Parse(c.text);
    ASSERT_TRUE(doc);
    PromotedGame record;
    EXPECT_EQ(doc->Select(c.percentage, 7, random, record), c.outcome);
  }

  // Some of these are valid JSON but not objects, and Parse refuses them. An empty object, by
  // contrast, parses and fails later in Select.
  for (const char* text : {"", "not json", "[1,2]", "\"newGame\"", "{\"newGame\":", "null"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(CrossPromotionDocument::Parse(text));
  }
}

TEST_F(Selection, ReadsNumbersAsTheirTextAndMissingKeysAsEmpty) {
  auto doc = CrossPromotionDocument::Parse(R"({"newGame":{"id":7,"price":1.5,"hexColor":true,"image":"a.png"}})");
  ASSERT_TRUE(doc);
  PromotedGame record;
  ASSERT_EQ(doc->Select(100, 0, random, record), CrossPromotionDocument::Outcome::Chosen);
  EXPECT_EQ(record.id, "7");
  EXPECT_EQ(record.price, "1.5");
  EXPECT_EQ(record.hexColor, "");
  EXPECT_EQ(record.image_url, "a.png");
  EXPECT_EQ(record.name, "");
  // The id is compared as text: 7 in the document is this game's id 7.
  EXPECT_EQ(doc->Select(100, 7, random, record), CrossPromotionDocument::Outcome::OnlyThisGame);
}

TEST(CrossPromotionSettings, ShippedFileHasAnEmptyAddressAndBadFieldsKeepTheirInitialValues) {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  if (source == nullptr) source = PITLANE_SOURCE_DIR_BUILT;
  LogCapture log;
  auto shipped = CrossPromotionCatalogue::Load(std::string(source) + "/data/cross-promotion.json");
  EXPECT_EQ(shipped.jsonRawURL, "");
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "Cross promotion"));

  // Each field is wrong in its own way: a number for text, text for a number, and 2^64 - 1, which
  // does not fit an int. Each keeps its default without affecting the others; the last check shows
  // that well-formed values are taken.
  auto odd = CrossPromotionCatalogue::FromJson(R"({"jsonRawURL":5,"percentage":"30","gameID":18446744073709551615})");
  EXPECT_EQ(odd.jsonRawURL, "");
  EXPECT_EQ(odd.percentage, 50);
  EXPECT_EQ(odd.gameID, 0);
  EXPECT_EQ(CrossPromotionCatalogue::FromJson(R"({"jsonRawURL":"https://x/p.json","percentage":30,"gameID":7})")
                .gameID,
            7);
}

}  // namespace
}  // namespace pl
