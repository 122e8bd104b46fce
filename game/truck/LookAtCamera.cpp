/*
 * Turns widgets toward the main camera, either from a routine started on enable or from Update.
 * Both paths use MainCameraTransform for the lookup and TurnTowards for the rotation, and both
 * keep the transform they find, so later frames look again only when the kept one is unset.
 */
#include "game/truck/LookAtCamera.h"

#include "engine/camera/Camera.h"
#include "engine/core/Context.h"

namespace towline {
namespace {

engine::Transform* MainCameraTransform(engine::Context& context) {
  engine::Camera* camera = engine::Camera::main(context);
  return camera != nullptr ? &camera->transform() : nullptr;
}

// Turns `t` so its forward points at `point`; nothing when they coincide.
void TurnTowards(engine::Transform& t, const engine::Vector3& point) {
  const engine::Vector3 direction = point - t.position();
  if (engine::math::Magnitude(direction) < 1e-6f) return;
  t.SetRotation(engine::math::LookRotation(engine::math::Normalize(direction)));
}

}  // namespace

void LookAtCamera::OnEnable() {
  StopRoutine(_facing);
  _facing = StartRoutine(Face());
}

engine::Transform* LookAtCamera::FindCamera() {
  if (!_cameraTransform) _cameraTransform = MainCameraTransform(Ctx());
  return _cameraTransform.Get();
}

engine::Routine LookAtCamera::Face() {
  while (true) {
    if (engine::Transform* camera = FindCamera()) TurnTowards(transform(), camera->position());
    co_await engine::NextFrame();
  }
}

void LookAtCameraWithConstrains::Awake() { _cameraTransform = MainCameraTransform(Ctx()); }

void LookAtCameraWithConstrains::Update() {
  if (!_cameraTransform) _cameraTransform = MainCameraTransform(Ctx());
  engine::Transform* camera = _cameraTransform.Get();
  if (camera == nullptr) return;
  engine::Vector3 point = camera->position();
  // Using the widget's own height leaves no tilt: at (0, 1, 0) with the camera at (3, 5, 4), the
  // target becomes (3, 1, 4).
  point.y = transform().position().y;
  TurnTowards(transform(), point);
}

}  // namespace towline
