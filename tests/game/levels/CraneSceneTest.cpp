/*
 * Loads the crane scene, lets it play through without input, and checks the order of the phases
 * and the resting place of the car.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/levels/LiftingCrane.h"
#include "game/truck/CollectableCar.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

class CraneSceneTest : public testing::SceneTest {};

TEST_F(CraneSceneTest, TheCraneLiftsTheParkedCarOntoTheTargetPointAndReturnsToRest) {
  // A fatal failure inside a helper only leaves that helper; this wrapper ends the test too.
  ASSERT_NO_FATAL_FAILURE(LoadScene("crane"));
  Frames(60 * 12);

  std::string phases;
  for (const auto& e : events.Named("crane")) phases += e.Text("phase") + " ";
  // Joining the phases checks their order and that none repeats.
  EXPECT_EQ(phases, "start grip down rest ");
  auto* crane = ctx.FindObjectOfType<LiftingCrane>();
  ASSERT_NE(crane, nullptr);
  EXPECT_FALSE(crane->IsTake);
  const engine::Transform& target = *crane->targetPoint;
  auto* car = ctx.FindObjectOfType<CollectableCar>();
  ASSERT_NE(car, nullptr);
  engine::Transform& body = *car->GetTransform();
  // Parented to the point, not merely near it.
  EXPECT_EQ(body.parent(), &target);
  EXPECT_LT(glm::length(body.position() - target.position()), 0.05f);
  EXPECT_LT(engine::math::Angle(body.rotation(), target.rotation()), 1.0f);
  EXPECT_EQ(LastError(), "");
}

}  // namespace
}  // namespace towline
