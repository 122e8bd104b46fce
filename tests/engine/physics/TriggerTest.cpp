/*
 * Checks when overlapping colliders are recorded as a pair and which enter and exit calls their
 * objects get. The tests place shapes, run frames and compare the journal with the expected lines;
 * Take empties it, so a comparison covers only what came since the last one. Two long random runs
 * instead compare the world's records with a plain check of all pairs. The last tests replace a
 * trigger's parent and tear down a context while handlers still move and make colliders.
 */
#include <algorithm>
#include <random>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

using testing::Journal;

class TriggerTest : public testing::PhysicsFixture {
 protected:
  // The recorded pairs must be the brute-force set of counting overlaps of
  // the spheres (unscaled, so a sphere's reach is its radius).
  void ExpectBruteForceRecords(const std::vector<SphereCollider*>& all, int frame) {
    // Counts the expected pairs so that the total below also catches records that no pair in the
    // list accounts for, such as one left by a destroyed collider.
    std::size_t expected = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        SphereCollider& a = *all[i];
        SphereCollider& b = *all[j];
        // The bodies must differ, and a missing body differs from a present one, so a body on one
        // side is enough. The clause before rules out that both are missing.
        const bool counts = a.enabled() && b.enabled() && (a.isTrigger || b.isTrigger) &&
                            (a.attachedRigidbody() || b.attachedRigidbody()) &&
                            a.attachedRigidbody() != b.attachedRigidbody();
        // Measured between the centres in world space, so offset centres and turning parents are
        // taken in. Touching counts: radii 0.5 and 0.75 overlap up to a distance of 1.25.
        const float d = math::Distance(a.transform().TransformPoint(a.center),
                                       b.transform().TransformPoint(b.center));
        const bool overlapping = counts && d <= a.radius + b.radius;
        expected += overlapping ? 1 : 0;
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop at the first bad frame.
        ASSERT_EQ(world().HasContact(a, b), overlapping)
            << "frame " << frame << " " << a.name() << " " << b.name();
      }
    }
    ASSERT_EQ(world().ContactCount(), expected) << "frame " << frame;
  }
};

// Which pairs count: a trigger on either side, a body on either side, and
// never two colliders of one body's hierarchy.
struct PairCase {
  const char* name;
  bool triggerA;
  bool triggerB;
  bool bodyA;
  bool bodyB;
  bool bUnderA;  // B is a child of A
  bool counts;
};

class TriggerPairTest : public TriggerTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairTest, EnterOnlyForCountingPairs) {
  const PairCase& c = GetParam();
  GameObject& a = Box("a", Vector3(0.0f), Vector3(1.0f), c.triggerA);
  GameObject& b = Box("b", Vector3(0.5f, 0.0f, 0.0f), Vector3(1.0f), c.triggerB,
                      c.bUnderA ? &a.transform() : nullptr);
  if (c.bodyA) Body(a);
  if (c.bodyB) Body(b);
  Log(a);
  Log(b);
  Frames(2);
  const Journal expected =
      c.counts ? Journal{"a enter b Untagged", "b enter a Untagged"} : Journal{};
  EXPECT_EQ(Take(), expected);
}

// The last two cases both have a body on the child b. With one on a as well, the two belong to one
// hierarchy and do not count; without it, nothing ties b to a, so the pair counts.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairTest,
    ::testing::Values(
        PairCase{"TriggerAndSolidBodyOnSolid", true, false, false, true, false, true},
        PairCase{"TriggerAndSolidBodyOnTrigger", true, false, true, false, false, true},
        PairCase{"TwoTriggersOneBody", true, true, true, false, false, true},
        PairCase{"TwoTriggersTwoBodies", true, true, true, true, false, true},
        PairCase{"NoBody", true, false, false, false, false, false},
        PairCase{"NoTrigger", false, false, true, true, false, false},
        PairCase{"SameBodyHierarchy", true, false, true, false, true, false},
        PairCase{"NestedBodiesOneHierarchy", true, false, true, true, true, false},
        PairCase{"ChildWithoutBodyUnderStatic", true, false, false, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, EnterOnceStayQuietExitWhenApart) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  GameObject& mover = Sphere("mover", Vector3(5.0f, 0.0f, 0.0f), 0.5f);
  Body(mover);
  Log(zone);
  Frames(2);
  EXPECT_TRUE(Take().empty());

  // The zone ends at x = 1 and the mover has radius 0.5: at 1.2 it reaches in to 0.7, while at 1.6
  // further down it only gets to 1.1 and is apart.
  mover.transform().SetPosition(Vector3(1.2f, 0.0f, 0.0f));
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter mover Untagged"}));
  mover.transform().SetPosition(Vector3(0.5f, 0.0f, 0.0f));
  Frames(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(world().HasContact(*zone.GetComponent<Collider>(), *mover.GetComponent<Collider>()));

  mover.transform().SetPosition(Vector3(1.6f, 0.0f, 0.0f));
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone exit mover"}));
  EXPECT_EQ(world().ContactCount(), 0u);
}

TEST_F(TriggerTest, OnlyOncePerPhysicsStepAndNotWithoutSteps) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  Body(zone);
  Box("crate", Vector3(0.0f));
  Log(zone);
  // With time stopped no step runs, so the overlap that is there from the start is not reported
  // yet.
  ctx.time().SetTimeScale(0.0f);
  Frames(5);
  EXPECT_TRUE(Take().empty());
  ctx.time().SetTimeScale(1.0f);
  host.SetFrameTime(0.1);  // five steps in one frame
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter crate Untagged"}));
}

// How a collider is switched off, and whether it comes back in the same call.
enum class SwitchOff { Disable, Deactivate, DeactivateParent, Destroy, DestroyObject };
struct SwitchCase {
  const char* name;
  SwitchOff how;
};

class TriggerSwitchTest : public TriggerTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  void Off(GameObject& holder, GameObject& obj) {
    switch (GetParam().how) {
      case SwitchOff::Disable:
        obj.GetComponent<Collider>()->SetEnabled(false);
        break;
      case SwitchOff::Deactivate:
        obj.SetActive(false);
        break;
      case SwitchOff::DeactivateParent:
        holder.SetActive(false);
        break;
      case SwitchOff::Destroy:
        ctx.Destroy(*obj.GetComponent<Collider>());
        break;
      case SwitchOff::DestroyObject:
        ctx.Destroy(obj);
        break;
    }
  }
  void On(GameObject& holder, GameObject& obj) {
    switch (GetParam().how) {
      case SwitchOff::Disable:
        obj.GetComponent<Collider>()->SetEnabled(true);
        break;
      case SwitchOff::Deactivate:
        obj.SetActive(true);
        break;
      case SwitchOff::DeactivateParent:
        holder.SetActive(true);
        break;
      // Destruction cannot be undone, so nothing happens for those two ways; Returns tells the
      // tests to expect no new enter.
      default:
        break;
    }
  }
  bool Returns() const {
    return GetParam().how != SwitchOff::Destroy && GetParam().how != SwitchOff::DestroyObject;
  }
};

TEST_P(TriggerSwitchTest, SwitchingOffEndsThePairWithoutExit) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  GameObject& holder = Make("holder");
  GameObject& car = Box("car", Vector3(0.0f), Vector3(1.0f), false, &holder.transform());
  Body(car);
  Log(zone);
  Frames(1);
  ASSERT_EQ(Take(), (Journal{"zone enter car Untagged"}));

  Off(holder, car);
  // Read before the next step: the switch itself must drop the pair, not the step that follows.
  EXPECT_EQ(world().ContactCount(), 0u);
  Frames(2);
  EXPECT_TRUE(Take().empty());
  if (!Returns()) return;
  On(holder, car);
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter car Untagged"}));
}

TEST_P(TriggerSwitchTest, OffAndOnInsideOneCallEntersAgain) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  GameObject& holder = Make("holder");
  GameObject& car = Box("car", Vector3(0.0f), Vector3(1.0f), false, &holder.transform());
  Body(car);
  Log(zone);
  Frames(1);
  ASSERT_EQ(Take().size(), 1u);
  Off(holder, car);
  // No step runs between the two calls, so a world that compared only the state at steps would see
  // no change and miss the new enter.
  On(holder, car);
  Frames(1);
  // A destroyed collider stays quiet whatever comes after.
  EXPECT_EQ(Take(), Returns() ? Journal{"zone enter car Untagged"} : Journal{});
}

TEST_P(TriggerSwitchTest, SwitchingOffInsideAnEnterStopsTheRestOfThatPair) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  GameObject& holder = Make("holder");
  GameObject& car = Box("car", Vector3(0.0f), Vector3(1.0f), false, &holder.transform());
  Body(car);
  // The zone is told first, so the car is switched off before its own call is due, and the car's
  // log must stay silent.
  Log(zone).onEnter = [&](Collider&) { Off(holder, car); };
  Log(car);
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter car Untagged"}));
  EXPECT_EQ(world().ContactCount(), 0u);
  Frames(2);
  EXPECT_TRUE(Take().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerSwitchTest,
                         ::testing::Values(SwitchCase{"Disable", SwitchOff::Disable},
                                           SwitchCase{"Deactivate", SwitchOff::Deactivate},
                                           SwitchCase{"DeactivateParent",
                                                      SwitchOff::DeactivateParent},
                                           SwitchCase{"Destroy", SwitchOff::Destroy},
                                           SwitchCase{"DestroyObject", SwitchOff::DestroyObject}),
                         [](const auto& info) { return std::string(info.param.name); });

// Destroyed colliders stay until the frame ends; a step before that neither
// enters them nor sends an exit when the pair comes apart.
TEST_F(TriggerTest, DestroyedButNotYetFreedGetsNoEnterOrExit) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  Body(zone);
  GameObject& crate = Box("crate", Vector3(0.0f));
  Log(zone);
  Frames(1);
  ASSERT_EQ(Take(), (Journal{"zone enter crate Untagged"}));

  GameObject& late = Box("late", Vector3(20.0f, 0.0f, 0.0f));
  Frames(1);
  ctx.Destroy(*crate.GetComponent<Collider>());
  zone.transform().SetPosition(Vector3(10.0f, 0.0f, 0.0f));
  // Stepping directly keeps the destroyed collider around, as no frame ends here. The zone at 10
  // has left the crate, yet no exit may come. The second step tries the reverse, with the zone
  // landing on a destroyed collider.
  world().UpdateTriggers();
  ctx.Destroy(*late.GetComponent<Collider>());
  zone.transform().SetPosition(Vector3(20.0f, 0.0f, 0.0f));
  world().UpdateTriggers();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(world().ContactCount(), 0u);
}

TEST_F(TriggerTest, FirstEnablingOfAnOverlappingColliderEnters) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  Log(zone);
  GameObject& car = Box("car", Vector3(0.0f));
  car.GetComponent<Collider>()->SetEnabled(false);
  Body(car);
  Frames(2);
  EXPECT_TRUE(Take().empty());
  car.GetComponent<Collider>()->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter car Untagged"}));
}

// Both boxes enter in the same step, so a tag saved when the overlaps were found would show
// Obstacle twice.
TEST_F(TriggerTest, TagIsReadWhenTheCallIsMade) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  Body(zone);
  GameObject& first = Box("first", Vector3(0.0f));
  GameObject& second = Box("second", Vector3(0.2f, 0.0f, 0.0f));
  first.SetTag("Obstacle");
  second.SetTag("Obstacle");
  // The handler for the first re-tags the second before its call.
  Log(zone).onEnter = [&](Collider& other) {
    if (&other.gameObject() == &first) second.SetTag("Untagged");
  };
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter first Obstacle", "zone enter second Untagged"}));
}

TEST_F(TriggerTest, BothObjectsToldButOnlyEnabledBehaviours) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  GameObject& car = Box("car", Vector3(0.0f));
  Body(car);
  Log(zone);
  Log(zone).SetEnabled(false);
  Log(car);
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter car Untagged", "car enter zone Untagged"}));
}

TEST_F(TriggerTest, ClearingTheTriggerFlagWhileOverlappingExits) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(2.0f), true);
  GameObject& car = Box("car", Vector3(0.0f));
  Body(car);
  Log(zone);
  Frames(1);
  Take();
  // The shapes still overlap, but with no trigger on either side the pair stops counting. Unlike
  // switching a collider off, this ends with an exit.
  zone.GetComponent<Collider>()->isTrigger = false;
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone exit car"}));
}

TEST_F(TriggerTest, ChildTriggersFollowAMovingParent) {
  GameObject& truck = Make("truck");
  Body(truck);
  GameObject& front =
      Box("front", Vector3(0.0f, 0.0f, 2.0f), Vector3(1.0f), true, &truck.transform());
  Log(front);
  Box("cone", Vector3(0.0f, 0.0f, 10.0f));
  // The front starts at z = 2 and gains 1 per frame: after 8 frames it is right on the cone at 10,
  // after 10 it is at 12, clear of the cone's end at 10.5. Only the truck is moved, and the body
  // is on it too.
  for (int i = 0; i < 12; ++i) {
    truck.transform().Translate(Vector3(0.0f, 0.0f, 1.0f));
    Frames(1);
  }
  EXPECT_EQ(Take(), (Journal{"front enter cone Untagged", "front exit cone"}));
}

TEST_F(TriggerTest, HandlersMayMakeDestroyAndCastDuringDispatch) {
  GameObject& zone = Box("zone", Vector3(0.0f), Vector3(4.0f), true);
  Body(zone);
  Box("a", Vector3(-1.0f, 0.0f, 0.0f));
  Box("b", Vector3(1.0f, 0.0f, 0.0f));
  Log(zone).onEnter = [&](Collider& other) {
    if (other.name() == "a") {
      // New colliders in the middle of the calls may make the world's lists grow while it is
      // working through them. Their names differ from "a", so their own enters do not start this
      // again.
      for (int i = 0; i < 64; ++i) Box("spawn" + std::to_string(i), Vector3(0.0f));
      // The enter for b is still to come and b is gone at once, so that call must be dropped.
      ctx.DestroyImmediate(*ctx.FindObject("b"));
      EXPECT_TRUE(world().Raycast(Ray(Vector3(0, 10, 0), Vector3(0, -1, 0))));
    }
  };
  Frames(1);
  EXPECT_EQ(Take(), (Journal{"zone enter a Untagged"}));
  Frames(1);
  EXPECT_EQ(Take().size(), 64u);  // the spawned boxes enter at the next step
}

// Random spheres wander about; the recorded pairs must always be the
// brute-force set.
TEST_F(TriggerTest, RecordsMatchBruteForceUnderRandomMotion) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-12.0f, 12.0f);
  std::uniform_real_distribution<float> step(-0.7f, 0.7f);
  std::vector<SphereCollider*> all;
  for (int i = 0; i < 150; ++i) {
    // Depth is squeezed to a fifth, -2.4 to 2.4, so the spheres meet more often. Radii go from 0.4
    // to 1.6, every third sphere is a trigger and every fourth has a body.
    GameObject& go = Sphere("o" + std::to_string(i), Vector3(pos(rng), pos(rng), pos(rng) * 0.2f),
                            0.4f + static_cast<float>(i % 7) * 0.2f, i % 3 == 0);
    if (i % 4 == 1) Body(go);
    all.push_back(go.GetComponent<SphereCollider>());
  }
  for (int frame = 0; frame < 80; ++frame) {
    for (std::size_t i = 0; i < all.size(); i += 3) {
      all[i]->transform().Translate(Vector3(step(rng), step(rng), 0.0f), Space::World);
    }
    // Sphere 6 is away for frames 30 to 49, so its pairs must go and may come back. Sphere 9, a
    // trigger with a body, turns solid at 40 and stays so.
    if (frame == 30) all[6]->SetEnabled(false);
    if (frame == 50) all[6]->SetEnabled(true);
    if (frame == 40) all[9]->isTrigger = !all[9]->isTrigger;
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(ExpectBruteForceRecords(all, frame));
  }
}

// Still colliders are read again only when their transforms say they moved,
// so changes that reach them through the hierarchy (a moving or turning
// parent, a new parent), a second collider on one object, a collider's
// removal and plain field writes must all still show in the records.
TEST_F(TriggerTest, RecordsFollowChangesThroughTheHierarchy) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-8.0f, 8.0f);
  std::uniform_real_distribution<float> step(-0.6f, 0.6f);
  std::vector<Transform*> carriers;
  for (int i = 0; i < 4; ++i) {
    Transform& c = Make("carrier" + std::to_string(i)).transform();
    c.SetPosition(Vector3(pos(rng), 0.0f, 0.0f));
    // The list holds the arms, not the carriers, so an object on an arm can be moved by the arm's
    // turn or by the carrier two levels up.
    carriers.push_back(&Make("arm" + std::to_string(i), &c).transform());
  }
  std::vector<SphereCollider*> all;
  std::vector<Transform*> movers;
  for (int i = 0; i < 60; ++i) {
    // Two of three objects hang on an arm as triggers without a body; the rest start as solid
    // roots with one. A pair that counts therefore joins a carried trigger with a solid body.
    const bool child = i % 3 != 0;
    GameObject& go = Make("o" + std::to_string(i), child ? carriers[i % 4] : nullptr);
    go.transform().SetPosition(Vector3(pos(rng), pos(rng), 0.0f));
    // Every fifth object gets two spheres with one centre and different reach: for i = 5 the radii
    // are 0.8 and 1.1. Positions in the list therefore do not match i.
    for (int k = 0; k < (i % 5 == 0 ? 2 : 1); ++k) {
      auto& s = go.AddComponent<SphereCollider>();
      s.radius = 0.5f + 0.3f * static_cast<float>(k + i % 4);
      s.isTrigger = child;
      all.push_back(&s);
    }
    if (!child) {
      Body(go);
      movers.push_back(&go.transform());
    }
  }
  for (int frame = 0; frame < 60; ++frame) {
    for (Transform* c : carriers) {
      Transform& carrier = *c->parent();
      if (frame % 2 == 0) carrier.Translate(Vector3(step(rng), step(rng), 0.0f), Space::World);
      if (frame % 3 == 0) c->Rotate(Vector3(0.0f, 0.0f, 1.0f), 9.0f);
    }
    for (std::size_t i = 0; i < movers.size(); i += 2) {
      movers[i]->Translate(Vector3(step(rng), step(rng), 0.0f), Space::World);
    }
    if (frame % 10 == 5) {
      // Runs at frames 5, 15 and so on to 55. The index stays in range: it is at most 56, while 72
      // colliders less the two destroyed leave 70.
      all[frame % all.size() + 1]->transform().SetParent(carriers[frame % 4], false);
    }
    if (frame == 20 || frame == 25) {
      // The first of a pair, then the second, of two objects' colliders.
      const std::size_t which = frame == 20 ? 0 : 1;
      auto it = std::find_if(all.begin(), all.end(), [&](SphereCollider* s) {
        const auto own = s->gameObject().GetComponents<SphereCollider>();
        // Asking for two colliders skips the object that lost one at frame 20, so frame 25 picks
        // another object and takes its second sphere.
        return own.size() == 2 && own[which] == s && s->isTrigger;
      });
      ASSERT_NE(it, all.end());
      ctx.DestroyImmediate(**it);
      all.erase(it);
    }
    if (frame == 30) all[4]->radius = 3.0f;
    if (frame == 40) all[7]->center = Vector3(1.5f, 0.0f, 0.0f);
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(ExpectBruteForceRecords(all, frame));
  }
}

// A parent freed and another made at once often takes its address, so the
// chain of parents alone cannot show that a trigger's body changed.
TEST_F(TriggerTest, ATriggerUnderANewParentInTheFreedOnesPlaceFindsItsBody) {
  const Collider& wall = *Box("wall", Vector3(0.0f)).GetComponent<Collider>();
  for (const bool bodyOnFirst : {true, false}) {
    SCOPED_TRACE(bodyOnFirst ? "body on the first parent" : "body on the second");
    GameObject& first = Make("first");
    if (bodyOnFirst) Body(first);
    GameObject& gate = Box("gate", Vector3(0.0f), Vector3(1.0f), true, &first.transform());
    const Collider& trigger = *gate.GetComponent<Collider>();
    Frames(1);
    EXPECT_EQ(world().HasContact(trigger, wall), bodyOnFirst);
    // The gate leaves its parent before that is destroyed, and no frame runs until it hangs under
    // the new one, so the world gets no step in between to notice the change.
    gate.transform().SetParent(nullptr);
    ctx.DestroyImmediate(first);
    GameObject& second = Make("second");
    if (!bodyOnFirst) Body(second);
    gate.transform().SetParent(&second.transform());
    Frames(1);
    EXPECT_EQ(world().HasContact(trigger, wall), !bodyOnFirst);
    ctx.DestroyImmediate(second);
  }
}

// When destroyed, moves and unparents a collider's object and makes one more.
class MoveOnDestroy : public Behaviour {
 public:
  using Behaviour::Behaviour;
  Ref<GameObject> target;
  void OnDestroy() override {
    if (target) {
      target->transform().SetPosition(Vector3(5.0f, 0.0f, 0.0f));
      target->transform().SetParent(nullptr);
    }
    // A collider made and moved while things are being destroyed, so its transform too must find a
    // world to tell.
    Ctx().CreateObject("late").AddComponent<BoxCollider>().transform().SetPosition(Vector3(1.0f));
  }
};

// Transforms tell the world when they move, so the world must outlive every
// collider's transform: a context's teardown, where handlers still move
// colliders and make new ones, and a collider removed before its transform
// moves, never reach a freed world (the sanitize preset checks this).
TEST(PhysicsTeardownTest, NoTransformTellsTheWorldAfterItIsGone) {
  // A context of its own, because the real check is its destruction when the test body ends: the
  // handlers run then.
  Context ctx;
  ctx.log().SetStderr(false);
  GameObject& first = ctx.CreateObject("first");
  GameObject& parent = ctx.CreateObject("parent");
  parent.AddComponent<RigidBody>();
  GameObject& child = ctx.CreateObject("child", &parent.transform());
  child.AddComponent<BoxCollider>();
  GameObject& bare = ctx.CreateObject("bare");
  SphereCollider& removed = bare.AddComponent<SphereCollider>();
  ctx.Frame(0.02);
  ctx.DestroyImmediate(removed);
  bare.transform().SetPosition(Vector3(2.0f, 0.0f, 0.0f));
  // One handler is on an object made before the child, the other on one made after it, so whether
  // teardown goes forwards or backwards, one runs while the child is there.
  for (GameObject* mover : {&first, &ctx.CreateObject("last")}) {
    mover->AddComponent<MoveOnDestroy>().target = &child;
  }
  ctx.Frame(0.02);
  // Only the child's box is left: the removed sphere no longer counts, and the handlers have made
  // nothing yet.
  EXPECT_EQ(ctx.Get<PhysicsWorld>().ColliderCount(), 1u);
}

}  // namespace
}  // namespace engine
