// The towline binary on the game scene past the tutorial: the core start
// screen's gear opens the settings window, whose feedback and privacy buttons
// open their links (a mail to the support address, the privacy page of the
// scene's data) or, with no internet, the info pop-up and nothing else; the
// window's close button hands the screen back to the level's start.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Events;
using testing::Records;

// The privacy button's address as the game scene holds it.
std::string PrivacyAddress() {
  std::ifstream in(engine::DefaultAssetRoot() / "scenes" / "game.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  for (const auto& object : scene["objects"]) {
    if (!object.contains("components")) continue;
    for (const auto& component : object["components"]) {
      if (component.is_object() && component.value("$type", "") == "PrivacyPolicyButton")
        return component["URL"];
    }
  }
  return {};
}

struct Case {
  const char* name;
  bool offline;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class GameSettingsRunTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    run = std::make_unique<testing::BinaryRun>(TOWLINE_BINARY,
                                               std::string("game_settings_") + GetParam().name);
    const std::string data = (run->dir / "data").string();
    {
      engine::Context context;
      context.log().SetStderr(false);
      auto& store = context.Get<engine::KeyValueStore>();
      store.SetDataDirectory(data);
      store.SetInt("level", 1);
      ASSERT_TRUE(store.Flush());
    }
    const std::string trace = (run->dir / "t.jsonl").string();
    const std::string script = (engine::DefaultAssetRoot() / "game" / "settings.json").string();
    status = run->Run(std::string("--headless --scene game --clock 2026-01-01T00:00:00Z") +
                      (GetParam().offline ? " --offline" : "") + " --data-dir " + data +
                      " --script " + script + " --trace " + trace);
    all = testing::ReadTrace(trace);
  }

  std::unique_ptr<testing::BinaryRun> run;
  int status = -1;
  Records all;
};

TEST_P(GameSettingsRunTest, FeedbackAndPrivacyOpenTheirLinksOrThePopupOffline) {
  ASSERT_EQ(status, 0) << run->Read("err.txt");
  EXPECT_EQ(testing::ErrorLines(run->Read("err.txt")), std::vector<std::string>{});
  const Records urls = Events(all, "open_url");
  const Records popups = Events(all, "popup");
  if (GetParam().offline) {
    EXPECT_TRUE(urls.empty());
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_NEAR(popups[0]["t"].get<double>(), 2.0, 0.1) << "the feedback tap";
    EXPECT_NEAR(popups[1]["t"].get<double>(), 3.0, 0.1) << "the privacy tap";
    return;
  }
  EXPECT_TRUE(popups.empty());
  ASSERT_EQ(urls.size(), 2u);
  const std::string mail = urls[0]["url"];
  EXPECT_EQ(mail.rfind("mailto:", 0), 0u) << mail;
  EXPECT_NE(mail.find("?subject="), std::string::npos) << mail;
  EXPECT_NE(mail.find("&body="), std::string::npos) << mail;
  EXPECT_EQ(mail.find(' '), std::string::npos) << mail;
  EXPECT_EQ(urls[1]["url"], PrivacyAddress());
  EXPECT_NEAR(urls[1]["t"].get<double>(), 3.0, 0.1);
}

// The window covers the start screen while it is open: its taps start
// nothing, and the tap after its close starts the level.
TEST_P(GameSettingsRunTest, TheWindowsTapsStartNothingAndItsCloseHandsTheScreenBack) {
  ASSERT_EQ(status, 0) << run->Read("err.txt");
  const Records starts = Events(all, "level_start");
  if (GetParam().offline) {
    EXPECT_TRUE(starts.empty()) << "the start check needs the internet";
    return;
  }
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_NEAR(starts[0]["t"].get<double>(), 5.0, 0.1);
  EXPECT_EQ(starts[0]["mode"], "Core");
}

INSTANTIATE_TEST_SUITE_P(Connection, GameSettingsRunTest,
                         ::testing::Values(Case{"online", false}, Case{"offline", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace towline::app
