/*
 * Casts rays at small scenes of boxes and spheres and checks which colliders are hit, in what
 * order and at what distance. The shared ray starts at height 10 and points straight down, so a
 * surface at height y is hit at distance 10 - y, and shapes are stacked along that line. New
 * shapes are cast at without running a frame; a later move is followed by a sync or a frame before
 * the next cast. The last test uses no ray and checks the bounds of a collider.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class RaycastTest : public testing::PhysicsFixture {
 protected:
  std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider->name());
    return out;
  }
  const Ray down{Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)};
};

TEST_F(RaycastTest, AllHitsNearestFirstWithTriggersByDefault) {
  Box("floor", Vector3(0.0f, 0.0f, 0.0f), Vector3(4.0f, 1.0f, 4.0f));
  Box("zone", Vector3(0.0f, 3.0f, 0.0f), Vector3(2.0f), true);
  Sphere("ball", Vector3(0.0f, 6.0f, 0.0f), 0.5f);
  const auto hits = world().RaycastAll(down);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"ball", "zone", "floor"}));
  ASSERT_EQ(hits.size(), 3u);
  // Tops at 6.5, 4 and 0.5 give 3.5, 6 and 9.5. Sizes are full edge lengths, so the zone of size 2
  // reaches one unit above its centre.
  EXPECT_FLOAT_EQ(hits[0].distance, 3.5f);
  EXPECT_FLOAT_EQ(hits[1].distance, 6.0f);
  EXPECT_FLOAT_EQ(hits[2].distance, 9.5f);
  EXPECT_NEAR(hits[2].point.y, 0.5f, 1e-5f);
  EXPECT_NEAR(hits[2].normal.y, 1.0f, 1e-5f);

  const auto nearest = world().Raycast(down, 100.0f, Layers::kAll, QueryTriggerInteraction::Ignore);
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->collider->name(), "ball");
  EXPECT_EQ(Names(world().RaycastAll(down, 100.0f, Layers::kAll, QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"ball", "floor"}));
}

TEST_F(RaycastTest, AllHitsIntoKeptStorageReplaceWhatWasThere) {
  Box("floor", Vector3(0.0f), Vector3(4.0f, 1.0f, 4.0f));
  Sphere("ball", Vector3(0.0f, 6.0f, 0.0f), 0.5f);
  // Starts with five stale entries, so a call that appended or only overwrote the front would
  // leave a wrong size. The second ray, at x = 50, misses the floor that ends at x = 2.
  std::vector<RaycastHit> hits(5);
  EXPECT_EQ(world().RaycastAll(hits, down), 2u);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"ball", "floor"}));
  EXPECT_EQ(world().RaycastAll(hits, Ray(Vector3(50.0f, 10.0f, 0.0f), Vector3(0, -1, 0))), 0u);
  EXPECT_TRUE(hits.empty());
}

TEST_F(RaycastTest, EqualDistancesKeepCreationOrder) {
  // The names do not match the creation order and a trigger comes first, so breaking ties by name
  // or putting solid shapes first would fail. The tops are all at height 1, a tie at distance 9.
  Box("second", Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f), true);
  Box("first", Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f));
  Box("third", Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f));
  EXPECT_EQ(Names(world().RaycastAll(down)),
            (std::vector<std::string>{"second", "first", "third"}));
  EXPECT_EQ(world().Raycast(down)->collider->name(), "second");
}

TEST_F(RaycastTest, MaskDistanceDisabledAndInsideAreSkipped) {
  GameObject& ui = Box("ui", Vector3(0.0f, 5.0f, 0.0f));
  ui.SetLayer(Layers::kUI);
  GameObject& ignored = Box("ignored", Vector3(0.0f, 4.0f, 0.0f));
  ignored.SetLayer(Layers::kIgnoreRaycast);
  Box("off", Vector3(0.0f, 3.0f, 0.0f)).GetComponent<Collider>()->SetEnabled(false);
  // Its top at -4.5 is 14.5 from the start: past the limit of 12, within the later one of 20.
  Box("far", Vector3(0.0f, -5.0f, 0.0f));
  Box("around", Vector3(0.0f, 10.0f, 0.0f), Vector3(3.0f));  // holds the origin
  EXPECT_EQ(Names(world().RaycastAll(down, 12.0f)), (std::vector<std::string>{"ui"}));
  const unsigned noUi = Layers::kDefaultRaycastMask & ~ctx.layers().GetMask({"UI"});
  EXPECT_FALSE(world().Raycast(down, 12.0f, noUi));
  EXPECT_EQ(Names(world().RaycastAll(down, 20.0f, noUi)), (std::vector<std::string>{"far"}));
}

TEST_F(RaycastTest, RotatedAndScaledShapes) {
  GameObject& parent = Make("parent");
  parent.transform().SetLocalScale(Vector3(2.0f));
  GameObject& tilted = Box("tilted", Vector3(0.0f), Vector3(1.0f), false, &parent.transform());
  tilted.transform().SetLocalEulerAngles(Vector3(0.0f, 0.0f, 45.0f));
  // The scaled, tilted box reaches up to its corner at sqrt(2).
  const auto hit = world().Raycast(down);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10.0f - std::sqrt(2.0f), 1e-4f);
  EXPECT_EQ(hit->transform(), &tilted.transform());
}

TEST_F(RaycastTest, SeesObjectsMovedInAnEarlierFrameAndAfterSync) {
  GameObject& box = Box("box", Vector3(0.0f));
  ASSERT_TRUE(world().Raycast(down));
  box.transform().SetPosition(Vector3(5.0f, 0.0f, 0.0f));
  // Brings the move to the world without a frame; the move back below relies on a frame instead.
  world().SyncTransforms();
  EXPECT_FALSE(world().Raycast(down));
  box.transform().SetPosition(Vector3(0.0f));
  Frames(1);
  EXPECT_TRUE(world().Raycast(down));
}

TEST_F(RaycastTest, HitReportsTheBodyUpTheParents) {
  GameObject& car = Make("car");
  RigidBody& body = Body(car);
  Box("door", Vector3(0.0f), Vector3(1.0f), false, &car.transform());
  const auto hit = world().Raycast(down);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody(), &body);
}

TEST_F(RaycastTest, BoundsAndClosestPoint) {
  GameObject& box = Box("box", Vector3(1.0f, 2.0f, 3.0f), Vector3(2.0f, 4.0f, 6.0f));
  Collider& c = *box.GetComponent<Collider>();
  // The centre is an offset from the object, so the bounds centre x is 1 + 1 = 2. Half the size is
  // (1, 2, 3), so x = 10 is clamped to 3 while y = 2, already inside, stays.
  c.center = Vector3(1.0f, 0.0f, 0.0f);
  const Bounds b = c.bounds();
  EXPECT_NEAR(b.center.x, 2.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 3.0f, 1e-5f);
  const Vector3 p = c.ClosestPointOnBounds(Vector3(10.0f, 2.0f, 3.0f));
  EXPECT_NEAR(p.x, 3.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
