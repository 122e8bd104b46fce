// The crumple press: parts moved a share of their remaining travel, one
// completion per press move, the force routine's life, and the pinning of
// deformable parts.
#include "game/truck/DeformablePart.h"
#include "game/truck/LocalPress.h"
#include "tests/game/truck/RoadTest.h"

namespace towline {
namespace {

// Holds one press with its parts and counts completions, so a test can tell one completion per
// move from one per part.
class PressTest : public testing::RoadTestBase {
 protected:
  // A car at the origin with its press centre 5 m ahead; parts at `offsets`.
  void MakePress(std::vector<engine::Vector3> offsets) {
    // The batch delays the creation calls until the lambda returns, so the press and its parts are
    // created with their centre, collider and lists already filled in.
    Built([&] {
      engine::GameObject& car = Make("car");
      engine::GameObject& centre = Make("centre", &car.transform());
      centre.transform().SetLocalPosition({0, 0, 5});
      press = &car.AddComponent<LocalPress>();
      press->_center = centre.transform();
      for (const engine::Vector3& offset : offsets) {
        engine::GameObject& object = Make("part", &car.transform());
        object.transform().SetLocalPosition(offset);
        auto& collider = object.AddComponent<engine::BoxCollider>();
        auto& body = object.AddComponent<engine::RigidBody>();
        // The bodies start frozen, so the force test can see the press clear their constraints.
        body.constraints = engine::kFreezeAll;
        auto& part = object.AddComponent<LocalPressPart>();
        part._collider = collider;
        press->_parts.push_back(part);
        press->_selfRigidbodies.push_back(body);
        parts.push_back(&part);
      }
    });
  }
  void Move(float share) {
    press->Move(share, [this] { ++completions; });
  }
  float Z(int i) const { return parts[i]->transform().localPosition().z; }

  LocalPress* press = nullptr;
  std::vector<LocalPressPart*> parts;
  int completions = 0;
};

// The whole travel here is 1 m towards the centre, not the 5 m up to it. The first half move takes
// 0.5 of 1 and stops at 0.5; the second takes 0.5 of the 0.5 left and stops at 0.75. The collider
// is on only while the part moves.
TEST_F(PressTest, TwoCompletedHalfMovesGoHalfThenAQuarterOfTheTravel) {
  MakePress({{0, 0, 0}});
  EXPECT_FALSE(parts[0]->_collider->enabled());
  Move(0.5f);
  EXPECT_TRUE(parts[0]->IsMove());
  EXPECT_TRUE(parts[0]->_collider->enabled());
  // A move lasts 2 s, so 2.1 s covers it with a little to spare.
  host.RunSeconds(2.1);
  EXPECT_NEAR(Z(0), 0.5f, 1e-4f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(parts[0]->_collider->enabled());
  Move(0.5f);
  host.RunSeconds(2.1);
  EXPECT_NEAR(Z(0), 0.75f, 1e-4f);
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(press->IsSettingForce());
}

// After 1 s of 2 the part stands near 0.25. The second move adds 0.25, half of the 0.5 left, and
// not 0.375: the first move used up its whole share of the travel although it was cut short. Its
// completion is dropped.
TEST_F(PressTest, AnInterruptedMoveStopsWhereItStandsAndOnlyTheSecondCompletes) {
  MakePress({{0, 0, 0}});
  Move(0.5f);
  host.RunSeconds(1.0);
  const float reached = Z(0);
  EXPECT_NEAR(reached, 0.25f, 0.02f);
  Move(0.5f);
  host.RunSeconds(2.1);
  EXPECT_NEAR(Z(0), reached + 0.25f, 1e-4f);
  EXPECT_EQ(completions, 1);
}

TEST_F(PressTest, APartAtTheCentreStaysAndAZeroMoveStillCompletesAfterItsDuration) {
  MakePress({{0, 0, 5}, {0, 0, 0}});
  EXPECT_EQ(parts[0]->Direction(), engine::Vector3(0.0f));
  Move(0.0f);
  host.RunSeconds(1.9);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(press->IsSettingForce());
  host.RunSeconds(0.2);
  EXPECT_EQ(completions, 1);  // once for both parts
  EXPECT_NEAR(Z(0), 5.0f, 1e-5f);
  EXPECT_NEAR(Z(1), 0.0f, 1e-5f);
  EXPECT_FALSE(press->IsSettingForce());
}

TEST_F(PressTest, TheForceRoutineFreesItsBodiesAndPullsThemToTheCentre) {
  MakePress({{0, 0, 0}, {0, 0, 1}});
  press->_pressingForceMultiplicator = 2.0f;
  Move(0.5f);
  for (auto& body : press->_selfRigidbodies) {
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(body->constraints, engine::kConstraintsNone);
  }
  host.RunFrames(1);
  const engine::RigidBody& body = *press->_selfRigidbodies[1];
  // The speed is the distance left times the multiplier. The second part starts at z = 1, so it is
  // about (5 - 1) * 2 = 8 m/s; the tolerance and the bound of 7 allow for the part's own movement
  // during the frame.
  EXPECT_NEAR(body.velocity.z, (5.0f - body.position().z) * 2.0f, 0.02f);
  EXPECT_GT(body.velocity.z, 7.0f);
}

// With no part to wait for, the completion comes inside the Move call itself. The later check
// makes sure that no second one follows once a normal move's time has passed.
TEST_F(PressTest, APressWithoutPartsCompletesAtOnceAndLeavesNoForceRunning) {
  MakePress({});
  Move(0.5f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(press->IsSettingForce());
  host.RunSeconds(2.5);
  EXPECT_EQ(completions, 1);
}

TEST_F(PressTest, ADeformablePartPinsOnceActiveAndIsFreedWhenThrownOut) {
  DeformablePart* part = nullptr;
  ImpactDeformable* deform = nullptr;
  Built([&] {
    engine::GameObject& object = Make("door");
    object.transform().SetLocalPosition({1, 0, 0});
    object.AddComponent<engine::BoxCollider>();
    auto& body = object.AddComponent<engine::RigidBody>();
    body.constraints = engine::kFreezeAll;
    deform = &object.AddComponent<ImpactDeformable>();
    part = &object.AddComponent<DeformablePart>();  // takes its parts from its object
  });
  part->SetActive(false);
  EXPECT_FALSE(deform->enabled());
  EXPECT_TRUE(part->_rigidbody->isKinematic);
  // The count taken before activation shows that two SetActive(true) calls start only one pinning
  // routine.
  const std::size_t before = ctx.routines().RunningCount();
  part->SetActive(true);
  part->SetActive(true);
  EXPECT_EQ(ctx.routines().RunningCount(), before + 1);
  EXPECT_TRUE(deform->enabled());
  EXPECT_FALSE(part->_rigidbody->isKinematic);
  // Pushed away from where it was built; within two frames the routine puts it back at (1, 0, 0).
  part->transform().SetLocalPosition({3, 3, 3});
  host.RunFrames(2);
  EXPECT_NEAR(part->transform().localPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(part->transform().localPosition().y, 0.0f, 1e-5f);
  part->ThrowOut();
  // Throwing out must end the pinning routine, or it would keep pulling the part back to its
  // place.
  EXPECT_EQ(ctx.routines().RunningCount(), before);
  EXPECT_TRUE(part->_collider->isTrigger);
  EXPECT_EQ(part->_rigidbody->constraints, engine::kConstraintsNone);
  EXPECT_FALSE(part->_rigidbody->isKinematic);
}

}  // namespace
}  // namespace towline
