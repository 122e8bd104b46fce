/*
 * Tunes a virtual camera and moves an object along with a target. The controller keeps the
 * camera's original damping for later restoring and tweens the follow offset whenever an accepted
 * car count comes in. CameraAxisMove notes two start positions in Awake, then a coroutine places
 * the object by the target's displacement until it is stopped.
 */
#include "game/levels/MainCameraController.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"

namespace towline {

void MainCameraController::Awake() {
  if (_mainVC.Get() == nullptr) {
    _mainVC = GetComponent<engine::VirtualCamera>();
  }
}

// Call this before the first SetCameraDamping, or the changed damping is taken for the original.
// Without Init, a reset applies zero damping.
void MainCameraController::Init() {
  if (const engine::VirtualCamera* vc = _mainVC.Get()) {
    _startCameraDamping = vc->damping();
  }
}

void MainCameraController::SetCameraDamping(const engine::Vector3& damping) {
  if (engine::VirtualCamera* vc = _mainVC.Get()) {
    vc->SetDamping(damping);
  }
}

void MainCameraController::ResetCameraDamping() { SetCameraDamping(_startCameraDamping); }

// Example: with bounds 2 and 10 and heights 5 and 15, each car adds 10 / 10 = 1. Six cars count as
// 4 above the lower bound, giving height 9.
engine::Vector3 MainCameraController::FollowOffsetFor(int count) const {
  // No bound to divide by: the camera stays at its near offset.
  if (MaxCarsInStack <= 0) {
    return MinFollowOffset;
  }
  // Max first, then min: a bound below the start cannot make the clamp invalid.
  const int k = std::min(std::max(count - MinCarsInStack, 0), MaxCarsInStack - MinCarsInStack);
  const engine::Vector3 step =
      (MaxFollowOffset - MinFollowOffset) / static_cast<float>(MaxCarsInStack);
  return MinFollowOffset + step * static_cast<float>(k);
}

void MainCameraController::SetCameraDist(int currentCarsCount) {
  // Growth below the lower bound is ignored and not remembered, while a shrinking count passes, so
  // the camera comes back near when cars are lost.
  if (PrevCarsCount < currentCarsCount && currentCarsCount < MinCarsInStack) {
    return;
  }
  PrevCarsCount = currentCarsCount;
  engine::VirtualCamera* vc = _mainVC.Get();
  if (vc == nullptr) {
    return;
  }
  // The tween's functions hold the camera weakly, since it may be destroyed before the tween ends.
  engine::Ref<engine::VirtualCamera> camera = vc;
  engine::TweenManager::Of(Ctx()).To<engine::Vector3>(
      *vc, [camera] { return camera.Get() ? camera->followOffset : engine::Vector3{0.0f}; },
      [camera](const engine::Vector3& offset) {
        if (engine::VirtualCamera* c = camera.Get()) c->followOffset = offset;
      },
      FollowOffsetFor(currentCarsCount), CameraMoveDuration);
}

void MainCameraController::CamTruckBumpAnim() {
  if (engine::Animation* anim = CamAnim.Get()) {
    anim->Play(TruckBumpAnimName);
  }
}

void CameraAxisMove::Awake() {
  _startPosition = transform().position();
  if (const engine::Transform* target = Target.Get()) {
    _startTargetPosition = target->position();
  }
}

void CameraAxisMove::StartMoveCamera() { StartRoutine(Follow()); }

void CameraAxisMove::Place() {
  const engine::Transform* target = Target.Get();
  if (target == nullptr) {
    return;
  }
  // The object keeps its initial distance to the target: if the target has moved 3 along x, so
  // does the object. Axes not chosen stay at their start value.
  const engine::Vector3 moved = target->position() - _startTargetPosition + _startPosition;
  engine::Vector3 p = _startPosition;
  if (cameraConstrains.IsMoveX) p.x = moved.x;
  if (cameraConstrains.IsMoveY) p.y = moved.y;
  if (cameraConstrains.IsMoveZ) p.z = moved.z;
  transform().SetPosition(p);
}

engine::Routine CameraAxisMove::Follow() {
  _isActiveCamera = true;
  // The flag is read again after each wait, so a stop takes effect at the next wake-up, without
  // another placement.
  while (_isActiveCamera) {
    Place();
    switch (updateType) {
      case UpdateType::Fixed:
        co_await engine::NextPhysicsStep();
        break;
      case UpdateType::Late:
        co_await engine::EndOfFrame();
        break;
      case UpdateType::Normal:
      default:
        co_await engine::NextFrame();
        break;
    }
  }
}

}  // namespace towline
