#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ui/Text.h"
#include "progress/SaveNotice.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

// A store whose saves fail while `problem` is set, as the file store's do on a full disk.
class FailingStore : public MemoryStore {
 public:
  std::string SaveProblem() const override { return problem; }
  std::string problem;
};

class SaveNoticeTest : public testing::SceneFixture {
 protected:
  SaveNoticeTest() {
    engine.SetService<SettingsStore>(&failing);
    engine.scenes().Register("A", [](Engine& e) { e.CreateObject("ScreenA"); });
    engine.scenes().Register("B", [](Engine& e) { e.CreateObject("ScreenB"); });
    SaveNotice::Install(engine);
    LoadNow("A");
  }
  ~SaveNoticeTest() override { engine.SetService<SettingsStore>(&store); }
  std::string Text() { return engine.FindIncludingInactive("SaveNoticeText")->GetComponent<pl::Text>()->text; }

  FailingStore failing;
};

TEST_F(SaveNoticeTest, ShowsOverEveryScreenWhileSavesFailAndGoesWhenOneSucceeds) {
  Step();
  EXPECT_FALSE(Shown(SaveNotice::kObjectName));
  failing.problem = "the disk is full";
  Step();
  ASSERT_TRUE(Shown(SaveNotice::kObjectName));
  EXPECT_EQ(Text(), "Progress is not being saved: the disk is full. Free some disk space; the game keeps trying.");
  LoadNow("B");
  Step();
  EXPECT_TRUE(Shown(SaveNotice::kObjectName)) << "the notice stays across scene loads";
  failing.problem = "the progress file cannot be written";
  Step();
  EXPECT_NE(Text().find("Check the data folder"), std::string::npos) << Text();
  failing.problem.clear();
  Step();
  EXPECT_FALSE(Shown(SaveNotice::kObjectName));
}

}  // namespace
}  // namespace pl
