// An engine with the truck's components registered, a straight 300 m road,
// and helpers that build objects with their fields set before creation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "game/truck/TruckComponents.h"
#include "tests/support/EngineFixture.h"

namespace towline::testing {

class RoadTestBase : public engine::testing::EngineFixture {
 protected:
  static constexpr float kRoadLength = 300.0f;

  RoadTestBase() {
    RegisterTruckComponents(ctx);
    road = &Make("road").AddComponent<engine::Spline>();
    road->interpolation = engine::SplineType::Linear;
    road->Add(engine::Vector3(0.0f));
    road->Add(engine::Vector3(0.0f, 0.0f, kRoadLength));
  }

  // Runs `build` inside one creation batch: the objects it makes get their
  // creation calls after it returns, with every field set.
  void Built(const std::function<void()>& build) {
    engine::CreationBatch batch(ctx);
    build();
  }

  engine::SplineFollower& Follower(engine::GameObject& object, float position) {
    auto& follower = object.AddComponent<engine::SplineFollower>();
    follower.positionMode = engine::FollowerPositionMode::Absolute;
    follower.spline = road;
    follower.position = position;
    return follower;
  }

  // Runs frames until the physics step count has grown by `n`.
  void RunSteps(int n) {
    const auto until = Steps() + n;
    host.RunUntil([&] { return Steps() >= until; }, 10 * n + 10);
  }
  // Physics steps run so far.
  std::int64_t Steps() const { return ctx.time().physicsStepCount(); }
  int Warnings() {
    int n = 0;
    for (const auto& e : ctx.log().Captured()) n += e.level == engine::LogLevel::Warning ? 1 : 0;
    return n;
  }

  engine::Spline* road = nullptr;
  std::vector<std::string> log;
};

}  // namespace towline::testing
