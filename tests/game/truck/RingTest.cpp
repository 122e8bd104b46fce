// The tow ring and the pass ring over physics steps: fill times by rate, the
// wait for a standing truck, the full-stack path, holders, and the order of
// a completed fill's reset, callback and hiding, and what the rings report.
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "tests/game/truck/RoadTest.h"

namespace towline {
namespace {

// Builds one tow ring with its bar, visual and false mark, plus two cars to hold it. The callbacks
// write to one shared log, so a test can check their order as well as their number.
class RingTest : public testing::RoadTestBase {
 protected:
  RingTest() {
    engine::GameObject& object = Make("ring");
    visual = &Make("visual", &object.transform());
    image = &visual->AddComponent<engine::Image>();
    falseMark = &Make("false", &object.transform());
    ring = &object.AddComponent<PlayerProgress>();
    ring->progressbarModule.image = image;
    ring->visual = visual;
    ring->_falseObject = falseMark;
    ring->_trueColor = engine::Color(0, 1, 0, 1);
    ring->_falseColor = engine::Color(1, 0, 0, 1);
    visual->SetActive(false);
    // The condition reads `standing` each time it is asked, so a test can stop or release the
    // truck by changing that field.
    ring->Init([this] { return standing; });
    // Logs the bar's own max event beside the caller's callbacks, so the order of the two can be
    // compared.
    ring->progressbarModule.OnMaxFillComplete.Add([this] { log.push_back("max"); });
  }

  // Fills for `car` and records the step (from now) of each callback.
  void Fill(const engine::Object* car, bool isTrue = true, bool isFull = false) {
    // Taken before the call, because the start callback can run inside FillProgress; the steps
    // noted are counted from here.
    start = Steps();
    ring->FillProgress([this] { Note("start"); }, [this] { Note("fill"); }, car, isTrue, isFull);
  }
  void Note(const char* what) {
    log.push_back(what);
    at.push_back(Steps() - start);
  }

  PlayerProgress* ring = nullptr;
  engine::GameObject* visual = nullptr;
  engine::GameObject* falseMark = nullptr;
  engine::Image* image = nullptr;
  bool standing = true;
  std::int64_t start = 0;
  std::vector<std::int64_t> at;
  engine::GameObject* carA = &Make("carA");
  engine::GameObject* carB = &Make("carB");
};

// Physics runs 50 steps a second and a fill takes one second divided by the rate, so rate 1 ends
// at step 50 and rate 2 at step 25. A rate of 0 or below ends in one step and logs a warning.
struct RateCase {
  float rate;
  int steps;  // the physics step of the fill's end
  int warnings;
};

class RingRateTest : public RingTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RingRateTest, AFillEndsAtItsStepThenTheReportedResetHidesTheRingAStepLater) {
  ring->SetFillSpeed(GetParam().rate);
  Fill(carA);
  EXPECT_TRUE(ring->IsFill());
  EXPECT_TRUE(visual->activeSelf());
  // One step short of the end only the start has been reported, which pins the end to an exact
  // step.
  RunSteps(GetParam().steps - 1);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  RunSteps(1);
  // Reset asked first (the bar's max event), then the caller's callback.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "max", "fill"}));
  EXPECT_EQ(at.back(), GetParam().steps);
  EXPECT_FALSE(ring->IsFill());
  EXPECT_EQ(ring->ControlCount(), 0u);
  // At the end step the fill and its holders are already cleared, but the visual stays on for that
  // step and goes off in the next one.
  EXPECT_TRUE(visual->activeSelf());
  RunSteps(1);
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_FLOAT_EQ(ring->Fill(), 0.0f);
  EXPECT_EQ(Warnings(), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Rates, RingRateTest,
                         ::testing::Values(RateCase{1.0f, 50, 0}, RateCase{2.0f, 25, 0},
                                           RateCase{0.0f, 1, 1}, RateCase{-3.0f, 1, 1}));

// While the truck moves, the ring counts as filling but shows nothing and reports no start.
// Passing false for `isTrue` gives the false colour and turns the false mark on.
TEST_F(RingTest, AFillWaitsForTheTruckToStandAndColoursByTheCar) {
  standing = false;
  Fill(carA, false);
  host.RunFrames(30);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(ring->IsFill());
  EXPECT_FALSE(visual->activeSelf());
  standing = true;
  host.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  EXPECT_TRUE(visual->activeSelf());
  EXPECT_TRUE(falseMark->activeSelf());
  EXPECT_EQ(image->color, engine::Color(1, 0, 0, 1));
  // Longer than the one second a fill takes at the default rate.
  host.RunSeconds(1.1);
  EXPECT_EQ(log.back(), "fill");
}

// The full path calls start and fill inside the FillProgress call, at step 0, and skips the bar:
// there is no "max" in the log.
TEST_F(RingTest, AFullStackStartsAndEndsInOneStepWithoutShowingTheRing) {
  Fill(carA, true, true);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "fill"}));
  EXPECT_EQ(at, (std::vector<std::int64_t>{0, 0}));
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_FALSE(ring->IsFill());
  // Longer than a normal fill of 50 steps, so a fill left running by mistake would report itself.
  RunSteps(60);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(visual->activeSelf());
}

// Holders are counted per car: carB fills twice, yet letting go once is enough. After the last
// restart the bar climbs 10 steps and then 5 more once carA has let go, which makes 15 of 50. Only
// carB's release turns it around.
TEST_F(RingTest, ARingKeptByTwoCarsEmptiesOnlyWhenBothLetGo) {
  Fill(carA);
  RunSteps(10);
  Fill(carB);  // restarts from 0, both hold
  EXPECT_EQ(ring->ControlCount(), 2u);
  ring->EmptyInstantly();
  EXPECT_EQ(ring->ControlCount(), 2u);  // holders survive
  Fill(carB);
  RunSteps(10);
  ring->EmptyProgress(carA, [this] { log.push_back("empty"); });
  RunSteps(5);
  EXPECT_TRUE(ring->IsFill());
  EXPECT_NEAR(ring->Fill(), 15.0f / 50.0f, 1e-4f);
  // Letting go of the last holder ends the fill and calls back at once; the bar itself still needs
  // its steps to run down.
  ring->EmptyProgress(carB, [this] { log.push_back("empty"); });
  EXPECT_FALSE(ring->IsFill());
  EXPECT_EQ(log.back(), "empty");
  RunSteps(14);
  EXPECT_TRUE(visual->activeSelf());
  RunSteps(1);  // 15 steps back down at the same rate
  EXPECT_FALSE(visual->activeSelf());
  // No fill reached the end: each was restarted, cleared or emptied before its 50 steps were over.
  EXPECT_EQ(std::count(log.begin(), log.end(), "fill"), 0);
}

TEST_F(RingTest, EmptyingForACarThatNeverHeldTheRingEmptiesWhenNoneIsLeft) {
  Fill(carA);
  RunSteps(5);
  ring->EmptyProgress(carB, {});
  EXPECT_TRUE(ring->IsFill());  // carA still holds it
  ring->EmptyProgress(carA, {});
  // Emptying again for a car that holds nothing must not disturb the emptying already under way.
  // Five steps up need five steps down, so six are enough.
  ring->EmptyProgress(carB, {});
  RunSteps(6);
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_FLOAT_EQ(ring->Fill(), 0.0f);
}

// What the rings report, on physics steps: a start at 0, an end at 1, a
// cut-off at the fill reached, the full-stack path marked full; a fill that
// never started reports nothing.
class RingEventsTest : public RingTest {
 protected:
  struct Seen {
    std::string car;
    double fill;
    bool full;
  };
  std::vector<Seen> Rings() {
    std::vector<Seen> out;
    for (const auto& e : events.Named("ring")) {
      EXPECT_EQ(e.Text("ring"), "ring");
      // `full` is read by its presence in the event, not by its value.
      out.push_back({e.Text("car"), e.Number("fill"), e.Has("full")});
    }
    return out;
  }
  RunEventLog events{ctx};
};

TEST_F(RingEventsTest, TheTowRingReportsStartsEndsAndCutOffs) {
  // What happens after 25 of the 50 steps: the fill runs on, the car lets go, the same car fills
  // again, or the fill is still waiting for the truck to stand.
  enum class Then { RunOut, LetGo, Refill, StayPending };
  struct Row {
    const char* what;
    bool full;
    Then then;
    std::vector<std::pair<double, bool>> rings;  // fill, full
  };
  const std::vector<Row> rows = {
      {"a whole fill", false, Then::RunOut, {{0.0, false}, {1.0, false}}},
      {"let go half-way", false, Then::LetGo, {{0.0, false}, {0.5, false}}},
      {"filled again half-way", false, Then::Refill, {{0.0, false}, {0.5, false}, {0.0, false}}},
      {"a full stack", true, Then::RunOut, {{0.0, true}, {1.0, true}}},
      {"never started", false, Then::StayPending, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    events.Clear();
    // Drops the holders left by the previous row, so each row starts with a ring that nobody
    // holds.
    ring->ResetControls();
    standing = row.then != Then::StayPending;
    Fill(carA, true, row.full);
    RunSteps(25);
    if (row.then == Then::LetGo || row.then == Then::StayPending) ring->EmptyProgress(carA, {});
    // Filling over a running fill reports two things: the old one's cut-off at 0.5, then a new
    // start at 0.
    if (row.then == Then::Refill) Fill(carA);
    // 25 and 30 steps make 55, past the end at 50.
    if (row.then == Then::RunOut) RunSteps(30);
    RunSteps(1);
    const std::vector<Seen> seen = Rings();
    ASSERT_EQ(seen.size(), row.rings.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].car, "carA");
      EXPECT_NEAR(seen[i].fill, row.rings[i].first, 1e-4) << i;
      EXPECT_EQ(seen[i].full, row.rings[i].second) << i;
    }
    // Stops whatever the row left running; anything reported from here on is cleared before the
    // next row looks.
    ring->EmptyInstantly();
    RunSteps(2);
  }
}

class PassRingTest : public testing::RoadTestBase {
 protected:
  PassRingTest() {
    engine::GameObject& object = Make("pass");
    visual = &Make("visual", &object.transform());
    image = &visual->AddComponent<engine::Image>();
    ring = &object.AddComponent<PassBarrierProgress>();
    ring->BarrierPassProgress.image = image;
    ring->Visual = visual;
    visual->SetActive(false);
    // Lets the ring's start run before a test calls it, so that start cannot undo what the test
    // has set up.
    host.RunFrames(1);  // its start
  }

  PassBarrierProgress* ring = nullptr;
  engine::GameObject* visual = nullptr;
  engine::Image* image = nullptr;
};

struct PassCase {
  float fillSpeed;
  int steps;
  int warnings;
};

class PassRingRateTest : public PassRingTest, public ::testing::WithParamInterface<PassCase> {};

// One second divided by the speed, at 50 steps a second: speed 1 ends at step 50, speed 2 at step
// 25. A speed of 0 ends in one step with a warning. The visual is still on inside the callback and
// goes off afterwards.
TEST_P(PassRingRateTest, FillsInOneOverItsSpeedThenCallsBackAndHides) {
  ring->FillSpeed = GetParam().fillSpeed;
  const auto start = Steps();
  // Stays at -1 if the callback does not come, which matches none of the expected steps.
  std::int64_t endedAt = -1;
  ring->FillProgress([&] {
    endedAt = Steps() - start;
    EXPECT_TRUE(visual->activeSelf());
  });
  EXPECT_TRUE(visual->activeSelf());
  RunSteps(GetParam().steps + 2);
  EXPECT_EQ(endedAt, GetParam().steps);
  EXPECT_FALSE(visual->activeSelf());
  // The tow ring goes back to 0 after a whole fill, but this one keeps its value at 1.
  EXPECT_FLOAT_EQ(ring->Fill(), 1.0f);  // full while hidden
  EXPECT_EQ(Warnings(), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PassRingRateTest,
                         ::testing::Values(PassCase{1.0f, 50, 0}, PassCase{2.0f, 25, 0},
                                           PassCase{0.0f, 1, 1}));

TEST_F(PassRingTest, EmptyingStopsTheFillAndHidesAtZero) {
  ring->FillSpeed = 1.0f;
  bool ended = false;
  ring->FillProgress([&] { ended = true; });
  RunSteps(20);
  // False runs the bar back down at the speed it filled: 20 steps up, then hidden on the 20th step
  // down. True, used further on, clears it within one step.
  ring->EmptyProgress(false);
  RunSteps(19);
  EXPECT_TRUE(visual->activeSelf());
  RunSteps(1);
  EXPECT_FALSE(visual->activeSelf());
  ring->FillProgress([&] { ended = true; });
  RunSteps(10);
  ring->EmptyProgress(true);
  RunSteps(1);
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_FLOAT_EQ(ring->Fill(), 0.0f);
  // Longer than a whole fill, to show that neither stopped fill calls back later.
  RunSteps(60);
  EXPECT_FALSE(ended);
}

// The pass ring reports with no car: a start, a cut-off at the fill reached,
// and a whole fill's start and end.
TEST_F(PassRingTest, ItReportsStartsCutOffsAndEndsWithNoCar) {
  RunEventLog events{ctx};
  ring->FillSpeed = 1.0f;
  ring->FillProgress({});
  RunSteps(25);
  ring->EmptyProgress(false);
  // The bar stood at 25 steps, so 30 are enough to bring it to 0 before the next call.
  RunSteps(30);
  ring->EmptyProgress(true);  // nothing running: nothing to report
  ring->FillProgress({});
  RunSteps(52);
  std::vector<double> fills;
  for (const auto& e : events.Named("ring")) {
    EXPECT_EQ(e.Text("car"), "");
    EXPECT_EQ(e.Text("ring"), "pass");
    fills.push_back(e.Number("fill"));
  }
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0], 0.0);
  EXPECT_NEAR(fills[1], 0.5, 1e-4);
  EXPECT_EQ(fills[2], 0.0);
  EXPECT_EQ(fills[3], 1.0);
}

}  // namespace
}  // namespace towline
