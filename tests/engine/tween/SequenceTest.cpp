/*
 * Builds sequences of tweens, intervals and callbacks and checks when each item runs, mostly
 * through a log of entries such as "cb@45", a name and the frame it ran in. Items are added before
 * the first update; from then on the sequence steps its children along one time line, and loops,
 * kills and restarts act on that line as a whole. The fixture supplies the manager, two values to
 * animate and the log. Times turn into frames at 60 a second, so 0.25 s is frame 15.
 */
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class SequenceTest : public testing::EngineFixture {
 protected:
  std::int64_t FrameNow() const { return ctx.time().frameCount(); }
  // The slot is captured by reference, so it must outlive the tween. The linear ease lets the
  // tests state the value at a frame as a simple fraction.
  Tweener<float> Value(float& slot, float end, float duration) {
    return tm
        .To<float>([&slot] { return slot; }, [&slot](const float& v) { slot = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
  // The name is copied into the callback, which runs long after this call returns, and the frame
  // is read when the callback runs, not when it is made.
  std::function<void()> Mark(const std::string& what) {
    return [this, what] { log.push_back(what + "@" + std::to_string(FrameNow())); };
  }

  TweenManager& tm = TweenManager::Of(ctx);
  float a = 0.0f;
  float b = 0.0f;
  std::vector<std::string> log;
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbacks) {
  Sequence s = tm.MakeSequence();
  s.Append(Value(a, 1.0f, 0.5f).OnComplete(Mark("a")))    // 0 .. 0.5
      .Join(Value(b, 1.0f, 0.25f).OnComplete(Mark("b")))  // 0 .. 0.25
      .AppendInterval(0.25f)                              // .. 0.75
      .AppendCallback(Mark("cb"))                         // at 0.75
      .Insert(0.5f, Value(b, 3.0f, 0.5f))                 // 0.5 .. 1.0
      .OnComplete(Mark("done"));
  // The inserted tween sets the length: it ends at 0.5 + 0.5 = 1.0, past the 0.75 that the
  // appended items reach.
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  Frames(15);
  EXPECT_NEAR(a, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  Frames(45);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 3.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"b@15", "a@30", "cb@45", "done@60"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, CallbackOnlySequenceRunsAtTheNextUpdate) {
  tm.MakeSequence().AppendCallback(Mark("one")).AppendCallback(Mark("two"));
  EXPECT_TRUE(log.empty());
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"one@1", "two@1"}));
}

TEST_F(SequenceTest, EndlessZeroLengthSequenceRunsOnceAnUpdate) {
  int runs = 0;
  // A loop of length zero uses up no time, so an update that looped until its time was spent would
  // never return. One loop an update is the limit.
  tm.MakeSequence().AppendCallback([&] { ++runs; }).SetLoops(-1);
  Frames(10);
  EXPECT_EQ(runs, 10);
}

TEST_F(SequenceTest, RepeatingIntervalThenCallback) {
  // A period of 0.5 s with a start delay: plays at 0.75, 1.25, 1.75 s.
  tm.MakeSequence().AppendInterval(0.5f).AppendCallback(Mark("tap")).SetLoops(-1).SetDelay(0.25f);
  Frames(110);
  // The delay counts once, not in each loop: 0.25 + 0.5 = 0.75 s is frame 45, and the later taps
  // follow 30 frames apart.
  EXPECT_EQ(log, (std::vector<std::string>{"tap@45", "tap@75", "tap@105"}));
}

TEST_F(SequenceTest, CallbackFirstThenEverySecond) {
  tm.MakeSequence().AppendCallback(Mark("check")).AppendInterval(1.0f).SetLoops(-1);
  // The first update already runs 1/60 s of the first loop.
  Frames(125);
  // The first gap is 59 frames, not 60: time 0 is passed in frame 1, while the second loop begins
  // at 1.0 s, reached in frame 60.
  EXPECT_EQ(log, (std::vector<std::string>{"check@1", "check@60", "check@120"}));
}

TEST_F(SequenceTest, CallbackWhereATweenEndsRunsInThatPhysicsStep) {
  auto step = [this](const std::string& what) {
    return
        [this, what] { log.push_back(what + "@" + std::to_string(ctx.time().physicsStepCount())); };
  };
  tm.MakeSequence()
      .Append(Value(a, 1.0f, 1.0f).OnComplete(step("tween")))
      .AppendCallback(step("cb"))
      .Append(Value(b, 1.0f, 0.5f).OnStart(step("next")))
      .SetUpdate(UpdateType::Physics);
  Frames(120);
  // One second is 50 steps of 0.02 s. The end of the first tween, the callback and the start of
  // the next share that time and run in the order they were added, without a step between them.
  EXPECT_EQ(log, (std::vector<std::string>{"tween@50", "cb@50", "next@50"}));
}

TEST_F(SequenceTest, RestartLoopsRewindChildren) {
  int completes = 0;
  tm.MakeSequence().Append(Value(a, 1.0f, 0.5f).OnComplete([&] { ++completes; })).SetLoops(3);
  Frames(40);
  EXPECT_NEAR(a, 1.0f / 3.0f, 1e-4f);  // rewound to 0 for the second loop
  Frames(60);
  EXPECT_FLOAT_EQ(a, 1.0f);
  // The child completes once in each loop, although it is a single tween that is rewound.
  EXPECT_EQ(completes, 3);
}

TEST_F(SequenceTest, YoyoLoopRunsBackward) {
  tm.MakeSequence()
      .Append(Value(a, 1.0f, 0.5f))
      .AppendCallback(Mark("end"))
      .SetLoops(2, LoopType::Yoyo);
  Frames(40);
  // Frame 40 is 10 frames into the 30 of the way back: 1 - 10/30 = 2/3.
  EXPECT_NEAR(a, 2.0f / 3.0f, 1e-4f);
  Frames(30);
  EXPECT_FLOAT_EQ(a, 0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"end@30"}));  // silent on the way back
}

TEST_F(SequenceTest, KillFromInsideACallbackStopsTheTimeLine) {
  Sequence s = tm.MakeSequence();
  // The kill comes while the sequence is going through its items, all at time 0, so it has to
  // notice its own end before it runs the next one.
  s.AppendCallback(Mark("one")).AppendCallback([&] { s.Kill(); }).AppendCallback(Mark("never"));
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"one@1"}));
}

TEST_F(SequenceTest, RestartFromInsideItsCompletion) {
  Sequence s = tm.MakeSequence();
  int runs = 0;
  s.AppendInterval(0.25f).AppendCallback([&] { ++runs; }).OnComplete([&] {
    // Two completions restart the sequence and the third lets it end. The count has already gone
    // up here, because the appended callback runs before the completion. Three runs of 15 frames
    // fit well within the 100.
    if (runs < 3) s.Restart();
  });
  Frames(100);
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillWithCompleteRunsTheRest) {
  Sequence s = tm.MakeSequence();
  s.Append(Value(a, 2.0f, 1.0f)).AppendCallback(Mark("cb")).OnComplete(Mark("done"));
  Frames(10);
  s.Kill(true);
  EXPECT_FLOAT_EQ(a, 2.0f);
  // Both entries carry frame 10: Kill(true) runs the rest of the time line inside the call,
  // without waiting for an update.
  EXPECT_EQ(log, (std::vector<std::string>{"cb@10", "done@10"}));
}

TEST_F(SequenceTest, ChildOfASequenceIsSteppedOnlyByIt) {
  auto child = Value(a, 1.0f, 0.5f);
  Sequence s = tm.MakeSequence();
  s.AppendInterval(0.5f).Append(child);
  Frames(30);
  // On its own the child would be done by frame 30. It still reads 0 because the sequence reaches
  // its start only at 0.5 s.
  EXPECT_NEAR(a, 0.0f, 1e-5f);
  child.Kill();  // refused: the sequence owns it
  Frames(30);
  EXPECT_FLOAT_EQ(a, 1.0f);
}

TEST_F(SequenceTest, StartedSequenceRefusesNewItems) {
  Sequence s = tm.MakeSequence();
  s.AppendInterval(1.0f);
  Frames(1);
  s.AppendCallback(Mark("late"));
  // Enough frames to pass the end at 1 s, so a late callback that had been accepted would have run
  // by now.
  Frames(70);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(ctx.log().Captured().empty());
}

TEST_F(SequenceTest, SequenceDiesWithItsTarget) {
  GameObject& o = Make("o");
  Sequence s = tm.MakeSequence();
  s.AppendInterval(0.1f)
      .AppendCallback(Mark("one"))
      .AppendInterval(0.1f)
      .AppendCallback(Mark("two"));
  s.SetTarget(o);
  // The callbacks are due at 0.1 s and 0.2 s, frames 6 and 12, so the target dies between them.
  Frames(8);
  ctx.Destroy(o);
  Frames(20);
  EXPECT_EQ(log, (std::vector<std::string>{"one@6"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ChildWhoseTargetDiesIsSkipped) {
  GameObject& o = Make("o");
  Sequence s = tm.MakeSequence();
  s.Append(Value(a, 1.0f, 0.5f).SetTarget(o)).AppendCallback(Mark("after"));
  Frames(10);
  ctx.Destroy(o);
  const float at = a;
  Frames(30);
  EXPECT_EQ(a, at);
  // The dead child keeps its place in the time line: the callback still waits until 0.5 s, frame
  // 30, instead of moving up.
  EXPECT_EQ(log, (std::vector<std::string>{"after@30"}));
}

}  // namespace
}  // namespace engine
