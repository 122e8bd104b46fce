#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/RemoteSettings.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/levels/LevelScenesModule.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

using Entry = GameSettings::LevelSubsequence;

// `count` positions each naming its own scene; the bonus flag set at
// `bonusFlags`, the shorter flag at `shorterFlags`.
std::vector<Entry> Sequence(int count, std::vector<int> bonusFlags = {},
                            std::vector<int> shorterFlags = {}) {
  std::vector<Entry> entries(count);
  for (int p = 0; p < count; ++p) entries[p].levelName = p;
  for (int p : bonusFlags) entries[p].bonusLevelOnOff = true;
  for (int p : shorterFlags) entries[p].shorterLevelsOnOff = true;
  return entries;
}

LevelScenesModule Module(std::vector<int> buildIndices) {
  LevelScenesModule module;
  ScenesGroup group;
  for (int index : buildIndices) group.Scenes.push_back({index});
  module.scenesGroups = {group, ScenesGroup{{{99}}}};
  return module;
}

TEST(LevelOrderTest, NearestBonusAndGroupStartFollowTheBonusScenes) {
  struct Row {
    int count, n, nearest, groupStart;
  };
  const Row rows[] = {
      {10, 0, 4, 1},    {10, 3, 4, 1},    {10, 4, 4, 5},  {10, 5, 9, 5},
      {10, 8, 9, 5},    {10, 9, 9, 10},   {10, 13, 4, 1}, {10, 19, 9, 10},
      {15, 10, 14, 10}, {15, 14, 14, 15}, {3, 2, 0, 1},  // no bonus position
      {10, -1, 0, 0},                                    // below any position
      {0, 5, 0, 0},                                      // no sequence
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + ":" + std::to_string(row.n));
    const std::vector<Entry> sequence = Sequence(row.count);
    EXPECT_EQ(NearestBonusLevelIndex(sequence, row.n), row.nearest);
    EXPECT_EQ(StartIndexOfLevelGroup(sequence, row.n), row.groupStart);
  }
}

TEST(LevelOrderTest, AGroupStartsBehindATutorialNamedLaterToo) {
  std::vector<Entry> sequence = Sequence(8);
  sequence[6].levelName = 0;  // a position played through the tutorial scene
  EXPECT_EQ(StartIndexOfLevelGroup(sequence, 7), 7);
  EXPECT_EQ(StartIndexOfLevelGroup(sequence, 5), 5);
}

TEST(LevelOrderTest, TheFirstPositionIsJumpedOverAfterTheFirstPass) {
  const int rows[][3] = {{0, 10, 0}, {10, 10, 11}, {20, 10, 21}, {11, 10, 11},
                         {9, 10, 9}, {7, 0, 7},    {0, 0, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(JumpOverFirstGroupScenes(row[0], row[1]), row[2]) << row[0] << "/" << row[1];
  }
}

TEST(LevelOrderTest, TheTemplateFlagOfThePositionDecides) {
  struct Row {
    int count;
    std::vector<int> bonus, shorter;
    int k;
    bool alternative;
  };
  const Row rows[] = {
      {10, {4}, {}, 4, true},
      {10, {}, {4}, 4, false},  // a bonus position reads only its bonus flag
      {10, {3}, {}, 3, false},  // elsewhere only the shorter flag
      {10, {}, {3}, 3, true},
      {10, {}, {0}, 0, true},  // position 0 with a bonus position later is a plain one
      {3, {0}, {}, 0, true},   // with no bonus position, position 0 reads its bonus flag
      {3, {}, {0}, 0, false},
      {10, {}, {3}, 10, false},  // beyond the sequence: the main template
      {10, {}, {3}, -1, false},
      {0, {}, {}, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + ":" + std::to_string(row.k));
    const std::vector<Entry> sequence = Sequence(row.count, row.bonus, row.shorter);
    EXPECT_EQ(UsesAlternativeTemplate(sequence, {}, row.k), row.alternative);
  }
}

TEST(LevelOrderTest, APositionNamingAnotherSceneLoadsItAndKeepsItsOwnEntry) {
  std::vector<Entry> sequence = Sequence(10, {}, {3});
  sequence[3].levelName = 7;
  LevelScenesModule module = Module({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  for (int counter : {3, 13}) {
    SCOPED_TRACE(counter);
    LevelOverride override;
    const std::optional<LevelScenePick> pick = module.Pick(sequence, counter, 2, override);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->position, 3);
    EXPECT_EQ(pick->entry, 7);
    EXPECT_EQ(pick->scenesNumber, 17);
    EXPECT_TRUE(pick->load);
    EXPECT_TRUE(override.CurrentLevelIsOverrided);
    EXPECT_EQ(override.OverridedLevelIndexGS, 3);
    // Scene 7's main template says 7, whose entry has no flag; entry 3 decides.
    EXPECT_TRUE(UsesAlternativeTemplate(sequence, override, 7));
  }
}

TEST(LevelOrderTest, ASceneIsItsListEntry) {
  struct Row {
    int counter;
    std::optional<int> current;
    std::optional<int> entry;  // none: unplayable
    bool load;
    bool overridden;
  };
  // Entries 1 and 2 share a build index; positions 4 and 5 name entry 4;
  // position 6 names an entry beyond the list.
  std::vector<Entry> sequence = Sequence(7);
  sequence[5].levelName = 4;
  sequence[6].levelName = 9;
  const Row rows[] = {
      {0, std::nullopt, 0, true, false},
      {1, 0, 1, true, false},
      {2, 1, 2, true, false},  // the same build index, another scene
      {4, 2, 4, true, false},
      {5, 4, 4, false, true},  // in a row on one scene: no load
      {6, 4, std::nullopt, false, false},
      {-1, 0, std::nullopt, false, false},
  };
  LevelScenesModule module = Module({0, 1, 1, 3, 4, 5, 6});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.counter);
    LevelOverride override;
    const std::optional<LevelScenePick> pick =
        module.Pick(sequence, row.counter, row.current, override);
    ASSERT_EQ(pick.has_value(), row.entry.has_value());
    EXPECT_EQ(override.CurrentLevelIsOverrided, row.overridden);
    if (!pick) continue;
    EXPECT_EQ(pick->entry, *row.entry);
    EXPECT_EQ(pick->load, row.load);
  }
}

TEST(LevelOrderTest, WithoutASequenceTheCounterIsTheListEntry) {
  LevelScenesModule module = Module({5, 6, 7});
  LevelOverride override;
  const std::optional<LevelScenePick> pick = module.Pick({}, 2, std::nullopt, override);
  ASSERT_TRUE(pick.has_value());
  EXPECT_EQ(pick->entry, 2);
  EXPECT_EQ(pick->scenesNumber, 7);
  EXPECT_FALSE(override.CurrentLevelIsOverrided);
  EXPECT_FALSE(module.Pick({}, 3, std::nullopt, override).has_value());
}

TEST(LevelOrderTest, TheSceneListIsTheFirstGroupTakenOnFirstUse) {
  LevelScenesModule module = Module({3, 4});
  ASSERT_EQ(module.Scenes().size(), 2u);
  module.scenesGroups.clear();
  EXPECT_EQ(module.Scenes().size(), 2u);
  EXPECT_TRUE(LevelScenesModule{}.Scenes().empty());
}

class SceneWithLevelsTest : public testing::FoundationFixture {
 protected:
  SceneWithLevels& MakeScene() {
    auto& scene = Make("scene").AddComponent<SceneWithLevels>();
    scene.levelPrefab = Make("main");
    scene.shortLevelPrefab = Make("alternative");
    return scene;
  }
};

TEST_F(SceneWithLevelsTest, WinningFromAFreshStoreWalksThePositionsWithTheirTemplates) {
  const std::vector<Entry> sequence = Sequence(10, {4, 9});
  LevelScenesModule module = Module({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  SceneWithLevels& scene = MakeScene();
  const int positions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2};
  const int counters[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22};
  int counter = JumpOverFirstGroupScenes(0, 10);
  for (int level = 1; level <= 21; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(counter, counters[level - 1]);
    LevelOverride override;
    const std::optional<LevelScenePick> pick =
        module.Pick(sequence, counter, std::nullopt, override);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->position, positions[level - 1]);
    const bool alternative = level == 5 || level == 10 || level == 14 || level == 19;
    EXPECT_EQ(scene.GetLevelPrefab(sequence, override, pick->position),
              alternative ? scene.shortLevelPrefab.Get() : scene.levelPrefab.Get());
    counter = JumpOverFirstGroupScenes(counter + 1, 10);
  }
}

TEST_F(SceneWithLevelsTest, TheSequenceIsReadFromTheCurrentSettingsAtEachCall) {
  ASSERT_TRUE(InstallGameSettings(ctx));
  nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
  auto& list = doc["gameplaySettings"]["levelSubsequence"];
  list = nlohmann::json::array();
  for (int p = 0; p < 5; ++p) list.push_back({{"levelName", p}, {"bonusLevelOnOff", p == 4}});
  ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  SceneWithLevels& scene = MakeScene();
  EXPECT_EQ(CurrentLevelSequence(ctx).size(), 5u);
  EXPECT_EQ(scene.GetLevelPrefab(CurrentLevelSequence(ctx), {}, 4), scene.shortLevelPrefab.Get());

  list.erase(4);
  ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  EXPECT_EQ(CurrentLevelSequence(ctx).size(), 4u);
  EXPECT_EQ(scene.GetLevelPrefab(CurrentLevelSequence(ctx), {}, 4), scene.levelPrefab.Get());
}

}  // namespace
}  // namespace towline
