/*
 * Checks the host that drives frames: when pause, focus and quit requests reach behaviours, how
 * fixed frame time adds up, and how hooks behave when they change the hook list while it runs.
 * Requests are only noted when made, so the tests run a frame before they look for the effect.
 */
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class AppListener : public Behaviour {
 public:
  using Behaviour::Behaviour;
  std::vector<std::string> log;
  void Update() override { log.push_back("update"); }
  void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
  void OnApplicationFocus(bool f) override { log.push_back(f ? "focus" : "blur"); }
  void OnApplicationQuit() override { log.push_back("quit"); }
};

class HostTest : public testing::EngineFixture {};

TEST_F(HostTest, RequestsAreRaisedAtTheNextFrameBoundary) {
  auto& l = Make().AddComponent<AppListener>();
  Frames(1);
  host.RequestFocus(false);
  host.RequestPause(true);
  EXPECT_EQ(l.log, (std::vector<std::string>{"update"}));
  Frames(1);
  // Both calls come ahead of the frame's update, in the order they were requested.
  EXPECT_EQ(l.log, (std::vector<std::string>{"update", "blur", "pause", "update"}));
  EXPECT_TRUE(ctx.app().isPaused());
  EXPECT_FALSE(ctx.app().isFocused());
}

TEST_F(HostTest, QuitFromGameCodeEndsAfterTheFrame) {
  auto& l = Make().AddComponent<AppListener>();
  Frames(2);
  ctx.app().Quit();
  Frames(1);
  EXPECT_FALSE(host.Running());
  Frames(5);
  // The frame in which Quit is pending runs in full, giving the third update, and the five asked
  // for afterwards do nothing.
  EXPECT_EQ(l.log, (std::vector<std::string>{"update", "update", "update", "quit"}));
}

TEST_F(HostTest, DisabledBehaviourGetsNoApplicationCalls) {
  auto& l = Make().AddComponent<AppListener>();
  l.SetEnabled(false);
  host.RequestPause(true);
  Frames(1);
  EXPECT_TRUE(l.log.empty());
}

TEST_F(HostTest, FixedFrameTimeIsDeterministic) {
  host.RunSeconds(2.0);
  // At 60 frames a second, 2 s is 120 frames, and steps of 0.02 s make 100.
  EXPECT_EQ(ctx.time().frameCount(), 120);
  EXPECT_NEAR(ctx.time().time(), 2.0, 1e-9);
  EXPECT_EQ(ctx.time().physicsStepCount(), 100);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(HostTest, HooksMayRemoveThemselvesAndAddOthersWhileRunning) {
  std::vector<std::string> log;
  int self = 0;
  // The id is stored when AddHook returns, before any frame runs, so the hook can read it through
  // the reference to remove itself.
  self = ctx.AddHook(Phase::FrameTweens, [&] {
    log.push_back("self");
    ctx.RemoveHook(self);
    ctx.AddHook(Phase::FrameTweens, [&] { log.push_back("added"); });
  });
  ctx.AddHook(
      Phase::FrameTweens, [&] { log.push_back("other"); }, 1);
  Frames(2);
  // The hook added in the first frame waits for the second. It then runs ahead of "other", whose
  // order is 1.
  EXPECT_EQ(log, (std::vector<std::string>{"self", "other", "added", "other"}));
}

TEST_F(HostTest, HookRemovedByAnEarlierOneIsSkippedAndTheRestKeepOrder) {
  std::vector<int> log;
  std::vector<int> ids;
  for (int i = 0; i < 20; ++i) {
    ids.push_back(ctx.AddHook(
        Phase::Followers, [&log, i] { log.push_back(i); }, i % 3));
  }
  // Order -1 runs before the rest, so hook 19 is gone before its turn, which would have come after
  // 13.
  ctx.AddHook(
      Phase::Followers, [&] { ctx.RemoveHook(ids[19]); }, -1);
  for (int i = 0; i < 19; i += 2) ctx.RemoveHook(ids[static_cast<std::size_t>(i)]);
  Frames(1);
  // Order 0 first, then 1, then 2, each in registration order.
  EXPECT_EQ(log, (std::vector<int>{3, 9, 15, 1, 7, 13, 5, 11, 17}));
}

}  // namespace
}  // namespace engine
