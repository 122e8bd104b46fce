/*
 * Checks which context Context::RunningContext() names while component code runs, and what it
 * names afterwards. Probe pushes the answer into a vector owned by the test on each callback, and
 * the tests compare that vector with the address they expect. The first test drives the fixture's
 * ctx through a table of entry points. The later ones nest contexts and Context::Running scopes by
 * hand, then end them in usual and unusual orders.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

using Seen = std::vector<Context*>;

// Notes the running context in each call it gets.
class Probe : public Behaviour {
 public:
  Probe(GameObject& go, Seen& seen) : Behaviour(go), seen_(seen) {}
  void Awake() override { Note(); }
  void OnEnable() override { Note(); }
  void Update() override { Note(); }
  void OnApplicationPause(bool) override { Note(); }
  void OnDestroy() override { Note(); }
  // The co_return makes this a coroutine; it takes one note and ends with no suspension of its own
  // in between.
  Routine Record() {
    Note();
    co_return;
  }

 private:
  void Note() { seen_.push_back(Context::RunningContext()); }
  // Owned by the test and must outlive the probe, since OnDestroy still writes to it.
  Seen& seen_;
};

class RunningContextTest : public testing::EngineFixture {
 protected:
  // An inactive object with a probe: nothing noted yet.
  Probe& Dormant() {
    GameObject& object = Make("probe");
    // Switched off before the component goes on, so that Awake and OnEnable wait for the case
    // under test.
    object.SetActive(false);
    return object.AddComponent<Probe>(seen);
  }
  Seen seen;
};

struct EntryCase {
  std::string name;
  std::function<void(Context&, Probe&)> call;
};

// Every way into component code runs it with its context running, and
// leaves none running afterwards.
TEST_F(RunningContextTest, EachCallIntoComponentsRunsTheContext) {
  const std::vector<EntryCase> cases = {
      {"activation", [](Context&, Probe& p) { p.gameObject().SetActive(true); }},
      {"frame",
       [](Context& c, Probe& p) {
         p.gameObject().SetActive(true);
         c.Frame(0.02);
       }},
      {"enable",
       [](Context&, Probe& p) {
         // Disabled while still inactive, so that the last SetEnabled(true) is a real change on an
         // active object.
         p.SetEnabled(false);
         p.gameObject().SetActive(true);
         p.SetEnabled(true);
       }},
      {"creation batch",
       [](Context& c, Probe& p) {
         // Closes as the lambda returns, before the checks read seen.
         CreationBatch batch(c);
         p.gameObject().SetActive(true);
       }},
      {"application pause",
       [](Context& c, Probe& p) {
         p.gameObject().SetActive(true);
         c.RaiseApplicationPause(true);
       }},
      {"routine start",
       [](Context&, Probe& p) {
         p.gameObject().SetActive(true);
         p.StartRoutine(p.Record());
       }},
      {"immediate destruction",
       [](Context& c, Probe& p) {
         p.gameObject().SetActive(true);
         c.DestroyImmediate(p.gameObject());
       }},
  };
  for (const auto& c : cases) {
    Probe& probe = Dormant();
    // Also drops whatever the last case's teardown noted.
    seen.clear();
    c.call(ctx, probe);
    // An empty list would equal Seen(0, &ctx) on the next line and pass without proving anything.
    EXPECT_FALSE(seen.empty()) << c.name;
    EXPECT_EQ(seen, Seen(seen.size(), &ctx)) << c.name;
    EXPECT_EQ(Context::RunningContext(), nullptr) << c.name << ": left running";
    ctx.DestroyAllImmediate();
  }
}

TEST(RunningContext, MakingAContextRunsNothing) {
  Context a;
  EXPECT_EQ(Context::RunningContext(), nullptr);
  {
    Context::Running running(a);
    Context b;  // made inside a's scope: a still runs
    EXPECT_EQ(Context::RunningContext(), &a);
  }
  EXPECT_EQ(Context::RunningContext(), nullptr);
}

TEST(RunningContext, AnInnerContextRestoresTheOuterOne) {
  Context outer;
  Context::Running running(outer);
  Seen seen;
  {
    Context inner;
    inner.CreateObject("probe").AddComponent<Probe>(seen);
    inner.Frame(0.02);
    EXPECT_EQ(Context::RunningContext(), &outer);
  }  // its teardown runs it once more
  // inner is gone by now, so the first note stands for its address.
  EXPECT_EQ(seen, Seen(seen.size(), seen.front()));
  EXPECT_EQ(seen.size(), 4u);  // Awake, OnEnable, Update, OnDestroy
  EXPECT_NE(seen.front(), &outer);
  EXPECT_EQ(Context::RunningContext(), &outer);
}

// A context made and destroyed from inside another context's frame.
class Spawner : public Behaviour {
 public:
  Spawner(GameObject& go, Seen& seen) : Behaviour(go), seen_(seen) {}
  void Update() override {
    {
      Context inner;
      inner.CreateObject("probe").AddComponent<Probe>(seen_);
      inner.Frame(0.02);
    }
    // Read after inner's closing brace, so it shows what the teardown put back.
    after = Context::RunningContext();
  }
  // Stays null until the first Update, so a spawner that never ran fails the check against &ctx.
  Context* after = nullptr;

 private:
  Seen& seen_;
};

TEST_F(RunningContextTest, AContextDestroyedInsideAnotherFrameRestoresIt) {
  Spawner& spawner = Make("spawner").AddComponent<Spawner>(seen);
  Frames(1);
  EXPECT_EQ(spawner.after, &ctx);
  ASSERT_EQ(seen.size(), 4u);
  for (Context* c : seen) {
    EXPECT_NE(c, &ctx);
    EXPECT_NE(c, nullptr);
  }
  EXPECT_EQ(Context::RunningContext(), nullptr);
}

TEST(RunningContext, AScopeOutlivingItsContextNamesNone) {
  Context outer;
  Context::Running outerScope(outer);
  auto inner = std::make_unique<Context>();
  {
    Context::Running innerScope(*inner);
    // Kills the context while its scope is still open. The lookup must then give null, and find
    // outer again only once innerScope has closed.
    inner.reset();
    EXPECT_EQ(Context::RunningContext(), nullptr) << "never the freed one, nor the outer";
  }
  EXPECT_EQ(Context::RunningContext(), &outer);
}

TEST(RunningContext, ScopesHeldOnTheHeapUnlinkInAnyOrder) {
  Context a;
  Context b;
  auto first = std::make_unique<Context::Running>(a);
  auto second = std::make_unique<Context::Running>(b);
  // Drops the lower scope while the upper one is open, which block scopes cannot do. Had second
  // merely saved a as the context to restore, its own reset would bring a back instead of null.
  first.reset();
  EXPECT_EQ(Context::RunningContext(), &b);
  second.reset();
  EXPECT_EQ(Context::RunningContext(), nullptr);
}

}  // namespace
}  // namespace engine
