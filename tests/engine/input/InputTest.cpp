/*
 * Queues pointer, key and scripted events, runs frames, and checks the state that Input shows in
 * each. Events take effect only when a frame runs, so every test queues first, steps, then reads.
 * A finger takes one phase change per frame and its later events wait their turn, while finger 0
 * doubles as mouse button 0.
 */
#include "engine/input/Input.h"

#include <utility>
#include <vector>

#include "engine/input/Screen.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class InputTest : public testing::EngineFixture {
 protected:
  Input& input() { return ctx.Get<Input>(); }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing finger
  // fails here and yields Canceled, a phase no test in the file expects, instead of dereferencing
  // null.
  TouchPhase PhaseOf(int finger) {
    const Touch* t = input().FindTouch(finger);
    EXPECT_NE(t, nullptr) << "finger " << finger;
    return t != nullptr ? t->phase : TouchPhase::Canceled;
  }
};

TEST_F(InputTest, TouchGoesThroughItsPhasesOnePerFrame) {
  input().PointerDown(0, Vector2(10.0f, 20.0f));
  Frames(1);
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(PhaseOf(0), TouchPhase::Began);
  EXPECT_TRUE(input().GetMouseButtonDown(0));
  EXPECT_TRUE(input().GetMouseButton(0));
  EXPECT_EQ(input().mousePosition(), Vector2(10.0f, 20.0f));
  Frames(1);
  EXPECT_EQ(PhaseOf(0), TouchPhase::Stationary);
  EXPECT_FALSE(input().GetMouseButtonDown(0));
  input().PointerMove(0, Vector2(15.0f, 20.0f));
  input().PointerMove(0, Vector2(18.0f, 24.0f));
  Frames(1);
  EXPECT_EQ(PhaseOf(0), TouchPhase::Moved);
  // Both moves fall in one frame and add up: from (10, 20) to (18, 24) is (8, 4), not the (3, 4)
  // of the last move alone.
  EXPECT_EQ(input().GetTouch(0).deltaPosition, Vector2(8.0f, 4.0f));
  input().PointerUp(0, Vector2(18.0f, 24.0f));
  Frames(1);
  EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
  EXPECT_TRUE(input().GetMouseButtonUp(0));
  EXPECT_FALSE(input().GetMouseButton(0));
  // The ended touch stays readable for one frame and is gone on the next.
  Frames(1);
  EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(InputTest, DownAndUpInOneFrameAreSeenOnTwoFrames) {
  input().PointerDown(1, Vector2(5.0f));
  input().PointerUp(1, Vector2(5.0f));
  // Has to wait behind the first tap: that begins on frame 1 and ends on frame 2, so this press
  // shows on frame 3.
  input().PointerDown(1, Vector2(7.0f));
  Frames(1);
  EXPECT_EQ(PhaseOf(1), TouchPhase::Began);
  Frames(1);
  EXPECT_EQ(PhaseOf(1), TouchPhase::Ended);
  Frames(1);
  EXPECT_EQ(PhaseOf(1), TouchPhase::Began);
  EXPECT_EQ(input().FindTouch(1)->position, Vector2(7.0f));
}

// A backlog waits in order, one phase of a finger a frame, without holding
// back other fingers or keys; OnTouch tells of each change in its frame and
// of nothing that changed nothing.
TEST_F(InputTest, ABacklogIsAppliedInOrderAndEachChangeIsTold) {
  std::vector<std::pair<std::int64_t, TouchPhase>> told;
  input().OnTouch.Add([&](const Touch& t) {
    EXPECT_EQ(t.fingerId, 0);
    told.emplace_back(ctx.time().frameCount(), t.phase);
  });
  input().PointerUp(1, Vector2(1.0f));  // never down
  for (int i = 0; i < 3; ++i) {
    input().PointerDown(0, Vector2(static_cast<float>(i)));
    input().PointerDown(0, Vector2(99.0f));  // already down: changes nothing
    input().PointerUp(0, Vector2(static_cast<float>(i)));
  }
  input().KeyDown(KeyCode::Space);
  // One stray up, three rounds of three events, and one key: 1 + 9 + 1 = 11.
  EXPECT_EQ(input().pendingCount(), 11u);
  Frames(1);
  EXPECT_TRUE(input().GetKeyDown(KeyCode::Space));
  EXPECT_EQ(input().FindTouch(1), nullptr);
  // Frame 1 used up the stray up, the first down and the key. The repeated down waits although it
  // will change nothing, leaving 2 + 3 + 3 = 8.
  EXPECT_EQ(input().pendingCount(), 8u);
  Frames(10);
  EXPECT_EQ(input().pendingCount(), 0u);
  // Each round takes three frames: down, the repeated down, up. The repeat uses up frames 2, 5 and
  // 8 without a callback, hence the gaps after each Began.
  const std::vector<std::pair<std::int64_t, TouchPhase>> expected = {
      {1, TouchPhase::Began}, {3, TouchPhase::Ended}, {4, TouchPhase::Began},
      {6, TouchPhase::Ended}, {7, TouchPhase::Began}, {9, TouchPhase::Ended}};
  EXPECT_EQ(told, expected);
}

TEST_F(InputTest, SecondFingerKeepsTheFirstAndOnlyFingerZeroIsTheMouse) {
  input().PointerDown(0, Vector2(1.0f));
  Frames(1);
  input().PointerDown(3, Vector2(9.0f));
  Frames(1);
  ASSERT_EQ(input().touchCount(), 2);
  EXPECT_EQ(input().GetTouch(0).fingerId, 0);
  // The index is the position in the touch list, not the finger id: finger 3 sits at index 1.
  EXPECT_EQ(input().GetTouch(1).phase, TouchPhase::Began);
  EXPECT_FALSE(input().GetMouseButtonDown(0));
  EXPECT_EQ(input().mousePosition(), Vector2(1.0f));
}

TEST_F(InputTest, KeysAndOtherMouseButtons) {
  input().KeyDown(KeyCode::Space);
  input().MouseButtonDown(1, Vector2(3.0f));
  Frames(1);
  EXPECT_TRUE(input().GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input().GetKey(KeyCode::Space));
  EXPECT_TRUE(input().GetMouseButtonDown(1));
  // Button 1 makes no touch, unlike finger 0, which works the other way and drives button 0.
  EXPECT_EQ(input().touchCount(), 0);
  input().KeyUp(KeyCode::Space);
  Frames(1);
  EXPECT_FALSE(input().GetKey(KeyCode::Space));
  EXPECT_TRUE(input().GetKeyUp(KeyCode::Space));
  EXPECT_TRUE(input().GetMouseButton(1));
}

TEST_F(InputTest, ScriptedTapIsADownAndAnUpOneFrameApart) {
  auto& script = input().AddSource<ScriptedInput>(ctx);
  script.Tap(0.05, Vector2(100.0f, 200.0f), 2);
  script.Down(0.1, Vector2(1.0f));
  std::vector<TouchPhase> seen;
  // Eight frames reach past the 0.1 mark, so both script entries run. Frames without finger 2 add
  // nothing, so two entries mean the tap lasted exactly two frames.
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    if (const Touch* t = input().FindTouch(2)) seen.push_back(t->phase);
  }
  EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
  // The scripted Down names no finger and arrives as finger 0; with no Up scripted, it stays held.
  EXPECT_TRUE(input().GetMouseButton(0));
  EXPECT_TRUE(script.Finished());
}

TEST_F(InputTest, ScriptRunsWhileTimeIsStopped) {
  // A script clocked by scaled time would never reach 0.03 here.
  ctx.time().SetTimeScale(0.0f);
  input().AddSource<ScriptedInput>(ctx).Down(0.03, Vector2(1.0f));
  Frames(3);
  EXPECT_EQ(input().touchCount(), 1);
}

TEST_F(InputTest, HeadlessScreenIsPortrait) {
  auto& screen = ctx.Get<Screen>();
  EXPECT_EQ(screen.width(), 1080);
  EXPECT_EQ(screen.height(), 1920);
  // A zero width is raised to 1.
  screen.SetSize(0, 600);
  EXPECT_EQ(screen.width(), 1);
}

}  // namespace
}  // namespace engine
