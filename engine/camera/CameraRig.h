// The virtual-camera rig. Virtual cameras compute a pose each frame (in the
// CameraRig hook, after late updates); the live one is the enabled camera
// with the highest priority, the most recently enabled winning a tie. When
// the live camera changes, the main camera blends from the pose it had to
// the new camera's over `defaultBlendTime` (ease in and out, scaled time);
// the first live camera is cut to. With no live camera the main camera is
// left where it is; with no main camera the rig still runs.
//
// A virtual camera with a follow target stands at the target's position
// plus `followOffset`, the offset read in the binding frame: world axes, the
// target's yaw (default), or the target's full rotation. It chases that
// point with a damping time per axis of the binding frame (seconds to close
// 99% of a gap; 0 follows exactly). Without a target it stays where its
// object is. With a look-at target it faces it; otherwise it keeps its
// object's rotation. Each virtual camera writes its pose to its own object.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {

class CameraRig;

enum class BindingMode { WorldSpace, LockToTargetWithWorldUp, LockToTarget };

struct CameraPose {
  Vector3 position{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;
};

class VirtualCamera final : public Behaviour {
 public:
  explicit VirtualCamera(GameObject& owner);
  ~VirtualCamera() override;

  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Vector3 followOffset{0.0f, 0.0f, -10.0f};
  float xDamping = 1.0f;
  float yDamping = 1.0f;
  float zDamping = 1.0f;
  BindingMode bindingMode = BindingMode::LockToTargetWithWorldUp;
  float fieldOfView = 60.0f;

  Vector3 damping() const { return {xDamping, yDamping, zDamping}; }
  void SetDamping(const Vector3& d) {
    xDamping = d.x;
    yDamping = d.y;
    zDamping = d.z;
  }
  // Whether the rig shows this camera now.
  bool IsLive() const;
  const CameraPose& pose() const { return pose_; }
  // Drops the chase state: the next update jumps to the follow point.
  void PreviousStateIsValid(bool valid) { primed_ = valid; }

  void UpdatePose(float dt);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("priority", priority);
    v.Field("follow", follow);
    v.Field("lookAt", lookAt);
    v.Field("followOffset", followOffset);
    v.Field("xDamping", xDamping);
    v.Field("yDamping", yDamping);
    v.Field("zDamping", zDamping);
    v.Field("bindingMode", bindingMode);
    v.Field("fieldOfView", fieldOfView);
  }

  void OnEnable() override;

 private:
  friend class CameraRig;
  Quaternion BindingRotation(const Transform& target) const;
  CameraRig& rig_;
  std::uint64_t enabledAt_ = 0;
  bool primed_ = false;
  CameraPose pose_;
};

class CameraRig : public Service {
 public:
  explicit CameraRig(Context& context);
  ~CameraRig() override;

  float defaultBlendTime = 0.5f;

  VirtualCamera* liveCamera() const { return live_.Get(); }
  bool IsBlending() const { return blending_; }
  // The pose given to the main camera in the last update.
  const CameraPose& output() const { return output_; }

  // One rig pass (the CameraRig hook runs it).
  void Update(float dt);

  // Bookkeeping for virtual cameras.
  void Add(VirtualCamera& camera) { cameras_.push_back(&camera); }
  void Remove(VirtualCamera& camera) { std::erase(cameras_, &camera); }
  std::uint64_t NextEnableStamp() { return ++enableStamps_; }

 private:
  VirtualCamera* Choose() const;

  Context& context_;
  int hook_ = 0;
  std::vector<VirtualCamera*> cameras_;
  std::vector<Ref<VirtualCamera>> updating_;  // scratch of Update, kept for its storage
  std::uint64_t enableStamps_ = 0;
  Ref<VirtualCamera> live_;
  bool hadLive_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0.0f;
  CameraPose blendFrom_;
  CameraPose output_;
};

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::BindingMode> {
  static constexpr EnumName<BindingMode> values[] = {
      {BindingMode::WorldSpace, "WorldSpace"},
      {BindingMode::LockToTargetWithWorldUp, "LockToTargetWithWorldUp"},
      {BindingMode::LockToTarget, "LockToTarget"}};
};
