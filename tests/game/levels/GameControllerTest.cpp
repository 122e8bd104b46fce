// The game controller on the flow scene: its stored counters at start-up,
// positions it cannot play, one level load at a time, the end of a level and
// saving on pause and focus loss.
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/data/AssetRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Button.h"
#include "game/levels/GameController.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

using Json = nlohmann::json;

class GameControllerTest : public testing::SceneTest {
 protected:
  // The flow settings, for a test to change before the scene loads.
  static Json FlowSettings() {
    Json doc;
    std::ifstream(engine::DefaultAssetRoot() / "flow" / "settings.json") >> doc;
    return doc;
  }
  static Json& Sequence(Json& doc) { return doc["gameplaySettings"]["levelSubsequence"]; }

  void Load(const Json& settings = FlowSettings()) {
    std::string error;
    ASSERT_TRUE(InstallGameData(ctx, error)) << error;
    ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(settings.dump())) << LastError();
    auto& scenes = ctx.Get<engine::SceneManager>();
    ASSERT_TRUE(scenes.LoadSceneNow(scenes.SceneIndexOf("flow"))) << LastError();
    controller = GameController::s_Instance(ctx);
    ASSERT_NE(controller, nullptr);
  }
  // Runs frames until the level of the last load has spawned.
  void UntilSpawned() {
    for (int i = 0; i < 600 && controller->IsLoading(); ++i) Frames(1);
    ASSERT_FALSE(controller->IsLoading());
  }
  engine::KeyValueStore& Store() { return ctx.Get<engine::KeyValueStore>(); }
  std::vector<std::int64_t> LoadedCounters() const {
    std::vector<std::int64_t> out;
    for (const auto& e : events.Named("level_load")) out.push_back(e.Int("counter"));
    return out;
  }
  std::size_t Saves(std::string_view reason) const {
    std::size_t n = 0;
    for (const auto& e : events.Named("save")) n += e.Text("reason") == reason ? 1 : 0;
    return n;
  }

  GameController* controller = nullptr;
};

struct StoredCase {
  const char* what;
  std::optional<int> level;
  std::optional<int> levelScene;
  int counter;  // of the first load
  int position;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.what; }

class StoredCountersTest : public GameControllerTest,
                           public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredCountersTest, StartTheFirstLoad) {
  const StoredCase& c = GetParam();
  if (c.level) Store().SetInt(GameController::kLevelKey, *c.level);
  if (c.levelScene) Store().SetInt(GameController::kLevelSceneKey, *c.levelScene);
  ASSERT_NO_FATAL_FAILURE(Load());
  const auto loads = events.Named("level_load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].Int("counter"), c.counter);
  EXPECT_EQ(loads[0].Int("position"), c.position);
  EXPECT_EQ(controller->CurrentLevelIndex(), std::max(0, c.level.value_or(0)));
}

INSTANTIATE_TEST_SUITE_P(GameController, StoredCountersTest,
                         ::testing::Values(StoredCase{"Fresh", std::nullopt, std::nullopt, 0, 0},
                                           StoredCase{"LevelOnly", 4, std::nullopt, 4, 4},
                                           StoredCase{"LevelOnlyAtAPassEnd", 10, std::nullopt, 11,
                                                      1},
                                           StoredCase{"ScenePastAPass", 12, 20, 21, 1},
                                           StoredCase{"BelowZero", -5, -3, 0, 0},
                                           StoredCase{"SceneBelowZero", 2, -1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(GameControllerTest, AnUnplayablePositionIsSkippedForTheNext) {
  Json settings = FlowSettings();
  Sequence(settings)[0]["levelName"] = 40;  // no such entry in the list
  Store().SetInt(GameController::kLevelSceneKey, 0);
  ASSERT_NO_FATAL_FAILURE(Load(settings));
  // No mode for collecting levels: positions 1 (its main level) is skipped too.
  for (BaseMechanic* mode : ctx.FindObjectsOfType<BaseMechanic>()) {
    if (mode->Type() == MechanicType::Bonus) ctx.DestroyImmediate(mode->gameObject());
  }
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  EXPECT_EQ(LoadedCounters(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "position 0 names no scene"));
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "no game mode plays levels of type 4"));
  ASSERT_NE(controller->CurrentMechanic(), nullptr);
  EXPECT_EQ(controller->CurrentMechanic()->Type(), MechanicType::MoneyShower);
  EXPECT_EQ(controller->LevelSceneIndex(), 2);
  EXPECT_EQ(controller->CurrentLevelIndex(), 0);  // skipping wins nothing
  EXPECT_FALSE(Store().HasKey(GameController::kLevelKey));
  EXPECT_FALSE(ctx.app().QuitRequested());
}

TEST_F(GameControllerTest, APassWithoutAPlayablePositionEndsTheRun) {
  Json settings = FlowSettings();
  for (auto& entry : Sequence(settings)) entry["levelName"] = 40;
  ASSERT_NO_FATAL_FAILURE(Load(settings));
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "no position of the level sequence"));
  EXPECT_TRUE(ctx.app().QuitRequested());
  EXPECT_EQ(controller->CurrentMechanic(), nullptr);
}

TEST_F(GameControllerTest, AnEmptySequencePlaysTheListEntryOfTheCounter) {
  Json settings = FlowSettings();
  Sequence(settings) = Json::array();
  Store().SetInt(GameController::kLevelSceneKey, 2);
  ASSERT_NO_FATAL_FAILURE(Load(settings));
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  const auto loads = events.Named("level_load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].Int("index"), 2);
  // Both flags read off: the main template, the collecting level.
  ASSERT_NE(controller->CurrentMechanic(), nullptr);
  EXPECT_EQ(controller->CurrentMechanic()->Type(), MechanicType::Bonus);
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Warning, "the level sequence is empty"));
}

TEST_F(GameControllerTest, OneLoadRunsAtATime) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_TRUE(controller->IsLoading());  // the scene loads in the background
  EXPECT_FALSE(controller->StartLevelLoad());
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  EXPECT_EQ(events.Count("level_load"), 1u);
  // The same scene again: no scene load, but the old level's teardown takes
  // frames, and a start meanwhile is refused.
  EXPECT_TRUE(controller->StartLevelLoad());
  EXPECT_FALSE(controller->StartLevelLoad());
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  EXPECT_EQ(LoadedCounters(), (std::vector<std::int64_t>{0, 0}));
  EXPECT_EQ(ctx.FindObjectsOfType<BaseLevel>().size(), 1u);  // the old level is gone
}

TEST_F(GameControllerTest, AWinAdvancesAndFlushesOnceALossReplays) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  int ended = 0;
  controller->OnEndLevel.Add([&ended] { ++ended; });
  std::vector<std::pair<int, bool>> loaded;
  controller->OnLoadLevel.Add(
      [&loaded](int index, bool counter) { loaded.emplace_back(index, counter); });
  controller->NextLevel(false, 0);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(Store().HasKey(GameController::kLevelKey));
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  controller->NextLevel(true, 0);
  controller->NextLevel(true, 0);  // the same level ends once
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(controller->CurrentLevelIndex(), 1);
  EXPECT_EQ(Store().GetInt(GameController::kLevelKey), 1);
  EXPECT_EQ(Store().GetInt(GameController::kLevelSceneKey), 1);
  EXPECT_EQ(Saves("level"), 1u);
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  EXPECT_EQ(LoadedCounters(), (std::vector<std::int64_t>{0, 0, 1}));
  // The level's own settings index, and never the stack counter's switch.
  EXPECT_EQ(loaded, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}}));
  const auto analytics = events.Named("analytics");
  std::size_t levelEnds = 0;
  for (const auto& e : analytics) levelEnds += e.Text("event") == "level_end" ? 1 : 0;
  EXPECT_EQ(levelEnds, 2u);
}

TEST_F(GameControllerTest, PauseAndFocusLossSaveOnceEach) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  ctx.RaiseApplicationPause(true);
  ctx.RaiseApplicationPause(false);
  EXPECT_EQ(Saves("pause"), 1u);
  ctx.RaiseApplicationFocus(false);
  ctx.RaiseApplicationFocus(true);
  EXPECT_EQ(Saves("focus"), 1u);
  EXPECT_EQ(events.Count("save"), 2u);
  EXPECT_TRUE(Store().HasKey(OfflineProfit::kLastGameDateKey));
}

TEST_F(GameControllerTest, TheLevelSelectLoadsTheClickedSceneOnceNoLoadRuns) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NE(controller->Cheats.Get(), nullptr);
  const CheatsWindow& cheats = *controller->Cheats;
  ASSERT_EQ(cheats.SpawnedButtons.size(), 11u);  // one per level scene, the crusher level last
  engine::GameObject* sixth = cheats.SpawnedButtons[5].Get();
  ASSERT_NE(sixth, nullptr);
  EXPECT_EQ(sixth->GetComponentInChildren<engine::Text>(true)->text, "6");
  EXPECT_TRUE(cheats.CheatWindowOpenBtn->activeSelf());  // a development build
  sixth->GetComponent<engine::Button>()->Press();        // while the first load runs: ignored
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  EXPECT_EQ(LoadedCounters(), (std::vector<std::int64_t>{0}));
  EXPECT_EQ(cheats.LevelIndexText->text, "1");
  sixth->GetComponent<engine::Button>()->Press();
  ASSERT_NO_FATAL_FAILURE(UntilSpawned());
  EXPECT_EQ(LoadedCounters(), (std::vector<std::int64_t>{0, 5}));
  EXPECT_EQ(controller->CurrentLevelIndex(), 5);
  EXPECT_EQ(cheats.LevelIndexText->text, "6");
  EXPECT_FALSE(Store().HasKey(GameController::kLevelKey));  // stored only after a win
}

}  // namespace
}  // namespace towline
