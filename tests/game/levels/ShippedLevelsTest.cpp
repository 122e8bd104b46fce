// The shipped level scenes against the default settings document: each
// list position's scene hands over templates of the kind its place in the
// list asks for, whose cars are the ones the document prices, whose road
// ends at the crusher, and which spawn without a fault.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/data/AssetRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneManager.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/GameSettings.h"
#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/BaseLevel.h"
#include "game/levels/GameThemeController.h"
#include "game/levels/LevelScenesModule.h"
#include "game/levels/NPCMinigame.h"
#include "game/levels/ObjectsActivator.h"
#include "game/levels/RedLight.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

constexpr int kLevels = 10;
// Load checks that level_00 to level_09 stand one after another from this index on, so level_03
// must be scene 5. A scene inserted between them shifts the later ones and fails each of those
// loads.
constexpr int kFirstLevelIndex = 2;  // in the build list

class ShippedLevelsTest : public testing::SceneTest {
 protected:
  // Looks the settings up on each call instead of keeping a reference, so a test that applies
  // another document midway reads the new values from its next call.
  const GameplaySettings& Gameplay() { return ProjectGameSettings::Current(ctx)->gameplaySettings; }

  // The level scene of list position k, loaded; its scene component.
  SceneWithLevels* Load(int k) {
    // The longest name used, such as level_09, takes eight characters and the terminator, well
    // within the buffer.
    char name[16];
    std::snprintf(name, sizeof name, "level_%02d", k);
    LoadScene(name);
    EXPECT_EQ(ctx.Get<engine::SceneManager>().SceneIndexOf(name), kFirstLevelIndex + k);
    const auto found = ctx.FindObjectsOfType<SceneWithLevels>(true);
    // None and more than one both come back as null, so a scene holding two scene components fails
    // the caller's null check instead of being tested on an arbitrary one.
    return found.size() == 1 ? found[0] : nullptr;
  }

  // The order of the checks matters: position 0 is a tutorial in both templates, so it is settled
  // before the alternative is looked at. The main templates of 4 and 9 are still core levels; only
  // their alternatives are the bonus and the money shower.
  static MechanicType Expected(int k, bool alternative) {
    if (k == 0) return MechanicType::Tutorial;
    if (alternative && k == 4) return MechanicType::Bonus;
    return alternative && k == 9 ? MechanicType::MoneyShower : MechanicType::Core;
  }
};

TEST_F(ShippedLevelsTest, TheSequencePlaysEachLevelSceneInListOrder) {
  // A fatal failure inside a helper leaves only that helper, so the wrapper is what ends the test
  // here when the scene does not load.
  ASSERT_NO_FATAL_FAILURE(LoadScene("level_00"));
  const auto& sequence = Gameplay().levelSubsequence;
  ASSERT_EQ(sequence.size(), static_cast<std::size_t>(kLevels));
  const LevelSequence view(sequence);
  // These are the positions whose alternative template Expected gives as something other than
  // core: searching from 1 finds 4, and searching from 5 passes over it and finds 9.
  EXPECT_EQ(NearestBonusLevelIndex(view, 1), 4);
  EXPECT_EQ(NearestBonusLevelIndex(view, 5), 9);
  // levelName is a number here, and in the default document it equals the entry's own position.
  for (int k = 0; k < kLevels; ++k) EXPECT_EQ(sequence[k].levelName, k);
}

TEST_F(ShippedLevelsTest, EachTemplateIsPricedByTheDocumentAndEndsAtItsCrusher) {
  // Carries the main road's length from one position to the next for the growth check at the end
  // of the loop.
  float lastLength = 0.0f;
  for (int k = 0; k < kLevels; ++k) {
    SCOPED_TRACE("list position " + std::to_string(k));
    SceneWithLevels* scene = nullptr;
    ASSERT_NO_FATAL_FAILURE(scene = Load(k));
    ASSERT_NE(scene, nullptr);
    const auto& cars = Gameplay().levels.at(k).cars;
    float mainLength = 0.0f;
    // The main template has to come first, because the alternative's length is compared with the
    // one stored in that pass.
    for (bool alternative : {false, true}) {
      SCOPED_TRACE(alternative ? "alternative" : "main");
      engine::GameObject* root =
          alternative ? scene->shortLevelPrefab.Get() : scene->levelPrefab.Get();
      ASSERT_NE(root, nullptr);
      auto* level = root->GetComponent<BaseLevel>();
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->Type(), Expected(k, alternative));
      EXPECT_EQ(level->IndexForGameSettings, k);
      // Equal sizes are required before the loop below, which uses one index for both lists. The
      // order counts too: car i on the template must carry the price and the rv flag of entry i in
      // the document.
      ASSERT_EQ(level->AllCarsOnLevel.size(), cars.size());
      for (std::size_t i = 0; i < cars.size(); ++i) {
        const CollectableCar* car = level->AllCarsOnLevel[i].Get();
        ASSERT_NE(car, nullptr) << i;
        EXPECT_EQ(car->_price, cars[i].price) << i;
        EXPECT_EQ(car->IsRv(), cars[i].rv) << i;
      }
      for (const auto& gift : level->GiftBoxes) EXPECT_NE(gift.Get(), nullptr);
      if (auto* shower = dynamic_cast<MoneyShowerLevel*>(level)) {
        EXPECT_FALSE(shower->moneyShowers.empty());
        for (const auto& pour : shower->moneyShowers) EXPECT_NE(pour.Get(), nullptr);
      }
      // The tutorial halts the truck at its first car, whose trigger the tap
      // tutorial switches on.
      const auto tutorialCars = root->GetComponentsInChildren<TutorialCar>(true);
      // Both templates of position 0 are tutorials, so each of them needs exactly one tutorial
      // car, and no other position may have one.
      ASSERT_EQ(tutorialCars.size(), k == 0 ? 1u : 0u);
      if (k == 0) {
        EXPECT_EQ(tutorialCars[0]->_carTrigger.Get(), level->AllCarsOnLevel[0]->_selfTrigger.Get());
      }
      engine::Spline* road = level->Spline();
      ASSERT_NE(road, nullptr);
      const float length = road->Length();
      if (!alternative) mainLength = length;
      // The alternative is the shorter run everywhere but at position 0, where no relation between
      // the two tutorial roads is asked for.
      if (alternative && k != 0) {
        EXPECT_LT(length, mainLength);
      }
      auto* crusherLevel = dynamic_cast<YardstickLevel*>(level);
      // Level types without a crusher skip just the check below, which is the last one in this
      // loop.
      if (crusherLevel == nullptr) continue;
      const Yardstick* crusher = crusherLevel->_yardstick.Get();
      ASSERT_NE(crusher, nullptr);
      // Projects the crusher onto the road and turns that percentage into metres along it. On a
      // 300 m road it must stand at about 268 m, between 267 and 269.
      const float at =
          road->PercentToDistance(road->GetNearestPercent(crusher->transform().position()));
      EXPECT_NEAR(at, length - 32.0f, 1.0f);
    }
    // The core levels after the tutorial grow from about 250 to 450 m.
    if (k >= 1 && k <= 3) {
      // Position 1 has a fixed lower bound, and each of the next two must be more than 50 m longer
      // than the one before. With 250 m at position 1, position 2 needs more than 300 m; if that
      // is 310 m, position 3 needs more than 360 m.
      EXPECT_GT(mainLength, k == 1 ? 240.0f : lastLength + 50.0f);
      EXPECT_LT(mainLength, 470.0f);
    }
    lastLength = mainLength;
  }
}

TEST_F(ShippedLevelsTest, EachTemplateSpawnsWithoutAFault) {
  for (int k = 0; k < kLevels; ++k) {
    SCOPED_TRACE("list position " + std::to_string(k));
    SceneWithLevels* scene = nullptr;
    ASSERT_NO_FATAL_FAILURE(scene = Load(k));
    ASSERT_NE(scene, nullptr);
    engine::GameObject& holder = Make("Levels");
    for (engine::GameObject* root : {scene->levelPrefab.Get(), scene->shortLevelPrefab.Get()}) {
      ASSERT_NE(root, nullptr);
      engine::GameObject* copy = engine::Instantiate(*root, &holder.transform());
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(copy->activeInHierarchy());
      // Runs the copy for two frames, so that errors from its first updates are caught along with
      // those from its creation.
      Frames(2);
      // The copy goes before the next template is spawned, so the two never stand in the scene
      // together.
      ctx.DestroyImmediate(*copy);
    }
    // Read after both copies are gone, so an error logged while destroying them counts as well.
    // The trace gives the position but not the template, which has to be told from the message.
    for (const engine::LogEntry& e : ctx.log().Captured()) {
      EXPECT_NE(e.level, engine::LogLevel::Error) << e.message;
    }
  }
}

// What stands on each position's main template: tolls from 5 on with piles
// of cash in 6 and 8, breakable gates in 2 and 3, forks in 5 to 8, traffic
// in 6 to 8 with lights in 7 and 8, passengers in 7 and 8.
TEST_F(ShippedLevelsTest, EachPositionHoldsTheRoadObjectsOfItsPlace) {
  // Expected counts for one main template. A fork stands for one switch trigger and also for one
  // spline part listed in the level's module.
  struct Row {
    int tolls, piles, breakableGates, forks, spawners, lights, passengers;
  };
  // The row index is the list position, so inserting or moving a level means moving its row too.
  const Row rows[kLevels] = {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0},
                             {0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0, 0},
                             {1, 1, 0, 1, 1, 0, 0}, {1, 0, 0, 1, 1, 1, 1}, {1, 1, 0, 1, 2, 1, 1},
                             {0, 0, 0, 0, 0, 0, 0}};
  for (int k = 0; k < kLevels; ++k) {
    SCOPED_TRACE("list position " + std::to_string(k));
    SceneWithLevels* scene = nullptr;
    ASSERT_NO_FATAL_FAILURE(scene = Load(k));
    ASSERT_NE(scene, nullptr);
    engine::GameObject* root = scene->levelPrefab.Get();
    ASSERT_NE(root, nullptr);
    auto* level = root->GetComponent<BaseLevel>();
    ASSERT_NE(level, nullptr);
    const Row& row = rows[k];
    EXPECT_EQ(root->GetComponentsInChildren<BarrierPassTrigger>(true).size(), row.tolls);
    EXPECT_EQ(root->GetComponentsInChildren<PileOfCashTrigger>(true).size(), row.piles);
    EXPECT_EQ(root->GetComponentsInChildren<Gate>(true).size(), row.breakableGates);
    EXPECT_EQ(root->GetComponentsInChildren<SwitchPathTrigger>(true).size(), row.forks);
    EXPECT_EQ(level->generateSplineModule.splineParts.size(), row.forks);
    // Counted both in the level's own list and in the hierarchy: a spawner that stands on the
    // template but was never listed fails one of the two checks. Forks and passengers are counted
    // twice for the same reason.
    EXPECT_EQ(level->dynamicObstacleSpawners.size(), row.spawners);
    EXPECT_EQ(root->GetComponentsInChildren<DynamicObstacleSpawner>(true).size(), row.spawners);
    EXPECT_EQ(root->GetComponentsInChildren<SetTrafficLight>(true).size(), row.lights);
    EXPECT_EQ(level->_levelVisualModule._npcMinigames.size(), row.passengers);
    EXPECT_EQ(root->GetComponentsInChildren<NPCMinigame>(true).size(), row.passengers);
    for (const auto& spawner : level->dynamicObstacleSpawners) EXPECT_NE(spawner.Get(), nullptr);
    for (const auto& minigame : level->_levelVisualModule._npcMinigames) {
      EXPECT_NE(minigame.Get(), nullptr);
    }
    // The paygate must be on exactly where passengers stand, at positions 7 and 8, so the settings
    // and the scene have to change together.
    EXPECT_EQ(Gameplay().levelSubsequence.at(k).paygateOnOff, row.passengers > 0);
    // Every scenery root is marked as static scenery.
    for (engine::GameObject* template_ :
         {scene->levelPrefab.Get(), scene->shortLevelPrefab.Get()}) {
      for (const auto& visual : template_->GetComponent<BaseLevel>()->levelVisual) {
        ASSERT_NE(visual.Get(), nullptr);
        const auto* marker = visual->GetComponent<GOCombine>();
        ASSERT_NE(marker, nullptr) << visual->name();
        // The marker must point at its own object; one copied from another root and still pointing
        // there fails.
        EXPECT_EQ(marker->StaticObjectsParent.Get(), visual.Get());
      }
    }
  }
}

// A fork's branch leaves the road and comes back onto it: the road merged
// through it ends where the road does, at the crusher's end, and is only a
// little longer.
TEST_F(ShippedLevelsTest, EachForkMergesBackOntoItsRoadBeforeTheCrusher) {
  // These are the four positions with a fork in the table of the test above.
  for (int k = 5; k <= 8; ++k) {
    SCOPED_TRACE("list position " + std::to_string(k));
    SceneWithLevels* scene = nullptr;
    ASSERT_NO_FATAL_FAILURE(scene = Load(k));
    ASSERT_NE(scene, nullptr);
    engine::GameObject& holder = Make("Levels");
    // The merge is run on a copy, which leaves the loaded template as it was.
    engine::GameObject* copy = engine::Instantiate(*scene->levelPrefab.Get(), &holder.transform());
    ASSERT_NE(copy, nullptr);
    auto* level = copy->GetComponent<BaseLevel>();
    ASSERT_NE(level, nullptr);
    engine::Spline* road = level->Spline();
    const auto forks = copy->GetComponentsInChildren<SwitchPathTrigger>(true);
    ASSERT_EQ(forks.size(), 1u);
    engine::Spline* branch = forks[0]->otherPath.Get();
    ASSERT_NE(branch, nullptr);
    ASSERT_NE(branch, road);
    // End and length are measured before the merge, so the comparison holds the road as it was,
    // whatever the merge does to it.
    const engine::Vector3 end = road->EvaluatePosition(1.0);
    const float length = road->Length();
    engine::Spline* merged = level->GenerateSpline(branch);
    ASSERT_NE(merged, nullptr);
    ASSERT_NE(merged, road);
    EXPECT_LT(engine::math::Magnitude(merged->EvaluatePosition(1.0) - end), 0.01f);
    EXPECT_GT(merged->Length(), length);
    // For a 300 m road the merged one must measure more than 300 m and less than 305 m.
    EXPECT_LT(merged->Length(), length + 5.0f);
    ctx.DestroyImmediate(*copy);
  }
}

// The Christmas test document switches the theme on and starts on a snowy
// level; there, and at position 5, the scenery turns to snow and gifts wait
// under the crusher's press. Elsewhere, and with the default document, none.
TEST_F(ShippedLevelsTest, TheChristmasDocumentSnowsOnTheMarkedLevelsWithGiftsUnderThePress) {
  // A file that cannot be opened gives an empty string, which the assertion below catches before
  // the document is applied.
  std::ifstream in(engine::DefaultAssetRoot() / "settings/christmas-test.json");
  const std::string christmas((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  ASSERT_FALSE(christmas.empty());
  const std::set<int> snowy = {2, 5};
  // The default pass runs first, while nothing has applied the Christmas document yet.
  for (const bool on : {false, true}) {
    for (int k = 0; k < kLevels; ++k) {
      SCOPED_TRACE(std::string(on ? "christmas" : "default") + ", list position " +
                   std::to_string(k));
      SceneWithLevels* scene = nullptr;
      ASSERT_NO_FATAL_FAILURE(scene = Load(k));
      ASSERT_NE(scene, nullptr);
      if (on) {
        // Applied after the scene is loaded and before the controller is added, because a
        // controller reads the theme once and ignores later documents.
        ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(christmas));
        const auto& features = Gameplay().christmasFeatures;
        EXPECT_TRUE(features.christmasOnOff && features.enviromentOnOff && features.xmasCarOnOff);
        EXPECT_TRUE(snowy.count(Gameplay().levelSubsequence.at(0).levelName));
      } else {
        const auto& features = Gameplay().christmasFeatures;
        EXPECT_FALSE(features.christmasOnOff || features.enviromentOnOff || features.xmasCarOnOff);
      }
      // The controller has to exist before the templates are copied, since activators look for the
      // theme when they are created and would find none.
      Make("Theme").AddComponent<GameThemeController>();
      engine::GameObject& holder = Make("Levels");
      for (engine::GameObject* root : {scene->levelPrefab.Get(), scene->shortLevelPrefab.Get()}) {
        engine::GameObject* copy = engine::Instantiate(*root, &holder.transform());
        ASSERT_NE(copy, nullptr);
        auto* level = copy->GetComponent<BaseLevel>();
        // Being snowy belongs to the level and not to the theme, so the same answer is expected
        // with either document.
        EXPECT_EQ(level->Snowy(), snowy.count(k) == 1);
        const auto gifts = copy->GetComponentsInChildren<ChristmasGift>(true);
        auto* crusherLevel = dynamic_cast<YardstickLevel*>(level);
        if (!snowy.count(k)) {
          // The search covers inactive objects too, so a gift that is merely hidden on one of
          // these levels also fails.
          EXPECT_TRUE(gifts.empty());
          ctx.DestroyImmediate(*copy);
          continue;
        }
        ASSERT_NE(crusherLevel, nullptr);
        // The three gifts are part of both templates of a snowy level and are there with the
        // default document as well; the theme only decides whether they are active.
        ASSERT_EQ(gifts.size(), 3u);
        const engine::Transform* press = nullptr;
        for (engine::Transform* t :
             crusherLevel->_yardstick->gameObject().GetComponentsInChildren<engine::Transform>(
                 true)) {
          if (t->gameObject().name() == "Ram") press = t;
        }
        ASSERT_NE(press, nullptr);
        // A gift bursts only on contact with an object of this tag, so without it the press would
        // pass through the gifts with no effect.
        EXPECT_TRUE(press->gameObject().CompareTag("Press"));
        for (const ChristmasGift* gift : gifts) {
          EXPECT_EQ(gift->gameObject().activeInHierarchy(), on);
          if (on) {
            EXPECT_FALSE(gift->IsDeactivated());
          }
          engine::Vector3 offset = gift->transform().position() - press->position();
          // Dropping the height leaves the distance on the ground. An offset of (1, -4, 2) counts
          // as about 2.24 m and passes, however far the press hangs above the gift.
          offset.y = 0.0f;
          EXPECT_LT(engine::math::Magnitude(offset), 2.5f) << gift->name();
        }
        // Starts as false, so the Christmas pass needs an active object of this name, while the
        // default pass accepts an inactive one or none. With several, the last one found decides.
        bool snow = false;
        for (engine::Transform* t : copy->GetComponentsInChildren<engine::Transform>(true)) {
          if (t->gameObject().name() == "Snow") snow = t->gameObject().activeInHierarchy();
        }
        EXPECT_EQ(snow, on);
        ctx.DestroyImmediate(*copy);
      }
    }
  }
}

}  // namespace
}  // namespace towline
