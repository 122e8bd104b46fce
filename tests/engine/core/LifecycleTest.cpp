/*
 * Checks which lifecycle calls a behaviour gets, in what order, and what creation, activation,
 * reparenting and destruction do to them. Recorders write each call into a journal shared by the
 * fixture, and the tests compare it after each change. Activation and reparenting make their calls
 * at once, Destroy waits for the end of the frame, and Start and the updates come only from
 * running frames.
 */
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Writes every lifecycle call it gets as "name:Call".
class Recorder : public Behaviour {
 public:
  // AddComponent passes its arguments on after the object. The journal is held by reference, so
  // the recorders of one test write into one list.
  Recorder(GameObject& go, Journal& journal) : Behaviour(go), journal_(journal) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* call) { journal_.push_back(name() + ":" + call); }
  Journal& journal_;
};

class Quiet : public Behaviour {
 public:
  using Behaviour::Behaviour;
};

class LifecycleTest : public testing::EngineFixture {
 protected:
  Journal journal;
};

TEST_F(LifecycleTest, SmallTreeRunsCallsInFrameOrder) {
  GameObject& parent = Make("p");
  parent.AddComponent<Recorder>(journal);
  GameObject& child = Make("c", &parent.transform());
  child.AddComponent<Recorder>(journal);
  EXPECT_EQ(journal, (Journal{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
  journal.clear();
  // One physics step to a frame. With steps of 0.02 s the first frame, 1/60 s long, would be too
  // short for a FixedUpdate.
  ctx.time().SetFixedDeltaTime(1.0f / 60.0f);
  Frames(1);
  // Each phase runs for both objects before the next phase starts.
  EXPECT_EQ(journal, (Journal{"p:Start", "c:Start", "p:FixedUpdate", "c:FixedUpdate", "p:Update",
                              "c:Update", "p:LateUpdate", "c:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivation) {
  GameObject& parent = Make("p");
  // Awake waits until the object is first active in the hierarchy, and is not repeated when it is
  // activated again.
  parent.SetActive(false);
  GameObject& child = Make("c", &parent.transform());
  child.AddComponent<Recorder>(journal);
  Frames(2);
  EXPECT_TRUE(journal.empty());
  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"c:Awake", "c:OnEnable"}));
  parent.SetActive(false);
  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnEnable"}));
}

TEST_F(LifecycleTest, ActiveFlagsDuringEnableAndDisable) {
  struct Probe : Behaviour {
    using Behaviour::Behaviour;
    std::vector<bool> seen;
    void OnEnable() override { seen.push_back(gameObject().activeInHierarchy()); }
    void OnDisable() override { seen.push_back(gameObject().activeInHierarchy()); }
  };
  GameObject& go = Make();
  auto& probe = go.AddComponent<Probe>();
  go.SetActive(false);
  // The flag has already changed when the calls are made, so OnDisable sees false.
  EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
}

TEST_F(LifecycleTest, ChildIsDestroyedWithItsParentAtEndOfFrame) {
  GameObject& parent = Make("p");
  parent.AddComponent<Recorder>(journal);
  GameObject& child = Make("c", &parent.transform());
  child.AddComponent<Recorder>(journal);
  Frames(1);
  journal.clear();
  Ref<GameObject> childRef(child);
  // Destroy marks the whole subtree but makes no calls yet. The reference stays good until the
  // frame ends.
  ctx.Destroy(parent);
  // Still usable until the end of the frame, but gone from lookups.
  ASSERT_TRUE(childRef);
  EXPECT_TRUE(ctx.RootObjects().empty());
  EXPECT_EQ(child.GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(journal.empty());
  Frames(1);
  // Marked objects get no updates in this frame, and both are disabled before either is destroyed.
  EXPECT_EQ(journal, (Journal{"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_EQ(ctx.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyedInUpdateGetsNoFurtherCalls) {
  struct Killer : Behaviour {
    using Behaviour::Behaviour;
    Ref<GameObject> victim;
    void Update() override {
      // The Ref turns empty once its object is freed, so later frames would do nothing here.
      if (victim) Ctx().Destroy(*victim);
    }
  };
  GameObject& a = Make("a");
  auto& killer = a.AddComponent<Killer>();
  GameObject& b = Make("b");
  b.AddComponent<Recorder>(journal);
  // a was made first, so its Update runs first and marks b after b's Start and FixedUpdate but
  // before its Update.
  killer.victim = &b;
  ctx.time().SetFixedDeltaTime(1.0f / 60.0f);
  Frames(1);
  // b's Update came after a's in the same frame: it must not run.
  EXPECT_EQ(journal, (Journal{"b:Awake", "b:OnEnable", "b:Start", "b:FixedUpdate", "b:OnDisable",
                              "b:OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyTwiceAndImmediateAreHarmless) {
  GameObject& go = Make("x");
  go.AddComponent<Recorder>(journal);
  Ref<GameObject> ref(go);
  ctx.Destroy(go);
  ctx.Destroy(go);
  // Does not wait for the frame's end although the object is already marked. The calls still come
  // once, and go must not be used afterwards.
  ctx.DestroyImmediate(go);
  EXPECT_FALSE(ref);
  EXPECT_EQ(journal, (Journal{"x:Awake", "x:OnEnable", "x:OnDisable", "x:OnDestroy"}));
  // The frame's end has to cope with an object that was marked and then freed early.
  Frames(1);
}

TEST_F(LifecycleTest, ComponentDestroyLeavesObject) {
  GameObject& go = Make("x");
  auto& rec = go.AddComponent<Recorder>(journal);
  Ref<Recorder> ref(rec);
  ctx.Destroy(rec);
  EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(ref);
  Frames(1);
  EXPECT_FALSE(ref);
  // Only the recorder goes; the object stays and still counts one component of its own.
  EXPECT_EQ(go.ComponentCount(), 1u);
}

TEST_F(LifecycleTest, ComponentsWithoutUpdatesAreNotListed) {
  GameObject& go = Make();
  for (int i = 0; i < 10; ++i) go.AddComponent<Quiet>();
  go.AddComponent<Recorder>(journal);
  Frames(1);
  // Quiet overrides no update method, so its ten instances cost nothing per frame.
  EXPECT_EQ(ctx.UpdateListSize(), 1u);
}

TEST_F(LifecycleTest, DisabledBehaviourStartsWhenFirstEnabled) {
  GameObject& go = Make("x");
  auto& rec = go.AddComponent<Recorder>(journal);
  rec.SetEnabled(false);
  // Start is held back while the behaviour is disabled, and comes in the first frame after it is
  // enabled.
  Frames(1);
  EXPECT_EQ(journal, (Journal{"x:Awake", "x:OnEnable", "x:OnDisable"}));
  journal.clear();
  rec.SetEnabled(true);
  ctx.time().SetFixedDeltaTime(1.0f);  // no physics step this frame
  Frames(1);
  EXPECT_EQ(journal, (Journal{"x:OnEnable", "x:Start", "x:Update", "x:LateUpdate"}));
}

TEST_F(LifecycleTest, CreationBatchDefersCallsParentFirst) {
  GameObject* child = nullptr;
  {
    // Holds back Awake and OnEnable until the scope closes. The child gets its recorder first, yet
    // the parent is called first, so the order follows the hierarchy.
    CreationBatch batch(ctx);
    GameObject& parent = Make("p");
    child = &Make("c", &parent.transform());
    child->AddComponent<Recorder>(journal);
    parent.AddComponent<Recorder>(journal);
    EXPECT_TRUE(journal.empty());
  }
  EXPECT_EQ(journal, (Journal{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
}

TEST_F(LifecycleTest, ReparentingUnderInactiveDisables) {
  GameObject& hidden = Make("h");
  hidden.SetActive(false);
  GameObject& go = Make("x");
  go.AddComponent<Recorder>(journal);
  journal.clear();
  // The change of parent takes effect inside this call, without a frame, and moving back to the
  // root enables the object again.
  go.transform().SetParent(&hidden.transform());
  EXPECT_FALSE(go.activeInHierarchy());
  EXPECT_EQ(journal, (Journal{"x:OnDisable"}));
  go.transform().SetParent(nullptr);
  EXPECT_EQ(journal, (Journal{"x:OnDisable", "x:OnEnable"}));
}

TEST_F(LifecycleTest, TimeScaleZeroStopsPhysicsSteps) {
  GameObject& go = Make("x");
  go.AddComponent<Recorder>(journal);
  // Scaled time stands still, so no physics step comes due, while Update still runs once a frame.
  ctx.time().SetTimeScale(0.0f);
  Frames(10);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "x:FixedUpdate"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "x:Update"), 10);
  EXPECT_EQ(ctx.time().time(), 0.0);
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
  GameObject& go = Make("x");
  go.AddComponent<Recorder>(journal);
  Frames(60);  // one second at 0.02 s steps
  // 1 s divided by 0.02 s gives 50 steps, fewer than the 60 frames, so some frames have none.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "x:FixedUpdate"), 50);
}

}  // namespace
}  // namespace engine
