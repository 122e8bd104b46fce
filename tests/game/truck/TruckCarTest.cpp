// The truck taking parked cars: the ring moving to a second car, a full
// stack, the unlimited-capacity video beside a car and after leaving it, a
// forbidden car refilled at the standstill and its price figures, the level
// money's floor, and taps that send the truck to a car.
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

class TruckCarTest : public testing::TruckTestBase {
 protected:
  // A full fill at the default rate of one ring a second, and a step more.
  void Fill() { RunSteps(52); }
  bool ButtonShown(const std::string& name) {
    return cars.at(name)->_carIcon->_rvUnlitmitedButton->activeSelf();
  }
  std::string CounterText() const { return coreCounter->_tmpMoneyCount->text; }
  std::string LastName() const { return truck->LastEnteredCar()->name(); }
  void Video(const std::string& name) {
    cars.at(name)->ShowRvForUnlimitedCapacity();
    host.RunUntil([&] { return !ads->RewardInProcess("reward_unlimited_capacity"); }, 30);
  }
};

TEST_F(TruckCarTest, ASecondCarMetMidFillTakesTheRingAndTheFirstStaysParked) {
  MakeTruck();
  CollectableCar& a = Car("a", 100);
  CollectableCar& b = Car("b", 50);
  Meet(a);
  RunSteps(25);
  Meet(b, right);
  EXPECT_EQ(truck->LastEnteredCar(), &b);
  EXPECT_EQ(truck->EnteredCount(), 1u);
  RunSteps(30);  // past the end of a's fill
  EXPECT_TRUE(stack->CollectedCars().empty());
  RunSteps(22);
  EXPECT_EQ(Names(stack->CollectedCars()), Strings{"b"});
  EXPECT_EQ(truck->MoneyCount(), 50);
  EXPECT_EQ(truck->CarsTaken(), 1);
  EXPECT_EQ(Sounded(), (Strings{"hooking", "hooking", "hooked"}));
}

TEST_F(TruckCarTest, AFullStackTakesNothingYetTheHookSoundsAndTheVideoIsOffered) {
  MakeTruck(false, 1);
  Meet(Car("a", 100));
  Fill();
  Leave(*cars.at("a"));
  ctx.Get<engine::Haptics>().ClearTaps();
  CollectableCar& c = Car("c", 40);
  Meet(c);
  EXPECT_TRUE(ButtonShown("c"));
  RunSteps(2);
  EXPECT_EQ(Names(stack->CollectedCars()), Strings{"a"});
  EXPECT_EQ(truck->MoneyCount(), 100);
  EXPECT_EQ(Sounded(), (Strings{"hooking", "hooked"}));
  EXPECT_EQ(CounterText(), kFull);
  Leave(c);
  EXPECT_FALSE(ButtonShown("c"));
}

struct VideoCase {
  const char* name;
  bool beside;  // the truck still stands beside the car when the video ends
  Strings towed;
  int money;
};

class TruckVideoTest : public TruckCarTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(TruckVideoTest, TheVideoLiftsTheLimitAndHooksOnlyTheCarBesideTheTruck) {
  MakeTruck(false, 1);
  Meet(Car("a", 100));
  Fill();
  Leave(*cars.at("a"));
  CollectableCar& c = Car("c", 40);
  Meet(c);
  RunSteps(2);
  if (!GetParam().beside) Leave(c);
  Video("c");
  EXPECT_TRUE(stack->Unlimited);
  EXPECT_EQ(CounterText(), "");  // redrawn as unlimited
  Fill();
  EXPECT_EQ(Names(stack->CollectedCars()), GetParam().towed);
  EXPECT_EQ(truck->MoneyCount(), GetParam().money);
  truck->OnLoadLevel(true);
  EXPECT_FALSE(stack->Unlimited);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruckVideoTest,
                         ::testing::Values(VideoCase{"Beside", true, {"a", "c"}, 140},
                                           VideoCase{"AfterLeaving", false, {"a"}, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TruckCarTest, AForbiddenCarsRingEmptiesOnDrivingOffAndRefillsAtTheStandstill) {
  MakeTruck();
  for (const char* name : {"a", "b"}) {
    Meet(Car(name, std::string(name) == "a" ? 100 : 15));
    Fill();
    Leave(*cars.at(name));
  }
  ASSERT_EQ(truck->MoneyCount(), 115);
  CollectableCar& x = Car("x", 50, true);
  Meet(x);
  RunSteps(25);
  touch->FingerDown();
  RunSteps(2);
  EXPECT_FALSE(ring->IsFill());
  EXPECT_EQ(truck->LastEnteredCar(), &x);  // still beside it
  touch->FingerUp();
  RunSteps(40);  // the refill has not had its second
  EXPECT_EQ(Names(stack->CollectedCars()), (Strings{"a", "b"}));
  RunSteps(15);
  EXPECT_EQ(Names(stack->CollectedCars()), (Strings{"a", "b", "x"}));
  EXPECT_EQ(Prices({"a", "b", "x"}), (std::vector<int>{90, 13, 0}));
  EXPECT_EQ(truck->MoneyCount(), 103);
  EXPECT_EQ(Sounded().back(), "forbidden hooked");
}

struct LevelMoneyCase {
  int first;
  int second;
  int total;
  std::vector<std::int64_t> deltas;  // as reported
};

class TruckLevelMoneyTest : public TruckCarTest,
                            public ::testing::WithParamInterface<LevelMoneyCase> {};

TEST_P(TruckLevelMoneyTest, TheLevelMoneyNeverDropsBelowZeroAndShowsWhatItTook) {
  MakeTruck();
  RunEventLog run(ctx);
  truck->AddLocalMoneyCount(GetParam().first);
  truck->AddLocalMoneyCount(GetParam().second);
  Frames(2);
  EXPECT_EQ(truck->MoneyCount(), GetParam().total);
  std::vector<std::int64_t> deltas;
  for (const auto& e : run.Named("level_money")) deltas.push_back(e.Int("delta"));
  EXPECT_EQ(deltas, GetParam().deltas);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruckLevelMoneyTest,
                         ::testing::Values(LevelMoneyCase{50, -80, 0, {50, -50}},
                                           LevelMoneyCase{50, -30, 20, {50, -30}},
                                           LevelMoneyCase{0, 10, 10, {10}}));

struct TapCase {
  const char* name;
  bool met;            // a collect volume met the car before the tap
  bool allowAutoMove;  // the truck's own setting
  bool drives;
  bool target;
};

class TruckTapTest : public TruckCarTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TruckTapTest, ATapSendsTheTruckOnlyToACarNotMetAndOnlyWhenItMayDriveItself) {
  allowAutoMove = GetParam().allowAutoMove;
  MakeTruck();
  CollectableCar& c = Car("c", 40);
  if (GetParam().met) {
    Meet(c);
    Leave(c);
  }
  truck->AutoMoveToCar(c);
  Frames(30);
  EXPECT_EQ(truck->IsMove(), GetParam().drives);
  EXPECT_EQ(truck->Drive().IsAutoMove(), GetParam().drives);
  EXPECT_EQ(truck->CurrentAutoMoveTarget() == &c, GetParam().target);
  if (!GetParam().drives) return;
  Meet(c, right);  // the target met: the truck brakes beside it
  EXPECT_FALSE(truck->IsMove());
  EXPECT_FALSE(truck->Drive().IsAutoMove());
  Frames(10);
  Fill();
  EXPECT_EQ(Names(stack->CollectedCars()), Strings{"c"});
}

INSTANTIATE_TEST_SUITE_P(Cases, TruckTapTest,
                         ::testing::Values(TapCase{"NotMet", false, true, true, true},
                                           TapCase{"Met", true, true, false, false},
                                           TapCase{"NotAllowed", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A VIP car's video ending while the stack holds more cars than its
// capacity raises the capacity by one, with the counter.
TEST_F(TruckCarTest, AVipCarBeyondTheCapacityRaisesItByOne) {
  MakeTruck(false, 1);
  Meet(Car("a", 100));
  Fill();
  std::vector<int> capacities;
  for (const char* name : {"V1", "V2"}) {
    Leave(*cars.at(LastName()));
    Meet(Car(name, 300));
    Fill();
    host.RunUntil([&] { return !ads->RewardInProcess(CarsStack::kVipAd); }, 30);
    capacities.push_back(stack->MaxCapacity());
  }
  EXPECT_EQ(Names(stack->CollectedCars()).size(), 3u);
  EXPECT_EQ(capacities, (std::vector<int>{1, 2}));
  EXPECT_EQ(CounterText(), kFull);
}

TEST_F(TruckCarTest, ACarFreedWithItsLevelLeavesNoEntryNorTarget) {
  MakeTruck();
  CollectableCar& a = Car("a", 100);
  CollectableCar& b = Car("b", 50);
  Meet(a);
  truck->AutoMoveToCar(b);
  ctx.DestroyImmediate(a.gameObject());
  ctx.DestroyImmediate(b.gameObject());
  truck->Init(road, MechanicType::Core, &level->transform(), 5, true);
  EXPECT_EQ(truck->LastEnteredCar(), nullptr);
  EXPECT_EQ(truck->CurrentAutoMoveTarget(), nullptr);
  touch->FingerDown();
  touch->FingerUp();
  Settle();  // the standstill finds no car to enter again
  EXPECT_EQ(truck->CurrentLevelNumber(), 5);
}

}  // namespace
}  // namespace towline
