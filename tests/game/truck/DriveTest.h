// A truck on a straight 300 m road: a follower in absolute positions, a
// joint, and a holder whose drive runs its routines.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/ConfigurableJoint.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "game/truck/SplineMoveModule.h"
#include "tests/support/EngineFixture.h"

namespace towline::testing {

class DriveHolder : public engine::Behaviour {
 public:
  using engine::Behaviour::Behaviour;
  SplineMoveModule drive;
};

class DriveTestBase : public engine::testing::EngineFixture {
 protected:
  static constexpr float kMaxSpeed = 10.0f;
  static constexpr float kRoadLength = 300.0f;

  DriveTestBase() {
    engine::GameObject& roadObject = Make("road");
    road = &roadObject.AddComponent<engine::Spline>();
    road->interpolation = engine::SplineType::Linear;
    road->Add(engine::Vector3(0.0f));
    road->Add(engine::Vector3(0.0f, 0.0f, kRoadLength));

    engine::GameObject& truck = Make("truck");
    follower = &truck.AddComponent<engine::SplineFollower>();
    follower->positionMode = engine::FollowerPositionMode::Absolute;
    joint = &truck.AddComponent<engine::ConfigurableJoint>();
    holder = &truck.AddComponent<DriveHolder>();
    drive().SetMaxSpeed(kMaxSpeed);
    drive()._splineController = follower;
    drive()._flyAwayLength = 20.0f;
    drive()._flyAwayDuration = 0.5f;
    drive().SetTouch(nullptr, true, joint);
    drive().Init(*holder, road);
    Listen();
  }

  SplineMoveModule& drive() { return holder->drive; }

  void Listen() {
    drive().OnStartMove.Add([this] { log.push_back("start"); });
    drive().OnStopMove.Add([this] { log.push_back("stop"); });
    drive().OnMove.Add([this](float v) {
      if (v == 0.0f && recordHalts) log.push_back("move0");
    });
    drive().OnFlyAway.Add([this] { log.push_back("fly"); });
    drive().OnStopFlyAway.Add([this] { log.push_back("flyEnd"); });
    drive().OnSuperSpeed.Add([this](bool on) { log.push_back(on ? "super" : "notSuper"); });
  }

  engine::Spline* road = nullptr;
  engine::SplineFollower* follower = nullptr;
  engine::ConfigurableJoint* joint = nullptr;
  DriveHolder* holder = nullptr;
  std::vector<std::string> log;
  // OnMove(0) also comes from the per-frame report of a standing truck; the
  // table counts only the ones raised inside the call under test.
  bool recordHalts = false;
};

}  // namespace towline::testing
