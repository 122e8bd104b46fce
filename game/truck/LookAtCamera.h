// Widgets that turn to the main camera.
//
// `LookAtCamera` starts one facing routine per enabling (a new enabling
// replaces a routine still running): it looks for the main camera each frame
// until there is one (and again when the kept one is freed), then every
// frame points its forward axis at the camera. A subclass may replace the
// enable step. Texts and images drawn facing -Z sit on a child turned 180
// degrees about Y, so they read from the camera.
//
// `LookAtCameraWithConstrains` turns only about the vertical: every frame its
// forward points at the camera's x and z at its own height. It waits, frame
// by frame, for a camera too.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace towline {

class LookAtCamera : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void OnEnable() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_cameraTransform", _cameraTransform);
  }

  engine::Ref<engine::Transform> _cameraTransform;

 protected:
  // The camera's transform, looked up when not known; null without one.
  engine::Transform* FindCamera();

 private:
  engine::Routine Face();
  engine::RoutineHandle _facing;
};

class LookAtCameraWithConstrains : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Awake() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_cameraTransform", _cameraTransform);
  }

  engine::Ref<engine::Transform> _cameraTransform;
};

}  // namespace towline
