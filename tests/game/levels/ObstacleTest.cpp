/*
 * Checks how a road obstacle turns from a fixed trigger into a loose object when it is crashed
 * into, and how contacts look such objects up. The fixture builds a cone with a listener that
 * records the cone's condition at the moment of the crash, and a gate that counts hits. The order
 * matters throughout: listeners run before the cone changes, lookups stop finding the obstacle at
 * once, and the component itself is freed only when the frame ends. That gap is what lets a hit
 * arrive after the crash.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/levels/Obstacle.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using engine::Vector3;

// A toll gate of another object, breaking on the obstacle's hits.
class Gate : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  int hits = 0;
};

class ObstacleTest : public engine::testing::EngineFixture {
 protected:
  // Without a body, _selfRigidbody is left unset and the crash has nothing to push. The body
  // starts held and without gravity, so both changes made by a crash can be seen.
  Obstacle& MakeObstacle(bool withBody) {
    engine::GameObject& go = Make("cone");
    go.SetTag("Obstacle");
    go.AddComponent<engine::BoxCollider>().isTrigger = true;
    Obstacle& obstacle = go.AddComponent<Obstacle>();
    if (withBody) {
      body = &go.AddComponent<engine::RigidBody>();
      body->isKinematic = true;
      body->useGravity = false;
      body->mass = 2.0f;
      obstacle._selfRigidbody = body;
    }
    // Writes tag, presence of the obstacle and state of the body into one string. A crash that
    // changed the cone before calling its listeners would give "Untagged gone loose" instead of
    // "Obstacle obstacle held".
    obstacle._onCrashEvent.AddListener([this, &go] {
      const engine::RigidBody* b = go.GetComponent<engine::RigidBody>();
      seen.push_back(go.tag() + (go.GetComponent<Obstacle>() ? " obstacle" : " gone") +
                     (b == nullptr     ? ""
                      : b->isKinematic ? " held"
                                       : " loose"));
    });
    gate = &Make("gate").AddComponent<Gate>();
    obstacle.OnHit.Add(*gate, [this] { ++gate->hits; });
    return obstacle;
  }

  engine::RigidBody* body = nullptr;
  Gate* gate = nullptr;
  std::vector<std::string> seen;
};

TEST_F(ObstacleTest, CrashSetsTheBodyLooseAndLeavesTheObjectWithoutItsObstacle) {
  Obstacle& obstacle = MakeObstacle(true);
  // A checked reference rather than a plain pointer, because the test goes on asking about the
  // obstacle after it has been freed.
  engine::Ref<Obstacle> held = &obstacle;
  engine::GameObject& go = obstacle.gameObject();
  // Three different values, one negative, so a swapped axis or a lost sign shows. Divided by the
  // mass of 2 the velocity is (0.5, 1, -1.5), and the spin is (90, 180, -270).
  const Vector3 v(1.0f, 2.0f, -3.0f);

  obstacle.Crash(v);

  EXPECT_EQ(seen, std::vector<std::string>{"Obstacle obstacle held"}) << "listeners run first";
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(body->useGravity);
  EXPECT_EQ(body->velocity, v / 2.0f) << "an impulse on a body of mass 2";
  EXPECT_EQ(body->angularVelocity, Vector3(180.0f, 360.0f, -540.0f) / 2.0f)
      << "torque = impulse x 180 per axis";
  EXPECT_EQ(go.tag(), "Untagged");
  EXPECT_EQ(go.GetComponent<Obstacle>(), nullptr) << "out of lookups at once";
  EXPECT_NE(go.GetComponent<engine::Collider>(), nullptr);

  // The contact logic's Hit right after still reaches the gate.
  ASSERT_TRUE(held);
  held->Hit();
  EXPECT_EQ(gate->hits, 1);

  // A second crash through the held reference changes nothing.
  held->Crash(v * 10.0f);
  // The second impulse is ten times larger, so a repeated push could not go unnoticed in the
  // velocity.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(body->velocity, v / 2.0f);

  // A later contact finds no obstacle behind the collider.
  const engine::Collider& collider = *go.GetComponent<engine::Collider>();
  // The collider is still there, but both conditions of the lookup now fail: the tag is "Untagged"
  // and the component is out of reach.
  EXPECT_EQ(FindRoadObject<Obstacle>(collider, "Obstacle"), nullptr);

  Frames(1);
  EXPECT_FALSE(held) << "freed at the frame's end";
  EXPECT_EQ(go.GetComponent<Obstacle>(), nullptr);
  EXPECT_TRUE(go.IsAlive()) << "the object, collider and body stay";
  EXPECT_NE(go.GetComponent<engine::RigidBody>(), nullptr);
}

TEST_F(ObstacleTest, CrashWithoutABodyRunsTheOtherStepsWithOneError) {
  Obstacle& obstacle = MakeObstacle(false);
  engine::GameObject& go = obstacle.gameObject();
  // Drops whatever the setup logged, so the count below belongs to the crash.
  ctx.log().ClearCaptured();

  obstacle.Crash(Vector3(0.0f, 0.0f, 5.0f));

  // The string has no part for the body, as the listener found none; the event, the tag change and
  // the removal still take place.
  EXPECT_EQ(seen, std::vector<std::string>{"Obstacle obstacle"});
  EXPECT_EQ(ctx.log().Count("has no body"), 1);
  EXPECT_EQ(go.tag(), "Untagged");
  EXPECT_EQ(go.GetComponent<Obstacle>(), nullptr);
}

TEST_F(ObstacleTest, ContactsFindRoadObjectsByTagAndComponent) {
  Obstacle& obstacle = MakeObstacle(true);
  const engine::Collider& cone = *obstacle.GetComponent<engine::Collider>();
  // Covers the half-built object: it has the tag and a collider but no Hummock. The lookup must
  // return null here rather than trust the tag.
  engine::GameObject& bare = Make("bump without its component");
  bare.SetTag("Hummock");
  const engine::Collider& bump = bare.AddComponent<engine::BoxCollider>();
  engine::GameObject& real = Make("bump");
  real.SetTag("Hummock");
  const engine::Collider& realBump = real.AddComponent<engine::BoxCollider>();
  real.AddComponent<Hummock>();

  EXPECT_EQ(FindRoadObject<Obstacle>(cone, "Obstacle"), &obstacle);
  // The mirror case: asking the cone for another kind fails too.
  EXPECT_EQ(FindRoadObject<Hummock>(cone, "Hummock"), nullptr);
  EXPECT_EQ(FindRoadObject<Hummock>(bump, "Hummock"), nullptr) << "the tag alone raises nothing";
  EXPECT_EQ(FindRoadObject<Hummock>(realBump, "Hummock"), real.GetComponent<Hummock>());
}

TEST_F(ObstacleTest, DefaultsAndTheDirectionPoint) {
  Obstacle& obstacle = MakeObstacle(true);
  EXPECT_EQ(obstacle.PushForce(), 50.0f);
  EXPECT_EQ(obstacle._rotateMultiplicator, 180.0f);
  EXPECT_FALSE(obstacle.AnalyticsId().has_value()) << "a null id";
  // With _directionPoint unset the obstacle answers with its own transform, so callers get a valid
  // reference either way. Setting the field, as done below, takes precedence.
  EXPECT_EQ(&obstacle.DirectionPoint(), &obstacle.transform());
  const auto& front = obstacle.PlayerFrontCollisionSettings();
  EXPECT_EQ(front.LoseCarCount(), LoseCarCount::One);
  EXPECT_FALSE(front.CrashObstacle());
  EXPECT_FALSE(front.GameOverOnEmptyStack());
  EXPECT_EQ(front.DamageCost(), 0.1f);
  EXPECT_EQ(obstacle.CollectableCarCollisionSettings().PushForce(), 0.0f);

  engine::GameObject& aim = Make("aim");
  obstacle._directionPoint = &aim.transform();
  EXPECT_EQ(&obstacle.DirectionPoint(), &aim.transform());
}

}  // namespace
}  // namespace towline
