/*
 * Checks events with many handlers and callbacks with one. A raise works through a snapshot of the
 * handlers, so adding, removing, clearing or even destroying the event during it affects later
 * raises only. A destroyed owner is the exception: its handlers are skipped at once. The tests
 * have handlers change the event they run in and then compare what a further raise does.
 */
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class Listener : public Behaviour {
 public:
  using Behaviour::Behaviour;
  int calls = 0;
  void Hit(int) { ++calls; }
};

class EventTest : public testing::EngineFixture {};

TEST_F(EventTest, SubscriptionOrderAndSnapshot) {
  Event<int> ev;
  std::vector<std::string> log;
  // Declared ahead of the first handler, which captures it by reference and reads it once the id
  // has been filled in below.
  Event<int>::Id second = 0;
  ev.Add([&](int) {
    log.push_back("a");
    ev.Add([&](int) { log.push_back("late"); });  // runs from the next raise
    ev.Remove(second);                            // still runs in this one
  });
  second = ev.Add([&](int) { log.push_back("b"); });
  ev.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  log.clear();
  ev.Invoke(2);
  // The handler adds another "late" on this raise too, but that one would first run on a third.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
}

TEST_F(EventTest, ClearDuringRaiseStillRunsSnapshot) {
  Event<> ev;
  int calls = 0;
  ev.Add([&] {
    ++calls;
    ev.Clear();
  });
  ev.Add([&] { ++calls; });
  ev.Invoke();
  EXPECT_EQ(calls, 2);
  ev.Invoke();
  EXPECT_EQ(calls, 2);
}

TEST_F(EventTest, DestroyedOwnerIsNeverCalled) {
  Event<int> ev;
  auto& a = Make("a").AddComponent<Listener>();
  auto& b = Make("b").AddComponent<Listener>();
  ev.Add(&a, &Listener::Hit);
  ev.Add(b, [&b](int v) { b.Hit(v); });
  ev.Invoke(1);
  ctx.Destroy(a.gameObject());
  ev.Invoke(2);  // a is only marked, but gets no further calls
  // Read before the next frame, which frees a.
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 2);
  Frames(1);
  ev.Invoke(3);
  EXPECT_EQ(b.calls, 3);
  EXPECT_EQ(ev.Count(), 1u);
}

TEST_F(EventTest, OwnerDestroyedDuringRaiseIsSkipped) {
  Event<int> ev;
  auto& a = Make("a").AddComponent<Listener>();
  auto& b = Make("b").AddComponent<Listener>();
  // a was added first, so b is already marked when its turn comes in the same raise.
  ev.Add(a, [&](int) { ctx.Destroy(b.gameObject()); });
  ev.Add(&b, &Listener::Hit);
  ev.Invoke(1);
  EXPECT_EQ(b.calls, 0);
}

TEST_F(EventTest, RemoveByMethodRemovesLastMatch) {
  Event<int> ev;
  auto& a = Make("a").AddComponent<Listener>();
  ev.Add(&a, &Listener::Hit);
  ev.Add(&a, &Listener::Hit);
  // One call removes one subscription, so the handler added twice still runs once.
  EXPECT_TRUE(ev.Remove(&a, &Listener::Hit));
  ev.Invoke(0);
  EXPECT_EQ(a.calls, 1);
  EXPECT_TRUE(ev.Remove(&a, &Listener::Hit));
  EXPECT_FALSE(ev.Remove(&a, &Listener::Hit));
}

// Removals during a raise leave its snapshot whole, however many there are,
// and the list tidied afterwards still finds and removes by id.
TEST_F(EventTest, ManyRemovalsDuringRaiseKeepTheSnapshot) {
  Event<> ev;
  std::vector<Event<>::Id> ids;
  int calls = 0;
  bool first = true;
  ev.Add([&] {
    if (!first) return;
    first = false;
    for (auto id : ids) EXPECT_TRUE(ev.Remove(id));
  });
  for (int i = 0; i < 100; ++i) ids.push_back(ev.Add([&] { ++calls; }));
  const auto last = ev.Add([&] { calls += 1000; });
  ev.Invoke();
  // All 100 removed handlers still run, then last adds 1000. The next raise adds just the 1000.
  EXPECT_EQ(calls, 1100);
  ev.Invoke();
  EXPECT_EQ(calls, 2100);
  EXPECT_EQ(ev.Count(), 2u);
  EXPECT_TRUE(ev.Remove(last));
  EXPECT_FALSE(ev.Remove(last));
  EXPECT_FALSE(ev.Remove(ids.front()));
  ev.Invoke();
  EXPECT_EQ(calls, 2100);
}

TEST_F(EventTest, HandlerMayDestroyTheEventItRunsIn) {
  auto ev = std::make_unique<Event<>>();
  std::vector<std::string> log;
  ev->Add([&] {
    log.push_back("a");
    // Destroys the event in the middle of its own raise. b still runs, so the raise cannot depend
    // on the event object after this point.
    ev.reset();
  });
  ev->Add([&] { log.push_back("b"); });
  ev->Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventTest, CallbackReplacesAndRespectsOwner) {
  Callback<int> slot;
  int first = 0;
  int second = 0;
  slot = [&](int) { ++first; };
  slot.Set([&](int) { ++second; });
  // Invoke returns whether a handler ran, which is how the dead owner shows further down.
  EXPECT_TRUE(slot.Invoke(1));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  auto& owner = Make().AddComponent<Listener>();
  slot.Set(owner, [&](int) { ++first; });
  ctx.Destroy(owner);
  EXPECT_FALSE(slot.Invoke(1));
  EXPECT_EQ(first, 0);
}

TEST_F(EventTest, CallbackMayReplaceItselfWhileRunning) {
  Callback<> slot;
  std::vector<int> log;
  slot = [&] {
    log.push_back(1);
    // Replaces the closure that is running. The new one waits for the next Invoke.
    slot = [&] { log.push_back(2); };
  };
  slot.Invoke();
  slot.Invoke();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace engine
