// The shipped level scenes against the default settings document: each
// list position's scene hands over templates of the kind its place in the
// list asks for, whose cars are the ones the document prices, whose road
// ends at the crusher, and which spawn without a fault.
#include <cstdio>

#include "engine/data/Prefab.h"
#include "engine/data/SceneManager.h"
#include "game/foundation/GameSettings.h"
#include "game/levels/BaseLevel.h"
#include "game/levels/LevelScenesModule.h"
#include "game/levels/TutorialCar.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

constexpr int kLevels = 10;
constexpr int kFirstLevelIndex = 2;  // in the build list

class ShippedLevelsTest : public testing::SceneTest {
 protected:
  const GameplaySettings& Gameplay() { return ProjectGameSettings::Current(ctx)->gameplaySettings; }

  // The level scene of list position k, loaded; its scene component.
  SceneWithLevels* Load(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "level_%02d", k);
    LoadScene(name);
    EXPECT_EQ(ctx.Get<engine::SceneManager>().SceneIndexOf(name), kFirstLevelIndex + k);
    const auto found = ctx.FindObjectsOfType<SceneWithLevels>(true);
    return found.size() == 1 ? found[0] : nullptr;
  }

  static MechanicType Expected(int k, bool alternative) {
    if (k == 0) return MechanicType::Tutorial;
    if (alternative && k == 4) return MechanicType::Bonus;
    return alternative && k == 9 ? MechanicType::MoneyShower : MechanicType::Core;
  }
};

TEST_F(ShippedLevelsTest, TheSequencePlaysEachLevelSceneInListOrder) {
  ASSERT_NO_FATAL_FAILURE(LoadScene("level_00"));
  const auto& sequence = Gameplay().levelSubsequence;
  ASSERT_EQ(sequence.size(), static_cast<std::size_t>(kLevels));
  const LevelSequence view(sequence);
  EXPECT_EQ(NearestBonusLevelIndex(view, 1), 4);
  EXPECT_EQ(NearestBonusLevelIndex(view, 5), 9);
  for (int k = 0; k < kLevels; ++k) EXPECT_EQ(sequence[k].levelName, k);
}

TEST_F(ShippedLevelsTest, EachTemplateIsPricedByTheDocumentAndEndsAtItsCrusher) {
  float lastLength = 0.0f;
  for (int k = 0; k < kLevels; ++k) {
    SCOPED_TRACE("list position " + std::to_string(k));
    SceneWithLevels* scene = nullptr;
    ASSERT_NO_FATAL_FAILURE(scene = Load(k));
    ASSERT_NE(scene, nullptr);
    const auto& cars = Gameplay().levels.at(k).cars;
    float mainLength = 0.0f;
    for (bool alternative : {false, true}) {
      SCOPED_TRACE(alternative ? "alternative" : "main");
      engine::GameObject* root =
          alternative ? scene->shortLevelPrefab.Get() : scene->levelPrefab.Get();
      ASSERT_NE(root, nullptr);
      auto* level = root->GetComponent<BaseLevel>();
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->Type(), Expected(k, alternative));
      EXPECT_EQ(level->IndexForGameSettings, k);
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
      ASSERT_EQ(tutorialCars.size(), k == 0 ? 1u : 0u);
      if (k == 0) {
        EXPECT_EQ(tutorialCars[0]->_carTrigger.Get(), level->AllCarsOnLevel[0]->_selfTrigger.Get());
      }
      engine::Spline* road = level->Spline();
      ASSERT_NE(road, nullptr);
      const float length = road->Length();
      if (!alternative) mainLength = length;
      if (alternative && k != 0) {
        EXPECT_LT(length, mainLength);
      }
      auto* crusherLevel = dynamic_cast<YardstickLevel*>(level);
      if (crusherLevel == nullptr) continue;
      const Yardstick* crusher = crusherLevel->_yardstick.Get();
      ASSERT_NE(crusher, nullptr);
      const float at =
          road->PercentToDistance(road->GetNearestPercent(crusher->transform().position()));
      EXPECT_NEAR(at, length - 32.0f, 1.0f);
    }
    // The core levels after the tutorial grow from about 250 to 450 m.
    if (k >= 1 && k <= 3) {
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
      Frames(2);
      ctx.DestroyImmediate(*copy);
    }
    for (const engine::LogEntry& e : ctx.log().Captured()) {
      EXPECT_NE(e.level, engine::LogLevel::Error) << e.message;
    }
  }
}

}  // namespace
}  // namespace towline
