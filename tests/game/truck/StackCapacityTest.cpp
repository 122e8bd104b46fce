// Capacity and joining: a full stack refuses ordinary cars, VIP cars join
// after their video whatever the count, the bonus modes and the unlimited
// flag lift the limit; the counter's texts and height.
#include "game/truck/CollectebleTruck.h"
#include "tests/game/truck/StackFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;
using MT = MechanicType;

// Exercises the capacity rule of a car stack and the counter that displays it. A test builds the
// stack with MakeStack, picks a mechanic mode, hooks cars through the fixture and then reads the
// list, the counter text and the playing clip. Shared fixture records, such as the added names and
// the ad backend's request history, show what happened on the way. MakeStack has to come first,
// because the stack and its counters are used straight after it.
class StackCapacityTest : public testing::StackTestBase {
 protected:
  void FillUp(int n) {
    for (int i = 0; i < n; ++i) {
      // The number comes from the count of registered cars, so a second call goes on where the
      // first stopped: FillUp(9) makes c0 to c8 and the next FillUp(1) makes c9, with no name
      // reused.
      const std::string name = "c" + std::to_string(cars.size());
      Car(name, 10);
      Hook(name);
    }
  }
  engine::Animation& CounterAnimation(StackCounter& counter) {
    return *counter._textAnimation.Get();
  }
};

TEST_F(StackCapacityTest, AFullStackRefusesAnOrdinaryCarAndFlashesItsCounter) {
  MakeStack(false);
  stack->SetMechanicType(MT::Core, true);
  FillUp(9);
  EXPECT_EQ(coreCounter->_tmpMoneyCount->text, "9/10");
  EXPECT_FALSE(stack->IsFull());
  FillUp(1);
  EXPECT_TRUE(stack->IsFull());
  EXPECT_EQ(coreCounter->_tmpMoneyCount->text, kFull);
  // The tenth car may have started the full clip itself. Stopping it and emptying both logs means
  // that whatever is found after the next attempt was caused by the refusal.
  CounterAnimation(*coreCounter).Stop();
  added.clear();
  events.clear();

  CollectableCar& extra = Car("extra", 10);
  Hook("extra");
  EXPECT_FALSE(Listed(extra));
  EXPECT_TRUE(added.empty()) << "no onAdd for a refused car";
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(CounterAnimation(*coreCounter).IsPlaying(StackCounter::kFullAnimation));
  EXPECT_FALSE(extra.Taken());

  Car("V", 70);
  Hook("V");
  EXPECT_TRUE(Listed(*cars["V"])) << "a VIP car ignores the limit";
  // Ten ordinary cars and V make 11. The stack's own entry, which CollectedList holds in tow mode,
  // is not part of this count.
  EXPECT_EQ(stack->CollectedCars().size(), 11u);
  EXPECT_EQ(cars["V"]->Price(), 70);
  EXPECT_EQ(added.back(), "V");
}

struct LimitCase {
  const char* name;
  MechanicType mode;
  bool unlimited;
  bool joins;
  bool bonusCounter;
  std::string text;  // after the attempt, count 3 of 2
};

class StackLimitTest : public StackCapacityTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(StackLimitTest, TheBonusModesAndTheUnlimitedFlagLiftTheLimit) {
  const LimitCase& c = GetParam();
  MakeStack(false, 2);
  stack->SetMechanicType(c.mode, true);
  stack->SetUnlimited(c.unlimited);
  FillUp(2);
  // With 2 of 2 hooked the plain limit is reached, so IsFull must be the opposite of joins. In
  // Bonus it is false here, although the counter reads FULL once the third car makes 3 of 2: the
  // text follows the numbers, while IsFull also depends on the mode and the unlimited flag.
  EXPECT_EQ(stack->IsFull(), !c.joins);
  CollectableCar& third = Car("third", 10);
  Hook("third");
  EXPECT_EQ(Listed(third), c.joins);
  EXPECT_EQ(stack->CurrentCounter(), c.bonusCounter ? bonusCounter : coreCounter);
  EXPECT_EQ(stack->CurrentCounter()->_tmpMoneyCount->text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StackLimitTest,
    ::testing::Values(LimitCase{"Core", MT::Core, false, false, false, "FULL"},
                      LimitCase{"Tutorial", MT::Tutorial, false, false, false, "FULL"},
                      LimitCase{"Bonus", MT::Bonus, false, true, true, "FULL"},
                      LimitCase{"MoneyShower", MT::MoneyShower, false, true, true, "FULL"},
                      LimitCase{"CoreUnlimited", MT::Core, true, true, false, ""}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// What happens to the car or to the stack's contents while the video is still pending.
enum class Before { Nothing, DestroyCar, DestroyCars };

struct VipCase {
  const char* name;
  engine::AdOutcome outcome;
  Before before;
  Strings log;
};

class StackVipTest : public StackCapacityTest, public ::testing::WithParamInterface<VipCase> {};

TEST_P(StackVipTest, AVipCarJoinsOnlyAfterItsVideoFinishes) {
  const VipCase& c = GetParam();
  MakeStack(true);
  Strings log;
  stack->OnAddRvCarEvent.AddListener([&] { log.push_back("rv event"); });
  stack->OnAddRvCar.Add([&] { log.push_back("rv"); });
  stack->OnAddCar.Add([&](CollectableCar& car, int n) {
    log.push_back("add " + car.name() + ":" + std::to_string(n));
  });
  Car("o1", 10);
  Hook("o1");
  // o1 went in first so that the count reported for V is 2; its own add entry is dropped here to
  // keep it out of the comparison.
  log.clear();
  CollectableCar& vip = Car("V", 100);
  backend().Script(CarsStack::kVipAd, c.outcome);
  // AddCar returns before the video has ended, which is why "asked" leads the expected logs. After
  // a finished video the caller's callback comes last, behind both rv notifications and OnAddCar.
  stack->AddCar(vip, false, [&] { log.push_back("onAdd"); });
  log.push_back("asked");
  stack->AddCar(vip, false, [&] { log.push_back("second onAdd"); });  // awaiting: nothing
  if (c.before == Before::DestroyCar) ctx.Destroy(vip.gameObject());
  if (c.before == Before::DestroyCars) stack->DestroyCars(false);
  // The outcome arrives within these frames. If the car or the stack's contents went away
  // meanwhile, even a finished video must add nothing and call nobody back, so the log stays at
  // "asked".
  Frames(10);
  EXPECT_EQ(log, c.log);
  ASSERT_EQ(backend().History().size(), 1u) << "one request";
  EXPECT_EQ(backend().History()[0].placement, "reward_vip_pickup");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, StackVipTest,
    ::testing::Values(
        VipCase{"Finished",
                engine::AdOutcome::Finished,
                Before::Nothing,
                {"asked", "rv event", "rv", "add V:2", "onAdd"}},
        VipCase{"Skipped", engine::AdOutcome::Skipped, Before::Nothing, {"asked"}},
        VipCase{"Failed", engine::AdOutcome::Failed, Before::Nothing, {"asked"}},
        VipCase{"CarDestroyedFirst", engine::AdOutcome::Finished, Before::DestroyCar, {"asked"}},
        VipCase{"StackClearedFirst", engine::AdOutcome::Finished, Before::DestroyCars, {"asked"}}),
    [](const ::testing::TestParamInfo<VipCase>& info) { return std::string(info.param.name); });

// A skipped video has to end the car's waiting state, or the second Hook would be dropped like a
// repeated request. The third Hook finds the car already listed and asks for nothing, hence two
// history entries for three hooks.
TEST_F(StackCapacityTest, AVipCarFailedOnceMayAskAgainAndAListedCarIsNotHookedTwice) {
  MakeStack(false);
  CollectableCar& vip = Car("V", 100);
  backend().Script(CarsStack::kVipAd, engine::AdOutcome::Skipped);
  Hook("V");
  EXPECT_FALSE(Listed(vip));
  backend().Script(CarsStack::kVipAd, engine::AdOutcome::Finished);
  Hook("V");
  EXPECT_TRUE(Listed(vip));
  Hook("V");
  Frames(10);
  EXPECT_EQ(Names(stack->CollectedList()), (Strings{"V", "S"}));
  EXPECT_EQ(added, (Strings{"V"}));
  EXPECT_EQ(backend().History().size(), 2u);
}

TEST_F(StackCapacityTest, TheMoneyBodyJoinsWithoutAVideo) {
  MakeStack(true, 0);
  PlayerBody* body = nullptr;
  Built([&] {
    engine::GameObject& object = Make("body");
    Follower(object, 20.0f);
    body = &object.AddComponent<PlayerBody>();
    body->Controller = object.GetComponent<engine::SplineFollower>();
    body->_isRv = true;
  });
  // The body has its _isRv flag set and the capacity is 0, yet it is taken at once: the callback
  // has run before the test advances a frame, and no request reaches the ad backend.
  stack->AddCar(*body, false, [this] { added.push_back("body"); });
  EXPECT_EQ(added, (Strings{"body"}));
  EXPECT_EQ(body->transform().parent(), holder);
  EXPECT_TRUE(backend().History().empty());
  EXPECT_FALSE(ads->RewardInProcess(CarsStack::kVipAd));
}

struct TextCase {
  int count;
  int max;
  bool unlimited;
  bool show;
  std::string text;
  const char* playing;  // nullptr: no clip
};

// The text is rewritten even when show is false; that flag decides whether a clip plays. Unlimited
// wins over full, so 10 of 10 gives an empty text with the flag and FULL without it. A count above
// the maximum, such as 12 of 10, also reads FULL.
TEST_F(StackCapacityTest, CounterTexts) {
  MakeStack(false);
  StackCounter& counter = *coreCounter;
  const std::vector<TextCase> cases = {
      {3, 10, false, true, "3/10", kPulse},
      {3, 10, false, false, "3/10", nullptr},
      {10, 10, false, true, "FULL", StackCounter::kFullAnimation},
      {12, 10, false, false, "FULL", nullptr},
      {3, 10, true, true, "", kPulse},
      {10, 10, true, false, "", nullptr},
  };
  for (const TextCase& c : cases) {
    CounterAnimation(counter).Stop();
    counter.SetMaxCount(c.max, c.unlimited, false);
    // Drops any clip SetMaxCount may have started, so the checks below see the effect of SetCount
    // alone.
    CounterAnimation(counter).Stop();
    counter.SetCount(c.count, c.unlimited, c.show);
    EXPECT_EQ(counter._tmpMoneyCount->text, c.text) << c.count << "/" << c.max;
    EXPECT_EQ(CounterAnimation(counter).isPlaying(), c.playing != nullptr) << c.count;
    if (c.playing != nullptr) {
      EXPECT_TRUE(CounterAnimation(counter).IsPlaying(c.playing)) << c.playing;
    }
  }
}

TEST_F(StackCapacityTest, SwitchingModeHidesTheOldTextsAndCapacityRedrawsTheCounter) {
  MakeStack(false);
  stack->SetMechanicType(MT::Core, false);
  EXPECT_TRUE(coreCounter->gameObject().activeSelf());
  stack->SetMechanicType(MT::Bonus, false);
  EXPECT_FALSE(coreCounter->textObjects[0]->activeSelf());
  EXPECT_FALSE(coreCounter->gameObject().activeSelf());
  EXPECT_TRUE(bonusCounter->gameObject().activeSelf());
  EXPECT_TRUE(stack->IsBonusMechanic());
  FillUp(2);
  // The new capacity is drawn at once, without another car joining: two cars of four give 2/4.
  stack->SetMaxCapacity(4, false);
  EXPECT_EQ(bonusCounter->_tmpMoneyCount->text, "2/4");
  // Modes combine as bit flags, and this combination selects neither counter, so code that draws
  // must cope with a null CurrentCounter.
  stack->SetMechanicType(MT::Core | MT::Bonus, false);
  EXPECT_EQ(stack->CurrentCounter(), nullptr);
  EXPECT_FALSE(stack->IsBonusMechanic()) << "only exactly Bonus or MoneyShower";
  stack->SetMaxCapacity(5, true);  // no counter: nothing to draw
  EXPECT_EQ(stack->MaxCapacity(), 5);
}

TEST_F(StackCapacityTest, TheCounterRisesToTheCarrierCarsLook) {
  MakeStack(true);
  coreCounter->heightAdd = 1.0f;
  coreCounter->heightMult = 2.0f;
  stack->SetMechanicType(MT::Core, false);
  testing::CarSetup setup;
  setup.price = 10;
  setup.groups = {Group(0, {Look("tall", 4.0f, 0.5f, 0.75f)})};
  CollectableCar& tall = MakeCar(setup, "tall");
  // Hook takes a name, so a car built directly with MakeCar is first entered in the map by hand.
  cars["tall"] = &tall;
  Hook("tall");
  host.RunSeconds(0.4);
  // The height is heightAdd plus heightMult times the look's last number: 1 + 2 * 0.75 = 2.5.
  EXPECT_FLOAT_EQ(coreCounter->transform().localPosition().y, 2.5f);
  // The newest ordinary car takes over the carrier, so the counter now follows a car without a
  // look: 1 + 2 * 0 = 1.
  Car("plain", 10);
  Hook("plain");
  host.RunSeconds(0.4);
  EXPECT_FLOAT_EQ(coreCounter->transform().localPosition().y, 1.0f) << "no look: height 0";
}

}  // namespace
}  // namespace towline
