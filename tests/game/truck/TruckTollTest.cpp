// The truck at toll barriers and piles of cash: the toll off the towed cars
// from the tail, a crash while the pass ring fills (the ring starts again
// after the fly-back, in the volume or thrown out of it, and the toll is
// taken once), a crash after paying, another barrier's exit or switch-off,
// the toll dialogue holding the truck until a way through is taken, and the
// pile's offer holding it until it is decided.
#include <nlohmann/json.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/services/Ads.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Button.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/levels/BarrierPassTrigger.h"
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

class TruckTollTest : public testing::TruckTestBase {
 protected:
  // The truck with its pass ring (a full ring takes a second), standing at
  // 0 and towing `prices`, tail first.
  void MakeTollTruck(const std::vector<int>& prices) {
    MakeTruck();
    engine::GameObject& ringObject = Make("pass ring", &truck->transform());
    engine::GameObject& visual = Make("pass ring visual", &ringObject.transform());
    passRing = &ringObject.AddComponent<PassBarrierProgress>();
    passRing->BarrierPassProgress.image = visual.AddComponent<engine::Image>();
    passRing->Visual = visual;
    passRing->FillSpeed = 1.0f;
    truck->BarrierProgress = passRing;
    truck->Drive()._splineController->SetAbsolutePosition(40.0f);  // the cars off the truck
    for (std::size_t i = 0; i < prices.size(); ++i) {
      const std::string name = "car " + std::to_string(i);
      Car(name, prices[i]);
      truck->AddToStack(*cars.at(name), true);
      Frames(40);
    }
    At(0.0f);
  }

  // A barrier's pass volume `length` metres long centred at `z`, toll 50.
  BarrierPassTrigger& Barrier(const std::string& name, float z, float length) {
    engine::GameObject& object = Make(name);
    object.SetTag(BarrierPassTrigger::kTag);
    object.transform().SetPosition({0.0f, 0.0f, z});
    auto& volume = object.AddComponent<engine::BoxCollider>();
    volume.isTrigger = true;
    volume.size = {7.0f, 4.0f, length};
    object.AddComponent<engine::RigidBody>().isKinematic = true;
    auto& trigger = object.AddComponent<BarrierPassTrigger>();
    trigger._passPrice = 50;
    return trigger;
  }

  // Puts the truck at `z` and lets the volumes see it.
  void At(float z) {
    truck->Drive()._splineController->SetAbsolutePosition(z);
    RunSteps(2);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  void Crash() { truck->OnCrush(Make("traffic").AddComponent<Obstacle>()); }
  std::vector<int> Towed() {
    std::vector<int> prices;
    for (const auto& car : stack->CollectedCars()) prices.push_back(car->Price());
    return prices;
  }

  PassBarrierProgress* passRing = nullptr;
};

TEST_F(TruckTollTest, TheTollComesOffTheTailFirstAndTheTruckDrivesOn) {
  MakeTollTruck({30, 40});
  ASSERT_EQ(truck->MoneyCount(), 70);
  BarrierPassTrigger& barrier = Barrier("toll", 60.0f, 20.0f);
  touch->FingerDown();
  At(60.0f);
  truck->ForceStop();  // stands in the volume with the finger held
  EXPECT_TRUE(truck->IsEnterBarrierPass());
  EXPECT_EQ(truck->EnteredBarrier(), &barrier);
  Seconds(1.2);
  EXPECT_EQ(Towed(), (std::vector<int>{0, 20}));
  EXPECT_EQ(truck->MoneyCount(), 20);
  EXPECT_TRUE(truck->Drive().IsAllowMove());
  EXPECT_TRUE(truck->IsMove()) << "the held finger drives on";
  At(100.0f);
  EXPECT_FALSE(truck->IsEnterBarrierPass());
  EXPECT_EQ(truck->EnteredBarrier(), nullptr);
  At(60.0f);  // back through the opened barrier: its ring fills, nothing is charged
  Seconds(1.2);
  EXPECT_EQ(truck->MoneyCount(), 20);
}

struct FlyBackCase {
  const char* name;
  float length;  // of the volume around 60: the 20 m fly-back ends at 40
};

class TruckTollFlyBackTest : public TruckTollTest,
                             public ::testing::WithParamInterface<FlyBackCase> {};

TEST_P(TruckTollFlyBackTest, ACrashMidRingPaysOnceAfterTheFlyBack) {
  MakeTollTruck({100});
  Barrier("toll", 60.0f, GetParam().length);
  At(60.0f);
  Seconds(0.5);
  Crash();
  EXPECT_FALSE(truck->IsEnterBarrierPass());
  RunSteps(1);
  EXPECT_FLOAT_EQ(passRing->Fill(), 0.0f) << "the ring empties at once";
  EXPECT_NE(truck->EnteredBarrier(), nullptr);
  Seconds(0.6);  // the fly-back ends: the ring fills again from empty
  EXPECT_FALSE(truck->Drive().IsFlyAway());
  EXPECT_TRUE(truck->IsEnterBarrierPass());
  EXPECT_LT(passRing->Fill(), 0.2f);
  EXPECT_EQ(truck->MoneyCount(), 100);
  Seconds(1.2);
  EXPECT_EQ(truck->MoneyCount(), 50);
  At(60.0f);
  At(100.0f);
  Seconds(1.2);
  EXPECT_EQ(truck->MoneyCount(), 50);
  EXPECT_FALSE(truck->IsEnterBarrierPass());
}

INSTANTIATE_TEST_SUITE_P(Volumes, TruckTollFlyBackTest,
                         ::testing::Values(FlyBackCase{"InTheVolume", 50.0f},
                                           FlyBackCase{"ThrownOut", 10.0f}),
                         [](const ::testing::TestParamInfo<FlyBackCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TruckTollTest, ACrashAfterPayingChargesNothingAndTheTruckMayDriveOn) {
  MakeTollTruck({100});
  Barrier("toll", 60.0f, 50.0f);
  At(60.0f);
  Seconds(1.2);
  ASSERT_EQ(truck->MoneyCount(), 50);
  Crash();
  Seconds(2.0);
  EXPECT_EQ(truck->MoneyCount(), 50);
  EXPECT_TRUE(truck->Drive().IsAllowMove());
}

class TruckTollOtherBarrierTest : public TruckTollTest,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(TruckTollOtherBarrierTest, AnotherBarriersExitOrSwitchOffLeavesThePassBeingPaid) {
  const bool switchedOff = GetParam();
  MakeTollTruck({100});
  BarrierPassTrigger& first = Barrier("first", 30.0f, 10.0f);
  BarrierPassTrigger& paid = Barrier("paid", 60.0f, 10.0f);
  At(30.0f);
  At(45.0f);  // left before its ring was full: its switch-off handler stays
  At(60.0f);
  ASSERT_EQ(truck->EnteredBarrier(), &paid);
  if (switchedOff) {
    first.gameObject().SetActive(false);
  } else {
    front->OnTriggerExit(*first.GetComponent<engine::Collider>());
  }
  EXPECT_TRUE(truck->IsEnterBarrierPass());
  EXPECT_EQ(truck->EnteredBarrier(), &paid);
  Seconds(1.2);
  EXPECT_EQ(truck->MoneyCount(), 50);
}

INSTANTIATE_TEST_SUITE_P(Ways, TruckTollOtherBarrierTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SwitchedOff" : "Exit");
                         });

class TruckTollDialogueTest : public TruckTollTest, public ::testing::WithParamInterface<bool> {};

// With the dialogue switched on the full ring halts the truck while the
// dialogue shows; paying releases it and takes the toll, the free pass
// releases it and pays its reward into the wallet at the first coin.
TEST_P(TruckTollDialogueTest, TheDialogueHoldsTheTruckUntilAWayThroughIsTaken) {
  const bool pay = GetParam();
  ASSERT_TRUE(InstallGameSettings(ctx));
  nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
  doc["gameplaySettings"]["gatePopUp"] = true;
  ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  MakeTollTruck({30, 40});
  engine::GameObject& panel = Make("dialogue");
  panel.SetActive(false);
  auto& dialogue = panel.AddComponent<BarrierTriggerDialogue>();
  BarrierPassTrigger& barrier = Barrier("toll", 60.0f, 40.0f);
  barrier._freePassReward = 100;
  barrier._dialoguePanel = &dialogue;
  std::vector<std::pair<int, float>> shown;
  truck->OnAddGlobalMoney.Add([&shown](int total, float d) { shown.emplace_back(total, d); });
  const int wallet = truck->GlobalMoneyCount();
  touch->FingerDown();
  Frames(70);  // driving at full speed
  At(45.0f);
  Seconds(1.1);
  ASSERT_TRUE(panel.activeSelf());
  EXPECT_FALSE(truck->IsMove()) << "halted while the dialogue shows";
  EXPECT_FALSE(truck->Drive().IsAllowMove());
  touch->FingerUp();
  if (pay) {
    dialogue.PaidPass();
  } else {
    dialogue.FreePass();
  }
  Frames(4);
  EXPECT_TRUE(truck->Drive().IsAllowMove());
  EXPECT_EQ(truck->MoneyCount(), pay ? 20 : 70);
  EXPECT_EQ(truck->GlobalMoneyCount(), wallet + (pay ? 0 : 100));
  using Shown = std::vector<std::pair<int, float>>;
  EXPECT_EQ(shown, (pay ? Shown{} : Shown{{wallet + 100, 0.0f}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, TruckTollDialogueTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Paid" : "Free");
                         });

class TruckPileTest : public TruckTollTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TruckPileTest, ThePilesOfferHoldsTheTruckUntilItIsDecided) {
  const bool accept = GetParam();
  MakeTollTruck({});
  engine::GameObject& panelObject = Make("panel");
  auto& panel = panelObject.AddComponent<RewardPanel>();
  panel.RewardSize = 200;
  panel._rewardAdLocationName = "reward_pile_of_cash";
  panel.ApplyButton = Make("apply", &panelObject.transform()).AddComponent<engine::Button>();
  panel.DenyButton = Make("deny", &panelObject.transform()).AddComponent<engine::Button>();
  auto& pile = Make("pile").AddComponent<PileOfCashTrigger>();
  pile._rewardPanel = &panel;
  Frames(1);
  panelObject.SetActive(false);
  std::vector<std::pair<int, float>> shown;
  truck->OnAddGlobalMoney.Add([&shown](int total, float d) { shown.emplace_back(total, d); });
  const int wallet = truck->GlobalMoneyCount();
  touch->FingerDown();
  Frames(10);
  truck->EnterPileOfCash(&pile);
  EXPECT_FALSE(truck->IsMove());
  EXPECT_FALSE(truck->Drive().IsAllowMove());
  (accept ? panel.ApplyButton : panel.DenyButton)->Press();
  Frames(4);
  EXPECT_TRUE(truck->Drive().IsAllowMove());
  EXPECT_EQ(truck->GlobalMoneyCount(), wallet + (accept ? 200 : 0));
  using Shown = std::vector<std::pair<int, float>>;
  EXPECT_EQ(shown, (accept ? Shown{{wallet + 200, 0.0f}} : Shown{}));
}

INSTANTIATE_TEST_SUITE_P(Answers, TruckPileTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Accepted" : "Refused");
                         });

}  // namespace
}  // namespace towline
