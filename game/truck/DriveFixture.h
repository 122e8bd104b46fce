// Stand-in for the truck's wiring of its drive, until the truck component
// takes it over: at its start it hands the drive the touch surface, the
// auto-drive permission and the joint, sends finger down to `StartMove` and
// finger up to `StopMove(false)`, and runs the per-level `Init` on `road`.
// From its creation call on it reports the drive's "truck" samples at the
// end of every frame (see DriveReport.h), until it is destroyed.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/spline/Spline.h"
#include "game/interface/TouchController.h"
#include "game/truck/DriveReport.h"
#include "game/truck/SplineMoveModule.h"

namespace towline {

class DriveFixture : public engine::Behaviour {
 public:
  using engine::Behaviour::Behaviour;
  ~DriveFixture() override;

  SplineMoveModule _moveModule;
  engine::Ref<TouchController> touch;
  engine::Ref<engine::Spline> road;
  engine::Ref<engine::ConfigurableJoint> joint;
  bool allowAutoMove = false;
  float maxSpeed = 10.0f;

  SplineMoveModule& Drive() { return _moveModule; }
  const SplineMoveModule& Drive() const { return _moveModule; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The per-level reset of the drive on `road`.
  void Init();

  template <class V>
  void Visit(V& v) {
    engine::Behaviour::Visit(v);
    v.Field("_moveModule", _moveModule);
    v.Field("touch", touch);
    v.Field("road", road);
    v.Field("joint", joint);
    v.Field("allowAutoMove", allowAutoMove);
    v.Field("maxSpeed", maxSpeed);
  }

 private:
  void StopReports();

  TruckReport report_;
  int reportHook_ = 0;
};

}  // namespace towline
