// The tow ring and the pass ring over physics steps: fill times by rate, the
// wait for a standing truck, the full-stack path, holders, and the order of
// a completed fill's reset, callback and hiding.
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "tests/game/truck/RoadFixture.h"

namespace towline {
namespace {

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
    ring->Init([this] { return standing; });
    ring->progressbarModule.OnMaxFillComplete.Add([this] { log.push_back("max"); });
  }

  // Fills for `car` and records the step (from now) of each callback.
  void Fill(const engine::Object* car, bool isTrue = true, bool isFull = false) {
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
  RunSteps(GetParam().steps - 1);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  RunSteps(1);
  // Reset asked first (the bar's max event), then the caller's callback.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "max", "fill"}));
  EXPECT_EQ(at.back(), GetParam().steps);
  EXPECT_FALSE(ring->IsFill());
  EXPECT_EQ(ring->ControlCount(), 0u);
  EXPECT_TRUE(visual->activeSelf());
  RunSteps(1);
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_FLOAT_EQ(ring->Fill(), 0.0f);
  EXPECT_EQ(Warnings(), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Rates, RingRateTest,
                         ::testing::Values(RateCase{1.0f, 50, 0}, RateCase{2.0f, 25, 0},
                                           RateCase{0.0f, 1, 1}, RateCase{-3.0f, 1, 1}));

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
  host.RunSeconds(1.1);
  EXPECT_EQ(log.back(), "fill");
}

TEST_F(RingTest, AFullStackStartsAndEndsInOneStepWithoutShowingTheRing) {
  Fill(carA, true, true);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "fill"}));
  EXPECT_EQ(at, (std::vector<std::int64_t>{0, 0}));
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_FALSE(ring->IsFill());
  RunSteps(60);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(visual->activeSelf());
}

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
  ring->EmptyProgress(carB, [this] { log.push_back("empty"); });
  EXPECT_FALSE(ring->IsFill());
  EXPECT_EQ(log.back(), "empty");
  RunSteps(14);
  EXPECT_TRUE(visual->activeSelf());
  RunSteps(1);  // 15 steps back down at the same rate
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_EQ(std::count(log.begin(), log.end(), "fill"), 0);
}

TEST_F(RingTest, EmptyingForACarThatNeverHeldTheRingEmptiesWhenNoneIsLeft) {
  Fill(carA);
  RunSteps(5);
  ring->EmptyProgress(carB, {});
  EXPECT_TRUE(ring->IsFill());  // carA still holds it
  ring->EmptyProgress(carA, {});
  ring->EmptyProgress(carB, {});
  RunSteps(6);
  EXPECT_FALSE(visual->activeSelf());
  EXPECT_FLOAT_EQ(ring->Fill(), 0.0f);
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

TEST_P(PassRingRateTest, FillsInOneOverItsSpeedThenCallsBackAndHides) {
  ring->FillSpeed = GetParam().fillSpeed;
  const auto start = Steps();
  std::int64_t endedAt = -1;
  ring->FillProgress([&] {
    endedAt = Steps() - start;
    EXPECT_TRUE(visual->activeSelf());
  });
  EXPECT_TRUE(visual->activeSelf());
  RunSteps(GetParam().steps + 2);
  EXPECT_EQ(endedAt, GetParam().steps);
  EXPECT_FALSE(visual->activeSelf());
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
  RunSteps(60);
  EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace towline
