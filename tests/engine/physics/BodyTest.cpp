/*
 * Exercises rigid bodies, trigger contacts and a joint by setting up boxes, running frames and
 * comparing positions, velocities and records. The expected numbers follow from a step of 0.02
 * seconds per frame and boxes with sides of 1 by default. Forces, drag, constraints and limits are
 * checked against values that can be worked out by hand. A table of box pairs covers overlap, and
 * the last test shakes a joint by moving its parent.
 */
#include "engine/physics/ConfigurableJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class BodyTest : public testing::PhysicsFixture {};

TEST_F(BodyTest, DynamicBodyFallsAndRestsOnTheGround) {
  GameObject& crate = Box("crate", Vector3(0.0f, 5.0f, 0.0f));
  RigidBody& body = Body(crate, false);
  Frames(5);
  EXPECT_LT(body.velocity.y, 0.0f);
  EXPECT_LT(crate.transform().position().y, 5.0f);
  Frames(200);
  // Half the box's height: its centre rests 0.5 above ground level at zero.
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 1e-3f);
  EXPECT_TRUE(body.isGrounded());
  EXPECT_FLOAT_EQ(body.velocity.y, 0.0f);
}

TEST_F(BodyTest, KinematicBodyKeepsItsVelocityButDoesNotMove) {
  GameObject& car = Box("car", Vector3(0.0f, 2.0f, 0.0f));
  RigidBody& body = Body(car, true);
  body.velocity = Vector3(3.0f, 0.0f, 0.0f);
  // Must be ignored on a kinematic body; otherwise the velocity checked below would gain a y part.
  body.AddForce(Vector3(0.0f, 100.0f, 0.0f), ForceMode::Impulse);
  Frames(10);
  EXPECT_EQ(car.transform().position(), Vector3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(body.velocity, Vector3(3.0f, 0.0f, 0.0f));
}

TEST_F(BodyTest, ImpulseTorqueConstraintsAndSpinCap) {
  GameObject& cone = Box("cone", Vector3(0.0f, 10.0f, 0.0f));
  RigidBody& body = Body(cone, false);
  body.mass = 2.0f;
  body.useGravity = false;
  body.constraints = kFreezePositionY | kFreezeRotationY;
  body.AddForce(Vector3(4.0f, 4.0f, 0.0f), ForceMode::Impulse);
  // An impulse of 4 on mass 2 gives 2, at once and before any frame. The frozen y axis does not
  // filter the velocity here; it holds the position during the step.
  EXPECT_EQ(body.velocity, Vector3(2.0f, 2.0f, 0.0f));
  body.AddTorque(Vector3(0.0f, 0.0f, 9000.0f), ForceMode::Impulse);
  Frames(1);
  // Velocity 2 over one step of 0.02 moves it 0.04.
  EXPECT_NEAR(cone.transform().position().x, 0.04f, 1e-5f);
  EXPECT_FLOAT_EQ(cone.transform().position().y, 10.0f);
  // The torque is far beyond the cap, so the length of the spin ends up at the maximum.
  EXPECT_NEAR(glm::length(body.angularVelocity), body.maxAngularVelocity, 1e-4f);
  body.AddTorque(Vector3(0.0f, 5.0f, 0.0f), ForceMode::VelocityChange);
  Frames(1);
  // VelocityChange adds 5 about y, and the frozen axis brings it back to zero in the step.
  EXPECT_FLOAT_EQ(body.angularVelocity.y, 0.0f);
}

TEST_F(BodyTest, DragSlowsAndAForceActsOverOneStep) {
  GameObject& a = Box("a", Vector3(0.0f, 10.0f, 0.0f));
  RigidBody& body = Body(a, false);
  body.useGravity = false;
  body.AddForce(Vector3(50.0f, 0.0f, 0.0f));  // 50 N on 1 kg for 0.02 s
  Frames(1);
  EXPECT_NEAR(body.velocity.x, 1.0f, 1e-5f);
  body.drag = 10.0f;
  Frames(1);
  // Drag takes 10 * 0.02 = 0.2 of the speed, so 1.0 becomes 0.8. The force has been used up, or
  // the speed would have grown instead.
  EXPECT_NEAR(body.velocity.x, 0.8f, 1e-5f);
}

TEST_F(BodyTest, InactiveBodyIsNotIntegrated) {
  GameObject& a = Box("a", Vector3(0.0f, 10.0f, 0.0f));
  Body(a, false);
  a.SetActive(false);
  Frames(5);
  EXPECT_EQ(a.transform().position(), Vector3(0.0f, 10.0f, 0.0f));
}

TEST_F(BodyTest, KnockedObstacleFliesAndFallsThroughTriggerUpdates) {
  // A kinematic obstacle set loose by an impulse keeps firing no stale
  // records once it leaves the zone, and lands.
  GameObject& zone = Box("zone", Vector3(0.0f, 0.5f, 0.0f), Vector3(2.0f), true);
  Log(zone);
  GameObject& cone = Box("cone", Vector3(0.0f, 0.5f, 0.0f));
  RigidBody& body = Body(cone, true);
  Frames(1);
  // Take also empties the journal, so the later check sees only what happened after this point.
  EXPECT_EQ(Take(), (testing::Journal{"zone enter cone Untagged"}));
  body.isKinematic = false;
  body.useGravity = true;
  body.AddForce(Vector3(0.0f, 6.0f, 20.0f), ForceMode::Impulse);
  body.AddTorque(Vector3(0.0f, 6.0f, 20.0f) * 180.0f, ForceMode::Impulse);
  Frames(100);
  EXPECT_EQ(Take(), (testing::Journal{"zone exit cone"}));
  EXPECT_GT(cone.transform().position().z, 5.0f);
  // The box may land tilted: its centre is 0.5 up when flat and about 0.87 when balanced on a
  // corner, so 1 bounds every pose at rest.
  EXPECT_LT(cone.transform().position().y, 1.0f);
  EXPECT_GE(cone.transform().position().y, 0.0f);
}

// Oriented box pairs: the separating-axis test against known layouts.
struct BoxPair {
  // Becomes part of the test's name, so it must be unique in the table and use only characters
  // GoogleTest accepts there.
  const char* name;
  Vector3 offset;
  Vector3 eulerB;
  bool overlaps;
};

class BoxPairTest : public BodyTest, public ::testing::WithParamInterface<BoxPair> {};

TEST_P(BoxPairTest, OverlapMatchesGeometry) {
  const BoxPair& c = GetParam();
  // Height 5 keeps the pair clear of the ground, and this box is a trigger, so the contact is
  // reported without pushing the other away.
  GameObject& a = Box("a", Vector3(0.0f, 5.0f, 0.0f), Vector3(1.0f), true);
  GameObject& b = Box("b", Vector3(0.0f, 5.0f, 0.0f) + c.offset);
  b.transform().SetEulerAngles(c.eulerB);
  Body(b);
  Frames(1);
  EXPECT_EQ(world().HasContact(*a.GetComponent<Collider>(), *b.GetComponent<Collider>()),
            c.overlaps);
}

// Unturned boxes overlap while their centres are less than 1 apart on every axis. So 0.99 touches
// and 1.1 does not, and 0.9 on all three axes overlaps although the centres are about 1.56 apart.
// With one box turned, the limit along x is about 1.207, which lies between 1.15 and 1.25.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BoxPairTest,
    ::testing::Values(BoxPair{"Apart", Vector3(1.1f, 0, 0), Vector3(0.0f), false},
                      BoxPair{"Touching", Vector3(0.99f, 0, 0), Vector3(0.0f), true},
                      // Turned 45 degrees, the corner reaches 0.5 + 0.707.
                      BoxPair{"CornerReaches", Vector3(1.15f, 0, 0), Vector3(0, 0, 45), true},
                      BoxPair{"CornerShort", Vector3(1.25f, 0, 0), Vector3(0, 0, 45), false},
                      BoxPair{"Diagonal", Vector3(0.9f, 0.9f, 0.9f), Vector3(0.0f), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, JointSwingStaysWithinItsLimits) {
  GameObject& truck = Make("truck");
  GameObject& cab = Make("cab", &truck.transform());
  auto& joint = cab.AddComponent<ConfigurableJoint>();
  joint.lowAngularXLimit.limit = -15.0f;
  joint.highAngularXLimit.limit = 15.0f;
  float speed = 0.0f;
  float lowest = 0.0f;
  float highest = 0.0f;
  for (int i = 0; i < 100; ++i) {
    // Speed climbs by 1 a frame to 50, an acceleration of 50 units per second squared at this
    // step, then drops to zero in a single frame.
    speed = i < 50 ? speed + 1.0f : 0.0f;  // hard acceleration, then a dead stop
    // Only the parent's transform moves and no force is applied, so the swing has to come from
    // that motion.
    truck.transform().Translate(Vector3(0.0f, 0.0f, speed * 0.02f));
    Frames(1);
    // Extremes are kept over the whole run, since the final angle alone would not show how far it
    // swung.
    lowest = std::min(lowest, joint.swingAngle());
    highest = std::max(highest, joint.swingAngle());
  }
  // Shows that the joint really swung both ways; a joint that never moved would pass the limit
  // checks alone.
  EXPECT_LT(lowest, -1.0f);
  EXPECT_GE(lowest, -15.0f);
  EXPECT_GT(highest, 1.0f);
  EXPECT_LE(highest, 15.0f);
  // Locking the joint brings the swing to rest at zero.
  joint.lowAngularXLimit.limit = 0.0f;
  // With both limits at zero, zero is the only angle left, and the cab's local rotation must
  // return to identity with it.
  joint.highAngularXLimit.limit = 0.0f;
  Frames(2);
  EXPECT_FLOAT_EQ(joint.swingAngle(), 0.0f);
  EXPECT_NEAR(math::Angle(cab.transform().localRotation(), math::Identity()), 0.0f, 0.05f);
}

}  // namespace
}  // namespace engine
