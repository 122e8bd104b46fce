// Index of this file:
//   [SECTION] Timing
//   [SECTION] Loops
//   [SECTION] Kill and complete
//   [SECTION] Re-entrancy from callbacks
//   [SECTION] Target and handle lifetime
//   [SECTION] Auto-kill off and reuse
//   [SECTION] Transform tweens
//   [SECTION] Tween component

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/TweenAnimation.h"
#include "engine/tween/TweenShortcuts.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class TweenTest : public testing::EngineFixture {
 protected:
  std::int64_t FrameNow() const { return ctx.time().frameCount(); }
  // A tween of `value` that records the frame of every write.
  Tweener<float> Value(float end, float duration) {
    return tm
        .To<float>([this] { return value; },
                   [this](const float& v) {
                     value = v;
                     writes.push_back(FrameNow());
                   },
                   end, duration)
        .SetEase(Ease::Linear);
  }

  TweenManager& tm = TweenManager::Of(ctx);
  float value = 0.0f;
  // Shows whether a tween ran at all, which the value cannot tell when a write leaves it
  // unchanged.
  std::vector<std::int64_t> writes;
};

// [SECTION] Timing

struct TimingCase {
  std::string name;
  float duration;
  float delay;
  bool speedBased;  // duration read as a speed over a change of 1
  UpdateType type;
  std::int64_t firstWrite;
  std::int64_t completeFrame;
};

// Adds only the parameter interface, since TweenTest already derives from the gtest Test class.
class TweenTimingTest : public TweenTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TweenTimingTest, StartsAtTheFirstUpdateAndCompletesOnTime) {
  const TimingCase c = GetParam();
  std::int64_t completed = -1;
  auto t = Value(1.0f, c.duration)
               .SetDelay(c.delay)
               .SetSpeedBased(c.speedBased)
               .SetUpdate(c.type)
               .OnComplete([&] { completed = FrameNow(); });
  // Nothing runs inside the call that made it, not even a zero duration.
  EXPECT_TRUE(writes.empty());
  EXPECT_FALSE(t.IsComplete());
  // Two seconds, twice what the longest case needs, so a completion that comes late is recorded
  // with its wrong frame.
  Frames(120);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), c.firstWrite);
  EXPECT_EQ(completed, c.completeFrame);
  EXPECT_EQ(value, 1.0f);
  EXPECT_FALSE(t.IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TweenTimingTest,
    ::testing::Values(TimingCase{"Zero", 0.0f, 0.0f, false, UpdateType::Frame, 1, 1},
                      TimingCase{"OneSecond", 1.0f, 0.0f, false, UpdateType::Frame, 1, 60},
                      TimingCase{"Delayed", 0.5f, 0.5f, false, UpdateType::Frame, 30, 60},
                      TimingCase{"SpeedBased", 2.0f, 0.0f, true, UpdateType::Frame, 1, 30},
                      TimingCase{"Late", 0.0f, 0.0f, false, UpdateType::Late, 1, 1},
                      // The first physics step of a 60 Hz run comes in frame 2;
                      // 25 steps of 0.02 s end in frame 30.
                      TimingCase{"Physics", 0.5f, 0.0f, false, UpdateType::Physics, 2, 30},
                      TimingCase{"PhysicsZero", 0.0f, 0.0f, false, UpdateType::Physics, 2, 2},
                      TimingCase{"PhysicsSpeedBased", 2.0f, 0.0f, true, UpdateType::Physics, 2,
                                 30}),
    [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, PhysicsTweenCountsSteps) {
  std::int64_t steps = -1;
  Value(1.0f, 0.5f).SetUpdate(UpdateType::Physics).OnComplete([&] {
    steps = ctx.time().physicsStepCount();
  });
  Frames(60);
  // 0.5 s in steps of 0.02 s is 25, whatever the frame rate.
  EXPECT_EQ(steps, 25);
}

TEST_F(TweenTest, StartValueIsReadAtTheFirstUpdate) {
  Value(1.0f, 1.0f);
  value = 0.5f;  // changed after creation, before the first update
  Frames(30);
  // Half the time covers half of what is left from 0.5: 0.5 + 0.5 × 0.5 = 0.75. A start read at
  // creation would give 0.5.
  EXPECT_NEAR(value, 0.75f, 1e-4f);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
  Value(1.0f, 0.5f).SetDelay(0.5f);
  Frames(10);
  // Changed in frame 10, inside the delay that lasts until frame 30, so the tween must not have
  // read its start yet.
  value = 0.5f;
  Frames(35);  // 15 frames into the run
  EXPECT_NEAR(value, 0.75f, 1e-4f);
}

TEST_F(TweenTest, LaterOfTwoTweensOnOneValueWritesLast) {
  Value(10.0f, 1.0f);
  Value(-10.0f, 1.0f);
  Frames(1);
  // The sign tells who wrote last. Even if the second tween starts from the 10/60 = 0.167 that the
  // first has just written, one step towards -10 takes it below zero.
  EXPECT_LT(value, 0.0f);
}

TEST_F(TweenTest, CreationOrderHoldsAcrossValueTypesAndEases) {
  std::string writers;
  const auto write = [&](char who, float v) {
    writers += who;
    value = v;
  };
  // The getter returns a constant 0, so no tween here depends on what another wrote; only the
  // order of the writes is under test.
  const auto number = [&](char who, float end, Ease ease) {
    tm.To<float>([] { return 0.0f; }, [write, who](const float& v) { write(who, v); }, end, 1.0f)
        .SetEase(ease);
  };
  number('a', 10.0f, Ease::Linear);
  // A different value type in the middle of the row, and different eases after it, would upset the
  // order if tweens were stepped in groups by type or by ease.
  tm.To<Vector3>([] { return Vector3(0.0f); }, [&](const Vector3& v) { write('b', v.x); },
                 Vector3(30.0f), 1.0f);
  number('c', -10.0f, Ease::OutBack);
  number('d', 20.0f, Ease::Linear);
  number('e', -10.0f, Ease::InOutSine);
  Frames(2);
  EXPECT_EQ(writers, "abcdeabcde");
  EXPECT_LT(value, 0.0f);  // the last made wrote last
}

TEST_F(TweenTest, AnEaseChangedWhileRunningServesFromTheNextStep) {
  float other = 0.0f;
  auto t = Value(1.0f, 1.0f);
  tm.To<float>([&] { return other; }, [&](const float& v) { other = v; }, 1.0f, 1.0f)
      .SetEase(Ease::Linear);
  Frames(30);
  t.SetEase(Ease::InQuad);
  Frames(1);
  const float at = 31.0f / 60.0f;
  // The time already run is kept and only the curve changes: at frame 31 InQuad gives (31/60)² =
  // 0.267, where the linear ease would give 0.517.
  EXPECT_NEAR(value, at * at, 1e-4f);
  EXPECT_NEAR(other, at, 1e-4f);  // its neighbour keeps its own ease
}

TEST_F(TweenTest, CreationOrderHoldsAcrossUpdateTypeChanges) {
  auto a = Value(10.0f, 1.0f);
  auto b = Value(-10.0f, 1.0f);
  // The later tween is moved first. If a change of update type put a tween at the back of its new
  // list, the first tween would end up last and leave the value above zero.
  b.SetUpdate(UpdateType::Late);
  a.SetUpdate(UpdateType::Late);
  Frames(1);
  EXPECT_LT(value, 0.0f);  // b was made last, so it still writes last
}

TEST_F(TweenTest, TimeScalesSlowATween) {
  std::int64_t done = -1;
  Value(1.0f, 0.5f).SetTimeScale(0.5f).OnComplete([&] { done = FrameNow(); });
  Frames(30);
  // 30 frames at half speed are 0.25 s of the tween's own time, half of its 0.5 s.
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  ctx.time().SetTimeScale(0.0f);  // the global scale freezes it
  Frames(30);
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  ctx.time().SetTimeScale(1.0f);
  Frames(30);
  // 30 frames of running, 30 frozen and 30 more of running; the frozen ones add nothing to the
  // tween's time.
  EXPECT_EQ(done, 90);
}

TEST_F(TweenTest, TimeScaleIsItselfTweenable) {
  // A scale of 0 holds the tween still, so any rise of the value comes from the ramp that lifts
  // the scale.
  auto t = Value(100.0f, 100.0f).SetTimeScale(0.0f);
  auto ramp = DOTimeScale(t, 1.0f, 0.5f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_FLOAT_EQ(t.timeScale(), 1.0f);
  EXPECT_GT(value, 0.0f);
  // A ramp of a killed tween dies with it.
  auto again = DOTimeScale(t, 0.0f, 1.0f);
  t.Kill();
  // The ramp gets one update in which to notice that the tween it drives is gone.
  Frames(1);
  EXPECT_FALSE(again.IsActive());
  // A ramp asked for on a dead tween yields an invalid handle, not a tween with nothing to drive.
  EXPECT_FALSE(DOTimeScale(t, 1.0f, 1.0f).IsValid());
}

TEST_F(TweenTest, IntAndColourTweensBlendAndRound) {
  int money = 0;
  Color c = Color::Black();
  tm.To<int>([&] { return money; }, [&](const int& v) { money = v; }, 10, 1.0f)
      .SetEase(Ease::Linear);
  tm.To<Color>([&] { return c; }, [&](const Color& v) { c = v; }, Color::White(), 1.0f)
      .SetEase(Ease::Linear);
  Frames(15);           // a quarter
  EXPECT_EQ(money, 3);  // 2.5 rounds away from zero
  EXPECT_NEAR(c.r, 0.25f, 1e-4f);
  // Both ends are opaque, so the alpha must stay 1 while the other channels blend.
  EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST_F(TweenTest, QuaternionTweenTakesTheShortWay) {
  Quaternion q = math::Euler(0, 350, 0);
  tm.To<Quaternion>([&] { return q; }, [&](const Quaternion& v) { q = v; }, math::Euler(0, 10, 0),
                    20.0f)
      .SetSpeedBased()  // 20 degrees at 20 degrees a second
      .SetEase(Ease::Linear);
  Frames(30);
  // From 350 to 10 degrees is 20 the short way, through 0, and 340 the long way, which would stand
  // at 180 at half time. The comparison uses DeltaAngle because the yaw may read as just under 360
  // or just over 0.
  EXPECT_NEAR(math::DeltaAngle(math::ToEuler(q).y, 0.0f), 0.0f, 0.05f);
  Frames(30);
  EXPECT_NEAR(math::DeltaAngle(math::ToEuler(q).y, 10.0f), 0.0f, 0.05f);
}

TEST_F(TweenTest, RelativeTweenMovesByAnAmount) {
  value = 2.0f;
  // A relative end is added to the start value: 2 + 3 = 5.
  Value(3.0f, 0.5f).SetRelative();
  Frames(30);
  EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenTest, PausedCreationWaitsForPlay) {
  auto t = Value(1.0f, 0.5f).SetPaused(true);
  Frames(10);
  EXPECT_TRUE(writes.empty());
  // Set while the tween is still paused. Play must start from here: 15 of 30 frames from 0.5 to 1
  // gives 0.75.
  value = 0.5f;
  t.Play();
  Frames(15);
  EXPECT_NEAR(value, 0.75f, 1e-4f);
}

// [SECTION] Loops

struct LoopCase {
  std::string name;
  LoopType type;
  int loops;
  float at40;  // at frame 40 (10 frames into the second loop)
  float end;
  std::int64_t completeFrame;  // -1: never
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, LoopsOfEachType) {
  const LoopCase c = GetParam();
  std::int64_t done = -1;
  int steps = 0;
  auto t =
      Value(1.0f, 0.5f).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
        // Stays at -1 if the tween never completes, which is what the endless case expects.
        done = FrameNow();
      });
  Frames(40);
  EXPECT_NEAR(value, c.at40, 1e-4f);
  Frames(160);
  EXPECT_EQ(done, c.completeFrame);
  if (c.completeFrame >= 0) {
    EXPECT_NEAR(value, c.end, 1e-5f);
    EXPECT_EQ(steps, c.loops);
  } else {
    EXPECT_TRUE(t.IsPlaying());
    // 200 frames at 30 a loop are 6 whole loops, 180 frames, and 20 frames of the seventh.
    EXPECT_EQ(t.CompletedLoops(), 6);
    EXPECT_EQ(steps, 6);
  }
}

// At frame 40 the second loop is 10/30 done: Restart shows 1/3, Yoyo 1 - 1/3 and Incremental 1 +
// 1/3. Yoyo ends at the start value after an even number of loops and at the end value after an
// odd one. The end given for Endless is not read, as that case never completes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenLoopTest,
    ::testing::Values(LoopCase{"Restart", LoopType::Restart, 2, 1.0f / 3.0f, 1.0f, 60},
                      LoopCase{"YoyoTwice", LoopType::Yoyo, 2, 2.0f / 3.0f, 0.0f, 60},
                      LoopCase{"YoyoThrice", LoopType::Yoyo, 3, 2.0f / 3.0f, 1.0f, 90},
                      LoopCase{"Incremental", LoopType::Incremental, 3, 4.0f / 3.0f, 3.0f, 90},
                      LoopCase{"Endless", LoopType::Restart, -1, 1.0f / 3.0f, 0.0f, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, EndlessZeroLengthTweenRunsOnceAnUpdate) {
  int loops = 0;
  Value(1.0f, 0.0f).SetLoops(-1).OnStepComplete([&] { ++loops; });
  Frames(5);
  // Each update runs one loop and stops, since a loop without length would otherwise repeat
  // forever within a single update.
  EXPECT_EQ(loops, 5);
}

// [SECTION] Kill and complete

TEST_F(TweenTest, KillWithoutCompleteStopsWhereItIs) {
  int completes = 0;
  int kills = 0;
  auto t = Value(1.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Frames(30);
  t.Kill();
  const float at = value;
  Frames(60);
  EXPECT_EQ(value, at);
  EXPECT_EQ(completes, 0);
  // OnKill runs for a tween that is stopped early too, while OnComplete stays silent.
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);  // a dead handle is harmless
  t.Restart();
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  int completes = 0;
  auto t = Value(1.0f, 1.0f).SetLoops(3, LoopType::Incremental).OnComplete([&] { ++completes; });
  Frames(10);
  t.Kill(true);
  // Completing covers all the loops that are left, not just the current one: three increments of 1
  // from 0 end at 3.
  EXPECT_FLOAT_EQ(value, 3.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithCompleteBeforeTheStartReadsTheStart) {
  value = 4.0f;
  auto t = Value(2.0f, 1.0f).SetRelative();
  // No frame has run, so the start has not been read. The kill has to read it first to find the
  // relative end, 4 + 2 = 6.
  t.Kill(true);
  EXPECT_FLOAT_EQ(value, 6.0f);
}

TEST_F(TweenTest, KillAndCompleteByTarget) {
  GameObject& a = Make("a");
  GameObject& b = Make("b");
  int completes = 0;
  float other = 0.0f;
  Value(1.0f, 1.0f).SetTarget(a).OnComplete([&] { ++completes; });
  // On a different update type from the first, so a kill by target has to look through more than
  // the frame tweens.
  Value(1.0f, 1.0f).SetTarget(a).SetUpdate(UpdateType::Physics);
  tm.To<float>([&] { return other; }, [&](const float& v) { other = v; }, 1.0f, 1.0f).SetTarget(b);
  EXPECT_TRUE(tm.IsTweening(a));
  // The count returned is the number of tweens hit; the same call just below finds none left and
  // returns 0.
  EXPECT_EQ(tm.Kill(a, false), 2);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(tm.IsTweening(a));
  EXPECT_EQ(tm.Kill(a), 0);
  // Completing also ends the tween, which is why the active count is 0 afterwards.
  EXPECT_EQ(tm.Complete(b), 1);
  EXPECT_FLOAT_EQ(other, 1.0f);
  EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST_F(TweenTest, PausePlayAndRestartByTarget) {
  GameObject& o = Make("o");
  Value(1.0f, 1.0f).SetTarget(o);
  Frames(15);
  EXPECT_EQ(tm.Pause(o), 1);
  const float at = value;
  Frames(15);
  EXPECT_EQ(value, at);
  EXPECT_EQ(tm.Play(o), 1);
  Frames(15);
  // 15 frames before the pause and 15 after it make 30 of 60; the paused frames do not count.
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  EXPECT_EQ(tm.Restart(o), 1);  // back to the start value at once
  EXPECT_FLOAT_EQ(value, 0.0f);
  Frames(60);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, UnscaledTweenIgnoresTheGlobalTimeScale) {
  ctx.time().SetTimeScale(0.0f);
  // The second argument takes the tween off the global time scale, so it runs its 30 frames
  // although game time stands still.
  Value(1.0f, 0.5f).SetUpdate(UpdateType::Frame, true);
  Frames(30);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, ReplacingAFillKeepsOnlyTheLastCallbacks) {
  // Kill every tween of the target, then start anew, inside one call.
  GameObject& image = Make("image");
  std::vector<std::string> ends;
  auto fill = [&](float to, const std::string& name) {
    // Kills without completing, so a fill that is replaced does not report its end.
    tm.Kill(image);
    Value(to, 0.1f).SetTarget(image).SetUpdate(UpdateType::Physics).OnComplete([&ends, name] {
      ends.push_back(name);
    });
  };
  fill(1.0f, "first");
  // Frame 2 brings the first physics step, so the first fill is under way but not finished: 0.1 s
  // needs 5 steps.
  Frames(2);
  fill(0.0f, "second");
  Frames(30);
  EXPECT_EQ(ends, (std::vector<std::string>{"second"}));
  EXPECT_FLOAT_EQ(value, 0.0f);
}

// [SECTION] Re-entrancy from callbacks

TEST_F(TweenTest, CompletionThatKillsItself) {
  int kills = 0;
  // Declared before the tween is made so that the callback can capture it. The assignment below is
  // done before any update can run the callback.
  Tween t;
  t = Value(1.0f, 0.1f).OnComplete([&] { t.Kill(true); }).OnKill([&] { ++kills; });
  Frames(20);
  // A single kill, although the callback asks for a completing kill during the completion itself
  // and the tween then ends as well. Neither may start the other again.
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CompletionThatRestartsItself) {
  int completes = 0;
  Tween t;
  t = Value(1.0f, 0.5f).OnComplete([&] {
    // Whether the tween dies can be settled only after this callback returns, because a restart in
    // here must keep it alive.
    if (++completes < 3) t.Restart();
  });
  Frames(200);
  EXPECT_EQ(completes, 3);
  EXPECT_FALSE(t.IsActive());  // the last completion let it die
}

TEST_F(TweenTest, CompletionThatStartsATweenOnTheSameTarget) {
  GameObject& o = Make("o");
  std::int64_t first = -1;
  std::int64_t second = -1;
  Value(1.0f, 0.0f).SetTarget(o).OnComplete([&] {
    tm.Kill(o);  // kills itself (already complete) and nothing else
    // Adds a tween while the manager is in the middle of an update. Running it in the same pass
    // would let a chain of zero-length tweens go on without end.
    Value(5.0f, 0.0f).SetTarget(o).OnComplete([&] { second = FrameNow(); });
    first = FrameNow();
  });
  Frames(3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);  // never inside the pass that made it
  EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenTest, UpdateCallbackKillingEveryTweenOfItsTarget) {
  GameObject& o = Make("o");
  int updates = 0;
  Value(1.0f, 1.0f).SetTarget(o).OnUpdate([&] {
    ++updates;
    // Completing calls OnUpdate once more, and that call asks for the kill again. The inner
    // request must find the tween already ending, or the calls would nest without end.
    tm.Kill(o, true);
  });
  Value(2.0f, 1.0f).SetTarget(o);
  Frames(5);
  EXPECT_EQ(updates, 2);  // once, and once more when Kill(true) completes it
  // The same call also completes the second tween on the target, which writes its end value of 2.
  EXPECT_FLOAT_EQ(value, 2.0f);
  EXPECT_EQ(tm.ActiveCount(), 0u);
}

// [SECTION] Target and handle lifetime

TEST_F(TweenTest, TweenDiesWithItsTarget) {
  GameObject& o = Make("o");
  int completes = 0;
  auto move =
      DOMove(o.transform(), Vector3(10.0f, 0.0f, 0.0f), 1.0f).OnComplete([&] { ++completes; });
  auto t = Value(1.0f, 1.0f).SetTarget(o.transform());
  Frames(10);
  ctx.Destroy(o);
  // Counted right after the destroy, so a single later write would show.
  const std::size_t before = writes.size();
  EXPECT_FALSE(move.IsActive());  // from the call on
  Frames(100);                    // the object is freed at the end of the first of these
  EXPECT_EQ(writes.size(), before);
  // Losing the target ends a tween without completing it, so callbacks meant for a finished move
  // do not run.
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
  move.Kill(true);  // harmless
  EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST_F(TweenTest, TargetDestroyedInsideItsOwnCallback) {
  GameObject& o = Make("o");
  int updates = 0;
  Value(1.0f, 1.0f).SetTarget(o).OnUpdate([&] {
    ++updates;
    ctx.Destroy(o);
  });
  Frames(3);
  EXPECT_EQ(updates, 1);
  // Only the write that came before the callback; the two later frames step nothing.
  EXPECT_EQ(writes.size(), 1u);
}

TEST_F(TweenTest, HandleOutlivesItsContext) {
  Tween kept;
  {
    Context other;
    HeadlessHost h(other);
    float v = 0.0f;
    kept = TweenManager::Of(other).To<float>([&] { return v; }, [&](const float& x) { v = x; },
                                             1.0f, 1.0f);
    h.RunFrames(2);
    EXPECT_TRUE(kept.IsActive());
  }
  EXPECT_FALSE(kept.IsActive());
  // The value that the tween's setter refers to went out of scope with the block, so neither call
  // may reach the setter.
  kept.Kill(true);
  kept.Restart();
}

// A tween, a sequence and the sequence's child, each holding a handle to its
// own tween in a callback; returns watchers of the three.
std::vector<std::weak_ptr<detail::TweenBase>> SelfHeldTweens(TweenManager& m, float& slot,
                                                             float duration) {
  auto make = [&] {
    return m.To<float>([&slot] { return slot; }, [&slot](const float& v) { slot = v; }, 1.0f,
                       duration);
  };
  Tween single = make();
  // The tween owns the callback and the callback holds a handle to the tween. If handles share
  // ownership, reference counts alone never free such a ring, so the callbacks have to be dropped
  // when the tween is done.
  single.OnComplete([single] { (void)single.IsActive(); });
  single.OnKill([single] { (void)single.IsActive(); });
  Tween child = make();
  Sequence seq = m.MakeSequence();
  seq.Append(child).AppendCallback([seq] { (void)seq.IsActive(); });
  // Ties child and sequence together both ways: the sequence holds the child as an item, and the
  // child's callback holds the sequence.
  child.OnUpdate([seq] { (void)seq.IsActive(); });
  // Turned into weak pointers on return, so the watchers do not themselves keep the tweens alive.
  // The local handles end here too.
  return {single.Shared(), seq.Shared(), child.Shared()};
}

int LiveCount(const std::vector<std::weak_ptr<detail::TweenBase>>& tweens) {
  return static_cast<int>(
      std::count_if(tweens.begin(), tweens.end(), [](const auto& w) { return !w.expired(); }));
}

TEST_F(TweenTest, TweensHoldingTheirOwnHandlesAreFreedOnceDone) {
  const auto tweens = SelfHeldTweens(tm, value, 0.1f);
  // The tweens last 0.1 s, 6 frames, so after 2 frames all three must still be alive; the 20
  // frames further on see them finished.
  Frames(2);
  EXPECT_EQ(LiveCount(tweens), 3);
  Frames(20);
  EXPECT_EQ(tm.ActiveCount(), 0u);
  EXPECT_EQ(LiveCount(tweens), 0);
}

TEST_F(TweenTest, TweensHoldingTheirOwnHandlesAreFreedWithTheirContext) {
  // Lives outside the block because the tweens refer to it and must not outlast it.
  float v = 0.0f;
  std::vector<std::weak_ptr<detail::TweenBase>> tweens;
  {
    Context other;
    HeadlessHost h(other);
    // At 10 s nothing finishes in 2 frames, so the tweens have to be freed by the end of the
    // context and not by their own completion.
    tweens = SelfHeldTweens(TweenManager::Of(other), v, 10.0f);
    h.RunFrames(2);
    EXPECT_EQ(LiveCount(tweens), 3);
  }
  EXPECT_EQ(LiveCount(tweens), 0);
}

// [SECTION] Auto-kill off and reuse

TEST_F(TweenTest, AutoKillOffRestartsWithANewEndFromThePresentValue) {
  GameObject& o = Make("o");
  Transform& t = o.transform();
  auto move =
      DOLocalMove(t, Vector3(0.0f), 0.5f).SetAutoKill(false).SetPaused(true).SetEase(Ease::Linear);
  Frames(5);
  EXPECT_TRUE(move.IsActive());
  t.SetLocalPosition(Vector3(1.0f, 0.0f, 0.0f));
  // The second argument makes the tween start from the present value: from 1 to 3, half way after
  // 15 of 30 frames, gives 2.
  move.ChangeEndValue(Vector3(3.0f, 0.0f, 0.0f), true);
  move.Restart();
  Frames(15);
  EXPECT_NEAR(t.localPosition().x, 2.0f, 1e-4f);
  Frames(30);
  EXPECT_TRUE(move.IsComplete());
  EXPECT_TRUE(move.IsActive());  // kept
  EXPECT_FALSE(move.IsPlaying());
  // The same tween is used again after it completed, now from 3 back to 0. That works only because
  // auto-kill is off.
  move.ChangeEndValue(Vector3(0.0f), true);
  move.Restart();
  Frames(30);
  EXPECT_NEAR(t.localPosition().x, 0.0f, 1e-5f);
}

// [SECTION] Transform tweens

TEST_F(TweenTest, SingleAxisMoveKeepsTheOtherAxes) {
  Transform& t = Make("o").transform();
  t.SetPosition(Vector3(1.0f, 2.0f, 3.0f));
  // Keeps the default ease, as only the end position is compared and each curve ends exactly
  // there.
  DOMoveY(t, 5.0f, 0.5f);
  Frames(30);
  EXPECT_EQ(t.position(), Vector3(1.0f, 5.0f, 3.0f));
}

struct RotateCase {
  std::string name;
  RotateMode mode;
  Vector3 value;
  float quarterYaw;  // yaw after a quarter of the time, degrees in [0, 360)
  float endYaw;
};

class RotateModeTest : public TweenTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateModeTest, TurnsAsTheModeSays) {
  const RotateCase c = GetParam();
  Transform& t = Make("o").transform();
  DOLocalRotate(t, c.value, 1.0f, c.mode).SetEase(Ease::Linear);
  Frames(15);
  // A plain comparison will do, since the expected angles are far from the wrap at 360. The end
  // check below uses DeltaAngle because two full turns may read as just under 360 instead of 0.
  EXPECT_NEAR(t.localEulerAngles().y, c.quarterYaw, 0.05f);
  Frames(45);
  EXPECT_NEAR(math::DeltaAngle(t.localEulerAngles().y, c.endYaw), 0.0f, 0.05f);
}

// Fast takes 270 as 90 degrees backward, so a quarter of the way is -22.5, read as 337.5.
// FastBeyond360 turns the full 720: a quarter is 180 and the end is back at 0, where the short way
// would not move at all.
INSTANTIATE_TEST_SUITE_P(Modes, RotateModeTest,
                         ::testing::Values(RotateCase{"ShortestPath", RotateMode::Fast,
                                                      Vector3(0, 270, 0), 337.5f, 270.0f},
                                           RotateCase{"Beyond360", RotateMode::FastBeyond360,
                                                      Vector3(0, 720, 0), 180.0f, 0.0f},
                                           RotateCase{"LocalAxisAdd", RotateMode::LocalAxisAdd,
                                                      Vector3(0, 90, 0), 22.5f, 90.0f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, EndlessIncrementalSpinKeepsTurning) {
  Transform& t = Make("wheel").transform();
  // 90 degrees a second about the local Y axis, each loop going on from the last.
  auto spin = DOLocalRotate(t, Vector3(0, 90, 0), 90.0f, RotateMode::LocalAxisAdd)
                  .SetSpeedBased()
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Incremental)
                  .SetTimeScale(0.0f);
  // The time scale of 0 holds the spin without pausing it, so it can be let go later by the scale
  // alone.
  Frames(30);
  EXPECT_NEAR(t.localEulerAngles().y, 0.0f, 1e-3f);
  spin.SetTimeScale(1.0f);
  Frames(150);  // 2.5 s: 225 degrees
  // Each loop turns 90 degrees in 1 s, and two and a half loops add up to 90 + 90 + 45. Loops that
  // began again from the start would read 45 here.
  EXPECT_NEAR(t.localEulerAngles().y, 225.0f, 0.05f);
}

TEST_F(TweenTest, LookAtTurnsAboutOneAxis) {
  Transform& t = Make("o").transform();
  t.SetRotation(math::Euler(10.0f, 0.0f, 0.0f));
  // The target is as far up as it is to the side, so a free look would pitch the object by 45
  // degrees. The Y constraint leaves only the yaw of 90.
  DOLookAt(t, Vector3(10.0f, 10.0f, 0.0f), 0.5f, AxisConstraint::Y);
  Frames(30);
  const Vector3 e = t.eulerAngles();
  EXPECT_NEAR(e.y, 90.0f, 0.05f);
  EXPECT_NEAR(e.x, 10.0f, 0.05f);  // pitch kept
}

// [SECTION] Tween component

TEST_F(TweenTest, ComponentGetsANewDurationRebuildsAndPlays) {
  GameObject& o = Make("fan");
  auto& anim = o.AddComponent<TweenAnimation>();
  anim.animationType = TweenAnimationType::LocalMove;
  anim.endValueV3 = Vector3(0.0f, 0.0f, 4.0f);
  anim.ease = Ease::Linear;
  anim.autoPlay = false;
  int completes = 0;
  anim.OnComplete.Add([&] { ++completes; });
  Frames(30);
  EXPECT_EQ(o.transform().localPosition().z, 0.0f);  // built paused
  anim.duration = 0.25f;
  // The tween was built with the old duration in the first frames, so the new one takes effect
  // through a rebuild: 0.25 s is the 15 frames run below.
  anim.RecreateTweenAndPlay();
  Frames(15);
  EXPECT_FLOAT_EQ(o.transform().localPosition().z, 4.0f);
  // The listener was added to the component before the rebuild and must still be called by the new
  // tween, once.
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ComponentAutoPlaysFromItsStart) {
  GameObject& o = Make("o");
  auto& anim = o.AddComponent<TweenAnimation>();
  anim.animationType = TweenAnimationType::Scale;
  anim.endValueV3 = Vector3(2.0f);
  anim.duration = 0.5f;
  // One frame more than the 30 that 0.5 s takes, which leaves room for the component to start.
  Frames(31);
  EXPECT_EQ(o.transform().localScale(), Vector3(2.0f));
  // The tween has already ended, so this also runs the component's removal with no tween in
  // progress; the frames after it let the object be freed.
  ctx.Destroy(o);
  Frames(2);
}

}  // namespace
}  // namespace engine
