// The crusher's press: its speed steps, the animator parameters it writes,
// its two animation events on a stepped clock, the finger freezing and
// resuming it, and its repeating sound's period.
#include "game/levels/PressController.h"

#include <string>
#include <vector>

#include "tests/game/levels/CrusherFixture.h"

namespace towline {
namespace {

// The log takes the press's callbacks in order, so a test sees both which ones ran and which came
// first.
class PressControllerTest : public testing::CrusherFixture {
 protected:
  void PressOnce() {
    press->Press([this] { log.push_back("closed"); }, [this] { log.push_back("ended"); });
  }
  // Plays the two events that the clip would raise, closing first and end second, without running
  // the clock.
  void EndByHand() {
    press->EndPress_AnimationEventHandler();
    press->EndPressAnimation_AnimationEventHandler();
  }
  // Compared as a whole, so a step that changes one parameter must also leave the other two alone.
  struct Params {
    float speed;
    float interactable;
    bool pressing;
    bool operator==(const Params&) const = default;
  };
  Params Read() {
    return {animator->GetFloat("speed"), animator->GetFloat("interactable"),
            animator->GetBool("pressing")};
  }
};

TEST_F(PressControllerTest, EachEndedPressAddsAStepUpToTheTopSpeed) {
  // The speed is 1 + 0.25 for each ended press, capped at 5: 15 presses give 4.75 and 16 reach the
  // cap.
  struct Case {
    int ended;
    float speed;
  };
  // The 17th car is the first pressed at the top speed.
  const std::vector<Case> cases = {{0, 1.0f},   {1, 1.25f}, {2, 1.5f},
                                   {15, 4.75f}, {16, 5.0f}, {20, 5.0f}};
  // Carried over from case to case, so the cases must stay in rising order.
  int ended = 0;
  press->Init(30);
  for (const Case& c : cases) {
    for (; ended < c.ended; ++ended) {
      PressOnce();
      EndByHand();
    }
    EXPECT_FLOAT_EQ(press->CurrentSpeed(), c.speed) << c.ended;
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), c.speed) << c.ended;
  }
}

TEST_F(PressControllerTest, ParametersFollowTheFingerAndThePress) {
  press->Init(2);
  EXPECT_EQ(Read(), (Params{1.0f, 0.0f, false}));
  press->SetMaxInteractable();
  EXPECT_EQ(Read(), (Params{1.0f, 1.0f, false}));
  PressOnce();
  EXPECT_EQ(Read(), (Params{1.0f, 1.0f, true}));
  // The closing event clears pressing; the speed step waits for the second event.
  press->EndPress_AnimationEventHandler();
  EXPECT_EQ(Read(), (Params{1.0f, 1.0f, false}));
  press->EndPressAnimation_AnimationEventHandler();
  // While the finger is held, interactable equals the speed, which is why both move to 1.25
  // together. Lifted, it is 0.
  EXPECT_EQ(Read(), (Params{1.25f, 1.25f, false}));  // held: the new speed
  press->SetMinInteractable();
  EXPECT_EQ(Read(), (Params{1.25f, 0.0f, false}));
  PressOnce();
  EndByHand();
  EXPECT_EQ(Read(), (Params{1.5f, 0.0f, false}));  // lifted: stays still
}

TEST_F(PressControllerTest, APressDuringAPressIsIgnored) {
  press->Init(2);
  PressOnce();
  press->Press([this] { log.push_back("second closed"); },
               [this] { log.push_back("second ended"); });
  EndByHand();
  EndByHand();  // a stray pair of events calls nothing more
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "ended"}));
  EXPECT_FALSE(press->IsPress());
}

TEST_F(PressControllerTest, TheAnimationClosesAtHalfASecondAndEndsAtOne) {
  press->Init(1);
  press->SetMaxInteractable();
  PressOnce();
  // At speed 1 the checks fall at 0.45, 0.55 and 1.05 s, on either side of the closing and just
  // after the end.
  host.RunSeconds(0.45);
  EXPECT_TRUE(log.empty());
  host.RunSeconds(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
  host.RunSeconds(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "ended"}));
  EXPECT_EQ(CounterText(), "0/1");
  EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(PressControllerTest, LiftingTheFingerFreezesAndSilencesThePressAndTouchingResumes) {
  press->Init(1);
  press->SetMaxInteractable();
  PressOnce();
  host.RunSeconds(0.3);
  press->SetMinInteractable();
  const int taps = PressingTaps();
  host.RunSeconds(5.0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(PressingTaps(), taps);
  EXPECT_FALSE(press->IsPlayFrequentlyPressing());
  press->SetMaxInteractable();
  EXPECT_TRUE(press->IsPlayFrequentlyPressing());
  // The 5 s freeze does not count: 0.3 s before it and 0.25 s after make 0.55 s, just past the
  // closing.
  host.RunSeconds(0.25);
  EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
  host.RunSeconds(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "ended"}));
  EXPECT_FALSE(press->IsPlayFrequentlyPressing());  // ends with the press
}

TEST_F(PressControllerTest, TheSoundPeriodShortensPerCrushedCarDownToItsFloor) {
  struct Case {
    float base, step, floor;
    int crushed;
    float period;
  };
  // The period is the base less one step per crushed car, never under the floor. Three cars give 1
  // - 3 x 0.1 = 0.7; nine would give 0.1 and stop at 0.5.
  const std::vector<Case> cases = {
      {1.0f, 0.1f, 0.5f, 0, 1.0f},
      {1.0f, 0.1f, 0.5f, 3, 0.7f},
      {1.0f, 0.1f, 0.5f, 9, 0.5f},
      {1.0f, 0.0f, 0.0f, 5, 1.0f},
      {1.0f, -0.5f, 0.0f, 2, 1.0f},  // a negative step never lengthens
                                     // it
      {0.5f, 0.1f, 0.8f, 0, 0.8f},   // crossed bounds: the floor
  };
  for (const Case& c : cases) {
    press->FrequencyStep = c.step;
    press->MinFrequency = c.floor;
    // Starts the count of crushed cars afresh, so each case crushes its own number from zero.
    press->Init(10);
    for (int i = 0; i < c.crushed; ++i) {
      PressOnce();
      EndByHand();
    }
    EXPECT_NEAR(press->PressingPeriod(c.base), c.period, 1e-5f) << c.crushed;
  }
}

TEST_F(PressControllerTest, TheHeldSoundRepeatsAtThePeriodOfTheCountAtItsStart) {
  press->FrequencyStep = 0.5f;
  press->MinFrequency = 0.25f;
  press->Init(3);
  PressOnce();
  EndByHand();  // one crushed: period 0.5 s
  press->SetMaxInteractable();
  // Read after the touch, so a sound made by the touch itself is not counted. The next 2.05 s then
  // hold four repeats, at 0.5, 1, 1.5 and 2 s.
  const int taps = PressingTaps();
  host.RunSeconds(2.05);
  EXPECT_EQ(PressingTaps() - taps, 4);
  press->SetMinInteractable();
  host.RunSeconds(2.0);
  EXPECT_EQ(PressingTaps() - taps, 4);
}

}  // namespace
}  // namespace towline
