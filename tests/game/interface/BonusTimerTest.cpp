// The bonus countdown: one physics step per physics step, the wait for the
// stop condition at zero, a single completion, added time and its cap, and
// the rounded "mm:ss" text.
#include <string>
#include <vector>

#include "game/interface/BonusTimer.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

constexpr float kStep = 0.02f;

class BonusTimerTest : public engine::testing::EngineFixture {
 protected:
  BonusTimerTest() {
    host.SetFrameTime(kStep);  // one physics step a frame
    engine::GameObject& object = Make("timer");
    timer = &object.AddComponent<BonusTimer>();
    text = &Make("text", &object.transform()).AddComponent<engine::Text>();
    added = &Make("added", &object.transform()).AddComponent<engine::Text>();
    timer->_txtTimer = text;
    timer->_txtAdditionTime = added;
  }

  void Start(float time) {
    timer->StartTimer(
        time, [this] { return canStop; }, [this] { ++completed; });
  }
  bool Shown() const { return timer->gameObject().activeSelf(); }

  BonusTimer* timer = nullptr;
  engine::Text* text = nullptr;
  engine::Text* added = nullptr;
  bool canStop = true;
  int completed = 0;
};

TEST_F(BonusTimerTest, CountsAStepPerPhysicsStepAndCompletesOnceAtZero) {
  canStop = false;
  Start(0.1f);
  EXPECT_TRUE(Shown());
  std::vector<float> left;
  for (int i = 0; i < 4; ++i) {
    left.push_back(timer->CurrentTime());
    Frames(1);
  }
  EXPECT_NEAR(left[0], 0.08f, 1e-5f);
  EXPECT_NEAR(left[1], 0.06f, 1e-5f);
  EXPECT_NEAR(left[3], 0.02f, 1e-5f);
  Frames(20);  // at zero, waiting for the stop condition
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(Shown());
  canStop = true;
  Frames(1);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(Shown());
  Frames(20);
  EXPECT_EQ(completed, 1);
}

TEST_F(BonusTimerTest, TimeAddedWhileWaitingResumesTheCount) {
  canStop = false;
  Start(0.1f);
  Frames(10);
  ASSERT_EQ(timer->CurrentTime(), 0.0f);
  timer->AddTime(1.0f);  // capped at the run's full time
  EXPECT_FLOAT_EQ(timer->CurrentTime(), 0.1f);
  EXPECT_EQ(added->text, "+1");
  canStop = true;
  Frames(2);
  EXPECT_EQ(completed, 0);
  EXPECT_LT(timer->CurrentTime(), 0.1f);
  Frames(10);
  EXPECT_EQ(completed, 1);
}

TEST_F(BonusTimerTest, AddedTimeNeverLiftsItAboveTheFullTime) {
  Start(70.0f);
  while (timer->CurrentTime() > 69.5f + 1e-3f) Frames(1);
  timer->AddTime(1.0f);
  EXPECT_FLOAT_EQ(timer->CurrentTime(), 70.0f);
  EXPECT_EQ(text->text, "01:10");

  timer->SetActive(false);  // a hidden timer takes no time
  timer->AddTime(-5.0f);
  EXPECT_FLOAT_EQ(timer->CurrentTime(), 70.0f);
}

TEST_F(BonusTimerTest, NoTimeAndNoConditionCompleteAtTheFirstStep) {
  for (float time : {0.0f, -5.0f}) {
    SCOPED_TRACE(time);
    completed = 0;
    timer->StartTimer(time, {}, [this] { ++completed; });
    EXPECT_EQ(completed, 0);  // never inside the call
    Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(text->text, "00:00");
    EXPECT_FALSE(Shown());
  }
}

TEST_F(BonusTimerTest, TextRoundsHalfToEven) {
  const std::vector<std::pair<float, std::string>> cases = {
      {2.5f, "00:02"}, {3.5f, "00:04"}, {2.51f, "00:03"}, {70.5f, "01:10"}, {59.6f, "01:00"},
  };
  for (const auto& [time, expected] : cases) {
    Start(time);  // the full time is written before the first step
    EXPECT_EQ(text->text, expected) << time;
  }
}

}  // namespace
}  // namespace towline
