// The truck entering the crusher: by the time the crusher starts, the truck
// reads as finished, has counted its cars, and neither the drive nor the
// follower moves it any more; the crusher gets a copy of the stack, farthest
// car first, and the truck's height; then the truck rides the crusher's path.
#include <string>
#include <vector>

#include "engine/tween/PathTween.h"
#include "engine/ui/Button.h"
#include "game/interface/RewardPanel.h"
#include "game/levels/LevelsComponents.h"
#include "game/levels/LocalWaypointPath.h"
#include "game/levels/Yardstick.h"
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

class TruckCrusherTest : public testing::TruckTestBase {
 protected:
  static constexpr float kPathEndZ = 60.0f;

  TruckCrusherTest() { RegisterLevelsComponents(ctx); }

  // A crusher 40 m along the road whose truck path ends 20 m beyond it.
  Yardstick& MakeCrusher() {
    Built([&] {
      engine::GameObject& object = Make("crusher");
      object.SetTag("Yardstick");
      object.transform().SetPosition({0.0f, 0.0f, 40.0f});
      object.AddComponent<engine::BoxCollider>().isTrigger = true;
      crusher = &object.AddComponent<Yardstick>();
      engine::GameObject& pathObject = Make("player path", &object.transform());
      auto& path = pathObject.AddComponent<engine::TweenPath>();
      path.waypoints = {{0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, kPathEndZ}};
      path.duration = 0.5f;
      crusher->_playerPath = pathObject.AddComponent<LocalWaypointPath>();
    });
    crusher->OnStart.Add([this] {
      seenAtStart.push_back("position " + std::to_string(truck->PathPosition()));
      seenAtStart.push_back("taken " + std::to_string(truck->CarsTaken()));
      seenAtStart.push_back(std::string("allowed ") +
                            (truck->_moveModule.IsAllowMove() ? "yes" : "no"));
      seenAtStart.push_back(std::string("follower ") +
                            (truck->_moveModule._splineController->enabled() ? "on" : "off"));
    });
    return *crusher;
  }

  void Enter() { side->OnTriggerEnter(*crusher->gameObject().GetComponent<engine::BoxCollider>()); }

  Yardstick* crusher = nullptr;
  Strings seenAtStart;
};

TEST_F(TruckCrusherTest, TheEntryHandsTheStackOverAndTheTruckRidesTheCrushersPath) {
  MakeTruck();
  for (const char* name : {"a", "b", "c"}) {
    Car(name, 100);
    Hook(name);
  }
  RunSteps(5);
  const CarsStack::CarList towed = stack->CollectedCars();
  ASSERT_EQ(towed.size(), 3u);
  Yardstick& yardstick = MakeCrusher();
  truck->transform().SetPosition({0.0f, 0.5f, 38.0f});
  Enter();

  EXPECT_EQ(seenAtStart, (Strings{"position 1.000000", "taken 3", "allowed no", "follower off"}));
  EXPECT_EQ(Names(yardstick.AllCars()), Names(towed));

  Frames(40);
  EXPECT_EQ(Names(stack->CollectedCars()), Names(towed)) << "the stack keeps its own list";
  EXPECT_NEAR(truck->transform().position().z, 40.0f + kPathEndZ, 1e-3f);
  EXPECT_EQ(truck->PathPosition(), 1.0f);

  // The next level's reset clears the finish.
  truck->Init(road, MechanicType::Core, &level->transform(), 2, true);
  EXPECT_LT(truck->PathPosition(), 1.0f);
}

TEST_F(TruckCrusherTest, TheCrusherIsEnteredOncePerLevelAndAnEmptyArrivalLoses) {
  MakeTruck();
  Yardstick& yardstick = MakeCrusher();
  Strings ends;
  yardstick.OnComplete.Add([&](bool win) { ends.push_back(win ? "won" : "lost"); });
  Enter();
  Enter();
  EXPECT_EQ(ends, Strings{"lost"});
  EXPECT_EQ(seenAtStart, (Strings{"position 1.000000", "taken 0", "allowed no", "follower off"}));
}

// The golden crusher's raise reaches the truck's level money through the
// towed cars' price changes; a forbidden car stays at 0.
TEST_F(TruckCrusherTest, TheGoldenCrusherRaisesTheTowedPricesAndTheLevelMoney) {
  MakeTruck();
  Car("forbidden", 100, true);
  Car("car", 100);
  for (const char* name : {"forbidden", "car"}) {
    truck->AddToStack(*cars.at(name), true);
    Frames(40);
  }
  ASSERT_EQ(truck->MoneyCount(), 100);
  Yardstick& yardstick = MakeCrusher();
  engine::GameObject& object = Make("golden crusher");
  auto& panel = object.AddComponent<GoldenCrusherScreen>();
  panel._rewardAdLocationName = "reward_golden_crusher";
  panel.ApplyButton = Make("apply", &object.transform()).AddComponent<engine::Button>();
  panel.DenyButton = Make("deny", &object.transform()).AddComponent<engine::Button>();
  Frames(1);
  object.SetActive(false);
  yardstick.goldenCrusherScreen = &panel;
  yardstick.useGoldenCrusher = true;
  Enter();
  ASSERT_TRUE(object.activeSelf());
  panel.ApplyButton->Press();
  Frames(4);
  EXPECT_EQ(Prices({"forbidden", "car"}), (std::vector<int>{0, 200}));
  EXPECT_EQ(truck->MoneyCount(), 200);
}

}  // namespace
}  // namespace towline
