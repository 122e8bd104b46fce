/*
 * Checks coroutines that a behaviour owns and the engine resumes. StartRoutine runs the body at
 * once up to its first wait, and each kind of wait then decides in which frame, and where in it,
 * the body goes on. The tests note the frame number at each step, with 0 meaning before any frame
 * has run. The last tests cover what ends a routine: stopping it, or changes to its owner.
 */
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class Host : public Behaviour {
 public:
  using Behaviour::Behaviour;
};

class RoutineTest : public testing::EngineFixture {
 protected:
  RoutineTest() : owner(Make("owner").AddComponent<Host>()) {}
  // Frame in which each step of a routine ran.
  std::vector<std::int64_t> marks;
  void Mark() { marks.push_back(ctx.time().frameCount()); }
  Host& owner;
};

TEST_F(RoutineTest, StartRunsToFirstWait) {
  // The coroutine reads its captures through the lambda, so body has to stay alive as long as the
  // routine may run.
  auto body = [this]() -> Routine {
    Mark();
    co_await NextFrame();
    Mark();
  };
  RoutineHandle h = owner.StartRoutine(body());
  // 0 shows that the first part ran inside StartRoutine.
  EXPECT_EQ(marks, (std::vector<std::int64_t>{0}));
  EXPECT_TRUE(h.IsRunning());
  Frames(1);
  EXPECT_EQ(marks, (std::vector<std::int64_t>{0, 1}));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, NextFrameYieldsOncePerPass) {
  auto body = [this]() -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await NextFrame();
      Mark();
    }
  };
  owner.StartRoutine(body());
  Frames(5);
  EXPECT_EQ(marks, (std::vector<std::int64_t>{1, 2, 3}));
}

struct SecondsCase {
  float seconds;
  std::int64_t frame;  // at 60 frames a second
};

class WaitSecondsTest : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(WaitSecondsTest, ResumesOnTheFrameTheTimeIsReached) {
  // Passed as a parameter and so copied into the coroutine, where it outlasts the call.
  auto body = [this](float s) -> Routine {
    co_await WaitSeconds(s);
    Mark();
  };
  owner.StartRoutine(body(GetParam().seconds));
  EXPECT_TRUE(marks.empty());  // even a wait of 0 yields
  // Longer than the longest case, so a routine that resumed twice would show up.
  Frames(120);
  EXPECT_EQ(marks, (std::vector<std::int64_t>{GetParam().frame}));
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitSecondsTest,
                         ::testing::Values(SecondsCase{0.0f, 1}, SecondsCase{1.0f / 60.0f, 1},
                                           SecondsCase{0.5f, 30}, SecondsCase{1.0f, 60}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(RoutineTest, ScaledWaitFreezesAtTimeScaleZero) {
  auto body = [this]() -> Routine {
    co_await WaitSeconds(0.1f);
    Mark();
  };
  ctx.time().SetTimeScale(0.0f);
  owner.StartRoutine(body());
  Frames(60);
  EXPECT_TRUE(marks.empty());
  ctx.time().SetTimeScale(1.0f);
  // 0.1 s takes 6 frames at full speed; the 60 frozen frames count for nothing.
  Frames(6);
  EXPECT_EQ(marks.size(), 1u);
}

TEST_F(RoutineTest, ConditionTestedAtStartAndEachPass) {
  bool flag = true;
  auto body = [&]() -> Routine {
    co_await WaitUntil([&] { return flag; });
    Mark();  // no yield: held already
    flag = false;
    co_await WaitUntil([&] { return flag; });
    Mark();
  };
  owner.StartRoutine(body());
  EXPECT_EQ(marks, (std::vector<std::int64_t>{0}));
  Frames(3);
  flag = true;
  Frames(1);
  // The second wait fails in frames 1 to 3 and passes in frame 4, the first after the flag is set.
  EXPECT_EQ(marks, (std::vector<std::int64_t>{0, 4}));
}

TEST_F(RoutineTest, PhysicsAndEndOfFrameWaits) {
  std::vector<std::string> order;
  struct Upd : Behaviour {
    using Behaviour::Behaviour;
    std::vector<std::string>* order = nullptr;
    void Update() override { order->push_back("update"); }
  };
  Make().AddComponent<Upd>().order = &order;
  auto physics = [&]() -> Routine {
    co_await NextPhysicsStep();
    order.push_back("physics");
  };
  auto end = [&]() -> Routine {
    co_await EndOfFrame();
    order.push_back("end");
  };
  owner.StartRoutine(physics());
  owner.StartRoutine(end());
  // Gives the single frame a physics step, so that all three points are reached in it.
  ctx.time().SetFixedDeltaTime(1.0f / 60.0f);
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"physics", "update", "end"}));
}

TEST_F(RoutineTest, WaitingForAnotherRoutine) {
  auto inner = [this]() -> Routine {
    co_await WaitSeconds(0.1f);
    Mark();
  };
  auto instant = []() -> Routine { co_return; };
  auto outer = [&]() -> Routine {
    // The outer routine waits on the handle; one that has already ended lets it go straight on.
    co_await owner.StartRoutine(instant());
    Mark();  // same frame: the awaited routine ended at once
    co_await owner.StartRoutine(inner());
    Mark();
  };
  owner.StartRoutine(outer());
  EXPECT_EQ(marks, (std::vector<std::int64_t>{0}));
  Frames(10);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[1], marks[2]);  // goes on in the frame the inner one ended
}

TEST_F(RoutineTest, StopByHandleAndFromInside) {
  RoutineHandle self;
  auto body = [&]() -> Routine {
    Mark();
    co_await NextFrame();
    // self is filled in when StartRoutine returns, so the body can use it only after its first
    // wait.
    owner.StopRoutine(self);
    Mark();  // runs on to the next wait
    co_await NextFrame();
    Mark();
  };
  self = owner.StartRoutine(body());
  Frames(3);
  EXPECT_EQ(marks, (std::vector<std::int64_t>{0, 1}));
  EXPECT_FALSE(self.IsRunning());

  auto loop = [this]() -> Routine {
    while (true) {
      co_await NextFrame();
      Mark();
    }
  };
  marks.clear();
  RoutineHandle h = owner.StartRoutine(loop());
  Frames(2);
  // The handle stops the endless loop from outside, after two marks, and the frames that follow
  // add none.
  owner.StopRoutine(h);
  Frames(2);
  EXPECT_EQ(marks.size(), 2u);
}

struct EndCase {
  const char* name;
  // A plain function pointer, so the lambdas given for it cannot capture and get the context and
  // owner as arguments.
  void (*act)(Context&, Host&);
  bool ends;
};

class RoutineEndTest : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoutineEndTest, OwnerChanges) {
  auto loop = [this]() -> Routine {
    while (true) {
      co_await NextFrame();
      Mark();
    }
  };
  RoutineHandle h = owner.StartRoutine(loop());
  Frames(1);
  GetParam().act(ctx, owner);
  // Checked straight after the change and again two frames later, so the routine has to end at
  // once, and one that goes on has to last.
  EXPECT_EQ(h.IsRunning(), !GetParam().ends) << GetParam().name;
  Frames(2);
  EXPECT_EQ(h.IsRunning(), !GetParam().ends) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Owner, RoutineEndTest,
    ::testing::Values(
        EndCase{"disable", [](Context&, Host& h) { h.SetEnabled(false); }, false},
        EndCase{"deactivate", [](Context&, Host& h) { h.gameObject().SetActive(false); }, true},
        EndCase{"destroy", [](Context& c, Host& h) { c.Destroy(h.gameObject()); }, true},
        EndCase{"destroy component", [](Context& c, Host& h) { c.Destroy(h); }, true},
        EndCase{"deactivate parent",
                [](Context& c, Host& h) {
                  GameObject& p = c.CreateObject("p");
                  h.transform().SetParent(&p.transform());
                  p.SetActive(false);
                },
                true}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest takes only letters, digits and underscores in parameter names, so the spaces
      // are replaced.
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

TEST_F(RoutineTest, DeactivatingOwnOwnerRunsToNextWait) {
  auto body = [this]() -> Routine {
    // Ends the routine from within. The code up to the next wait still runs, so there is one mark,
    // and the handle no longer reports it running.
    owner.gameObject().SetActive(false);
    Mark();
    co_await NextFrame();
    Mark();
  };
  RoutineHandle h = owner.StartRoutine(body());
  EXPECT_EQ(marks.size(), 1u);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, StartOnInactiveObjectStartsNothing) {
  auto body = [this]() -> Routine {
    Mark();
    co_return;
  };
  owner.gameObject().SetActive(false);
  // Not even the part before the first wait runs. An error is logged and the handle reports
  // nothing running.
  RoutineHandle h = owner.StartRoutine(body());
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(marks.empty());
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "inactive"));
}

}  // namespace
}  // namespace engine
