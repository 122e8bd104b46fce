// The follow camera's tuning: its offset grows with the towed stack, its
// damping follows the truck's moving and standing, and it plays a bump clip.
// CameraAxisMove makes an object follow a target on chosen axes.
#pragma once

#include <string>

#include "engine/anim/Animation.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

namespace towline {

class MainCameraController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // When the scene data leaves this unset, Awake takes the camera on the same object.
  engine::Ref<engine::VirtualCamera> _mainVC;
  // This class only stores the two dampings; they take effect when a caller passes one to
  // SetCameraDamping.
  engine::Vector3 _movingDamping{0.0f};
  engine::Vector3 _stayingDamping{0.0f};
  // Filled by Init from the live camera, so it is left out of Visit.
  engine::Vector3 _startCameraDamping{0.0f};
  // The offset at or below MinCarsInStack, and the value the tween returns to as the stack
  // shrinks.
  engine::Vector3 MinFollowOffset{0.0f};
  engine::Vector3 MaxFollowOffset{0.0f};
  int MinCarsInStack = 0;
  // Also the divisor for the offset gained per car; at zero or below, the offset stays at
  // MinFollowOffset.
  int MaxCarsInStack = 0;
  // Seconds for the offset to reach its new value.
  float CameraMoveDuration = 0.0f;
  // The last count that SetCameraDist accepted. It tells growth from shrinkage and is run state,
  // not scene data.
  int PrevCarsCount = 0;
  engine::Ref<engine::Animation> CamAnim;
  std::string TruckBumpAnimName;

  const engine::Vector3& MovingDamping() const { return _movingDamping; }
  const engine::Vector3& StayingDamping() const { return _stayingDamping; }

  void Init();
  void SetCameraDamping(const engine::Vector3& damping);
  void ResetCameraDamping();
  // Call this with the whole count after each change, not with the difference.
  void SetCameraDist(int currentCarsCount);
  void CamTruckBumpAnim();

  // The follow offset for `count` cars.
  engine::Vector3 FollowOffsetFor(int count) const;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_mainVC", _mainVC);
    v.Field("_movingDamping", _movingDamping);
    v.Field("_stayingDamping", _stayingDamping);
    v.Field("MinFollowOffset", MinFollowOffset);
    v.Field("MaxFollowOffset", MaxFollowOffset);
    v.Field("MinCarsInStack", MinCarsInStack);
    v.Field("MaxCarsInStack", MaxCarsInStack);
    v.Field("CameraMoveDuration", CameraMoveDuration);
    v.Field("CamAnim", CamAnim);
    v.Field("TruckBumpAnimName", TruckBumpAnimName);
  }
};

// With all three flags off, the follower is held at its start position.
struct CameraConstrains {
  bool IsMoveX = false;
  bool IsMoveY = false;
  bool IsMoveZ = false;

  template <class V>
  void Visit(V& v) {
    v.Field("IsMoveX", IsMoveX);
    v.Field("IsMoveY", IsMoveY);
    v.Field("IsMoveZ", IsMoveZ);
  }
};

// Chooses what the follow loop waits for between placements: the physics step, the next frame or
// the end of the frame. Following a target at the rhythm in which it moves avoids visible jitter.
enum class CameraUpdateType { Fixed = 0, Normal = 1, Late = 2 };

class CameraAxisMove : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using UpdateType = CameraUpdateType;

  CameraConstrains cameraConstrains;
  // Should be set before Awake, which records its position. When it is set later, the displacement
  // is measured from the world origin; while it is null, the object is not moved.
  engine::Ref<engine::Transform> Target;
  // Read on each pass of the loop, so a change takes effect after the current wait.
  UpdateType updateType = UpdateType::Normal;

  void StartMoveCamera();
  // Only clears the flag; the coroutine ends by itself when it next wakes.
  void StopMoveCamera() { _isActiveCamera = false; }
  bool IsFollowing() const { return _isActiveCamera; }

  void Awake() override;
  // Following begins on its own whenever the component is enabled, with no call from outside.
  void OnEnable() override { StartMoveCamera(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("cameraConstrains", cameraConstrains);
    v.Field("Target", Target);
    v.Field("updateType", updateType);
  }

 private:
  engine::Routine Follow();
  void Place();

  // Both start positions are taken once in Awake, so enabling the component again continues from
  // the original reference and not from the present pose.
  engine::Vector3 _startPosition{0.0f};
  engine::Vector3 _startTargetPosition{0.0f};
  bool _isActiveCamera = false;
};

}  // namespace towline

// Gives the values their text names. A new value needs a row here and a case in Follow, where an
// unlisted one waits for the next frame.
template <>
struct engine::EnumNames<towline::CameraUpdateType> {
  static constexpr EnumName<towline::CameraUpdateType> values[] = {
      {towline::CameraUpdateType::Fixed, "Fixed"},
      {towline::CameraUpdateType::Normal, "Normal"},
      {towline::CameraUpdateType::Late, "Late"}};
};
