// The crusher from the truck's arrival to its end: the start steps, the
// line-up at the start point, nearest car first into the press at rising
// speed, each crushed car paid in order, the counter, an empty arrival, the
// golden crusher's offer taken, declined and without its panel, and touches
// after the end.
#include "game/levels/Yardstick.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/Ads.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Button.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "tests/game/levels/CrusherFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

// Starts the crusher with StartYardstick and reads the outcome from log and trace. Time passes in
// Frames, host.RunSeconds and host.RunUntil, so an expectation placed before the first of these
// checks what StartYardstick does within the call itself.
class YardstickTest : public testing::CrusherFixture {
 protected:
  YardstickTest() { Init(); }

  float BodyZ(const engine::Ref<CollectableCar>& car) const {
    return car->_carBase()->position().z;
  }
  // Holds the finger until the crusher ends (at most `seconds`).
  void HoldUntilDone(double seconds = 20.0) {
    touch->FingerDown();
    // Checks log.empty() first because back() on an empty vector is undefined. The default 20
    // seconds become 1200 frames at 60 a second. A loss does not match "won", so it would use up
    // the whole limit, and the finger is still down on return.
    host.RunUntil([&] { return !log.empty() && log.back().starts_with("won"); },
                  static_cast<int>(seconds * 60));
  }

  // The offer panel, hidden and started, with a light that taking it shows.
  GoldenCrusherScreen& MakeOffer() {
    engine::GameObject& object = Make("golden crusher");
    // Kept inactive until its ad location and buttons are set, so the panel first becomes active
    // with all of them in place. After one frame it is hidden again, which lets a test see
    // StartYardstick open it.
    object.SetActive(false);
    auto& panel = object.AddComponent<GoldenCrusherScreen>();
    panel._rewardAdLocationName = "reward_golden_crusher";
    panel.ApplyButton = Make("apply", &object.transform()).AddComponent<engine::Button>();
    panel.DenyButton = Make("deny", &object.transform()).AddComponent<engine::Button>();
    object.SetActive(true);
    Frames(1);
    object.SetActive(false);
    golden = &Make("golden light");
    golden->SetActive(false);
    yardstick->goldenCrusherObjects.necessaryObjects = {golden};
    yardstick->goldenCrusherScreen = &panel;
    yardstick->useGoldenCrusher = true;
    return panel;
  }

  engine::GameObject* golden = nullptr;
};

TEST_F(YardstickTest, StartTakesTheCarsShowsTheScreenAndSetsTheCrusherUp) {
  yardstick->_speedMoveStackToStart = 0.001f;  // the line-up barely moves
  Yardstick::CarList cars = Cars({{100}, {250}});
  // The 0.25 given here comes back below as the height of the last car's body, while the first
  // car's body stays at 0.
  yardstick->StartYardstick(cars, 0.25f);
  EXPECT_EQ(log, Strings{"start"});
  EXPECT_EQ(yardstick->AllCars().size(), 2u);
  EXPECT_EQ(interstitials, 1);
  EXPECT_TRUE(yardstick->_virtualCamera->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(CounterText(), "2/2");
  for (const auto& car : cars) {
    EXPECT_EQ(car->transform().parent(), &yardstick->transform());
    EXPECT_TRUE(car->Controller->enabled());  // still follows until spread
  }
  Frames(1);
  EXPECT_TRUE(screen->gameObject().activeSelf());
  host.RunSeconds(0.35);
  for (const auto& car : cars) {
    EXPECT_NEAR(car->OffsetFromConnectedCar, 1.0f, 1e-4f);
    EXPECT_FALSE(car->Controller->enabled());
  }
  host.RunSeconds(0.2);
  EXPECT_NEAR(cars.back()->_carBase()->position().y, 0.25f, 1e-3f);
  EXPECT_NEAR(cars.front()->_carBase()->position().y, 0.0f, 1e-3f);
}

TEST_F(YardstickTest, TheLineMovesUpSoTheNearestCarWaitsAtTheStart) {
  Yardstick::CarList cars = Cars({{1}, {2}, {3}});
  const float gap01 = BodyZ(cars[0]) - BodyZ(cars[1]);
  const float gap12 = BodyZ(cars[1]) - BodyZ(cars[2]);
  yardstick->StartYardstick(cars, 0.0f);
  host.RunSeconds(1.0);  // spread, set down, lined up; no finger yet
  // The nearest car drove on toward the press; the next waits at the start.
  EXPECT_EQ(yardstick->Cars().size(), 2u);
  EXPECT_NEAR(BodyZ(cars[1]), kStartZ, 1e-3f);
  // The waiting cars move up as one line: the gap measured before the start still holds to within
  // 0.001.
  EXPECT_NEAR(BodyZ(cars[0]) - BodyZ(cars[1]), gap01, 1e-3f);
  EXPECT_NEAR(BodyZ(cars[2]), kPressZ, 1e-3f);
  EXPECT_GT(gap12, 0.0f);
}

TEST_F(YardstickTest, ThreeCarsAreCrushedNearestFirstAndPaidInOrder) {
  yardstick->_speedStepCar = 30.0f;
  yardstick->_maxSpeedCar = 150.0f;
  Yardstick::CarList cars = Cars({{0, true}, {100}, {250}});
  std::vector<float> speeds;
  // The handler holds a reference to speeds, so the payments must be over before the test body
  // returns.
  yardstick->OnAddMoney.Add(
      [this, &speeds](int) { speeds.push_back(yardstick->CurrentSpeedCars()); });
  yardstick->StartYardstick(cars, 0.0f);
  HoldUntilDone();
  // Payment runs from the back of the list, so 250 comes before 100 and 0. The win is logged while
  // the counter still reads 1; the 0/3 checked below comes afterwards.
  EXPECT_EQ(log, (Strings{"start", "paid 250", "paid 100", "paid 0", "won at 1/3"}));
  EXPECT_EQ(trace,
            (Strings{"press car2 250 2", "press car1 100 1", "press car0 0 0", "crush 3 350"}));
  // The first payment reads 130. Another step of 30 would make 160, which _maxSpeedCar holds at
  // 150, and the third reading stays there.
  EXPECT_EQ(speeds, (std::vector<float>{130.0f, 150.0f, 150.0f}));
  EXPECT_EQ(CounterText(), "0/3");
  EXPECT_FALSE(screen->gameObject().activeSelf());
  EXPECT_FALSE(press->IsInteract());
  host.RunSeconds(0.6);
  EXPECT_EQ(money->Count(), 350);
  host.RunSeconds(2.5);
  for (const auto& car : cars) EXPECT_FALSE(car.IsAlive());  // thrown out and gone
}

TEST_F(YardstickTest, AnEmptyArrivalLosesAtOnceWithoutScreenButWithTheInterstitial) {
  // With no cars the loss comes inside this call, before a frame has run. The two frames below
  // leave time for a late screen to show, since a normal start has it up after one.
  yardstick->StartYardstick({}, 0.0f);
  EXPECT_EQ(log, (Strings{"start", "lost at 0/0"}));
  EXPECT_EQ(trace, Strings{"crush 0 0"});
  EXPECT_EQ(interstitials, 1);
  Frames(2);
  EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(YardstickTest, TheGoldenCrusherWithoutItsPanelLogsOnceAndShowsTheInterstitial) {
  yardstick->useGoldenCrusher = true;
  yardstick->StartYardstick(Cars({{100}}), 0.0f);
  EXPECT_EQ(interstitials, 1);
  EXPECT_TRUE(Logged("no offer panel"));
  HoldUntilDone();
  EXPECT_EQ(log, (Strings{"start", "paid 100", "won at 1/1"}));

  // Switched on and nothing delivered: no offer, so no interstitial either.
  log.clear();
  yardstick->StartYardstick({}, 0.0f);
  EXPECT_EQ(interstitials, 1);
}

// A video outcome and what must follow: paid holds the log lines between start and win, golden
// says whether the light comes on.
struct OfferCase {
  engine::AdOutcome video;
  Strings paid;
  bool golden;
  const char* logged;
};

class GoldenOfferTest : public YardstickTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(GoldenOfferTest, AFinishedVideoDoublesThePricesAndASkippedOneLeavesItToDecline) {
  const OfferCase& c = GetParam();
  GoldenCrusherScreen& panel = MakeOffer();
  ctx.Get<engine::Ads>().ScriptAll(c.video);
  yardstick->StartYardstick(Cars({{0, true}, {100}}), 0.0f);
  EXPECT_TRUE(panel.gameObject().activeSelf());
  // The interstitial waits for the answer to the offer: the count is 0 while the panel is open,
  // stays 0 if the video finishes, and becomes 1 after a decline.
  EXPECT_EQ(interstitials, 0);
  panel.ApplyButton->Press();
  Frames(4);
  if (!c.golden) {
    EXPECT_TRUE(panel.gameObject().activeSelf()) << "a video not finished keeps the offer";
    panel.DenyButton->Press();
  }
  EXPECT_FALSE(panel.gameObject().activeSelf());
  EXPECT_EQ(golden->activeSelf(), c.golden);
  EXPECT_EQ(interstitials, c.golden ? 0 : 1);
  EXPECT_TRUE(Logged(c.logged));
  EXPECT_FALSE(Logged("no offer panel"));
  HoldUntilDone();
  Strings expected{"start"};
  expected.insert(expected.end(), c.paid.begin(), c.paid.end());
  expected.push_back("won at 1/2");
  EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Videos, GoldenOfferTest,
                         ::testing::Values(OfferCase{engine::AdOutcome::Finished,
                                                     {"paid 200", "paid 0"},
                                                     true,
                                                     "onApplyYardstickReward"},
                                           OfferCase{engine::AdOutcome::Skipped,
                                                     {"paid 100", "paid 0"},
                                                     false,
                                                     "onDenyYardstickReward"}),
                         [](const ::testing::TestParamInfo<OfferCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so the outcome's name has to keep to these.
                           return std::string(engine::AdOutcomeName(info.param.video));
                         });

TEST_F(YardstickTest, InitReadsTheGoldenCrusherSwitch) {
  EXPECT_FALSE(yardstick->useGoldenCrusher);  // no settings: off
  ASSERT_TRUE(InstallGameSettings(ctx));
  // Edits a full copy of the current settings, so the document applied as remote differs from them
  // in this one switch. The second Init below then reads it.
  nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
  doc["gameplaySettings"]["goldenCrusher"] = true;
  ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  yardstick->Init(money, screen);
  EXPECT_TRUE(yardstick->useGoldenCrusher);
}

TEST_F(YardstickTest, TakingTheGoldenCrusherDoublesEveryDeliveredPrice) {
  Yardstick::CarList cars = Cars({{0, true}, {100}});
  yardstick->StartYardstick(cars, 0.0f);
  // Called directly, without a panel or video. The prices change at once, before a car is crushed:
  // 0 stays 0 and 100 becomes 200.
  yardstick->ApplyGoldenCrusher();
  EXPECT_EQ(cars[0]->Price(), 0);
  EXPECT_EQ(cars[1]->Price(), 200);
  HoldUntilDone();
  EXPECT_EQ(log, (Strings{"start", "paid 200", "paid 0", "won at 1/2"}));
}

TEST_F(YardstickTest, ZeroSpeedsStillCrushWithAWarning) {
  // At speed 0 neither the line nor a car would ever reach the press, so a full run within the
  // time limit shows that the crusher moves them regardless.
  yardstick->_speedMoveStackToStart = 0.0f;
  yardstick->_startSpeedCar = 0.0f;
  yardstick->_maxSpeedCar = 0.0f;
  yardstick->StartYardstick(Cars({{100}, {50}}), 0.0f);
  HoldUntilDone();
  EXPECT_EQ(log, (Strings{"start", "paid 50", "paid 100", "won at 1/2"}));
  EXPECT_TRUE(Logged("has no positive speed"));
}

TEST_F(YardstickTest, ATouchAfterTheEndReachesNoPress) {
  yardstick->StartYardstick(Cars({{100}}), 0.0f);
  HoldUntilDone();
  // HoldUntilDone left the finger down, so it is lifted first to make the next touch a new one.
  touch->FingerUp();
  touch->FingerDown();
  EXPECT_FALSE(press->IsInteract());
  EXPECT_FALSE(press->IsPlayFrequentlyPressing());
  // From here yardstick must not be used. The touches that follow have no expectation of their
  // own; the test passes by getting through them.
  ctx.Destroy(yardstick->gameObject());  // the level goes; the screen stays
  Frames(1);
  touch->FingerUp();
  touch->FingerDown();
  Frames(1);
}

}  // namespace
}  // namespace towline
