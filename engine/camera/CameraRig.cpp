/*
 * Poses the virtual cameras, chooses one of them and drives the main camera with its pose. A
 * virtual camera joins the rig's list in its constructor and leaves it in its destructor, so the
 * rig must outlive it. Each pass updates the enabled cameras first, then chooses, then copies or
 * blends the chosen pose into the output that the main camera receives.
 */
#include "engine/camera/CameraRig.h"

#include <cmath>

#include "engine/camera/Camera.h"

namespace engine {

namespace {

// Share of a gap closed in `dt` with a damping time `damping` (99% after it).
float DampShare(float damping, float dt) {
  constexpr float kLn100 = 4.60517019f;
  // Tested before `dt`, so an undamped axis follows even when no time passes, and the division
  // below never sees zero.
  if (damping <= 0.0f) return 1.0f;
  if (dt <= 0.0f) return 0.0f;
  // Exponential decay makes the result independent of the frame rate: with damping 1, a step of
  // 0.5 closes 90% of the gap, and two such steps close 99%, the same as one step of 1.
  return 1.0f - std::exp(-kLn100 * dt / damping);
}

float SmoothStep(float t) {
  t = math::Clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// --------------------------------------------------------- virtual camera

VirtualCamera::VirtualCamera(GameObject& owner)
    : Behaviour(owner), rig_(owner.Ctx().Get<CameraRig>()) {
  rig_.Add(*this);
}

VirtualCamera::~VirtualCamera() { rig_.Remove(*this); }

void VirtualCamera::OnEnable() {
  // The fresh stamp lets this camera win ties on priority, and clearing `primed_` makes its next
  // pose jump to the follow point instead of chasing from an old pose.
  enabledAt_ = rig_.NextEnableStamp();
  primed_ = false;
}

bool VirtualCamera::IsLive() const { return rig_.liveCamera() == this; }

Quaternion VirtualCamera::BindingRotation(const Transform& target) const {
  switch (bindingMode) {
    case BindingMode::WorldSpace:
      return math::Identity();
    case BindingMode::LockToTarget:
      return target.rotation();
    case BindingMode::LockToTargetWithWorldUp:
      break;
  }
  const Vector3 f = target.forward();
  const Vector3 flat(f.x, 0.0f, f.z);
  // A target facing straight up or down has no horizontal heading to turn to, so world axes are
  // used.
  return math::Magnitude(flat) <= math::kNormalizeEpsilon ? math::Identity()
                                                          : math::LookRotation(flat);
}

void VirtualCamera::UpdatePose(float dt) {
  Transform& self = transform();
  Vector3 position = self.position();
  if (Transform* target = follow.Get(); target != nullptr && target->IsAlive()) {
    const Quaternion frame = BindingRotation(*target);
    const Vector3 desired = target->position() + math::Rotate(frame, followOffset);
    if (!primed_) {
      position = desired;
    } else {
      // The gap is turned into the binding frame so each damping time acts on its own axis; after
      // scaling it holds the part to move this step.
      Vector3 gap = math::Rotate(math::Inverse(frame), desired - pose_.position);
      gap.x *= DampShare(xDamping, dt);
      gap.y *= DampShare(yDamping, dt);
      gap.z *= DampShare(zDamping, dt);
      position = pose_.position + math::Rotate(frame, gap);
    }
  }
  Quaternion rotation = self.rotation();
  if (Transform* target = lookAt.Get(); target != nullptr && target->IsAlive()) {
    // Aims from the position just computed, so the view does not lag the move by a frame.
    const Vector3 toward = target->position() - position;
    if (math::Magnitude(toward) > math::kNormalizeEpsilon) {
      rotation = math::LookRotation(toward, math::Up());
    }
  }
  // Set even without a follow target, so a target given later is chased from this pose.
  primed_ = true;
  pose_ = {position, rotation, fieldOfView};
  self.SetPositionAndRotation(position, rotation);
}

// --------------------------------------------------------------------- rig

CameraRig::CameraRig(Context& context) : context_(context) {
  hook_ = context_.AddHook(Phase::CameraRig, [this] { Update(context_.time().deltaTime()); });
}

CameraRig::~CameraRig() { context_.RemoveHook(hook_); }

VirtualCamera* CameraRig::Choose() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras_) {
    if (!c->isActiveAndEnabled()) continue;
    if (best == nullptr || c->priority > best->priority ||
        (c->priority == best->priority && c->enabledAt_ > best->enabledAt_)) {
      best = c;
    }
  }
  return best;
}

void CameraRig::Update(float dt) {
  // Cameras enabled during an earlier camera's update wait a pass.
  updating_.assign(cameras_.begin(), cameras_.end());
  // Refs are looked up again for each camera because an earlier update may have destroyed or
  // disabled a later one.
  for (const auto& ref : updating_) {
    if (VirtualCamera* c = ref.Get(); c != nullptr && c->isActiveAndEnabled()) c->UpdatePose(dt);
  }
  updating_.clear();
  VirtualCamera* chosen = Choose();
  Camera* main = Camera::main(context_);
  if (chosen == nullptr) {
    live_ = nullptr;
    blending_ = false;
    return;
  }
  if (chosen != live_.Get()) {
    if (hadLive_ && defaultBlendTime > 0.0f) {
      blending_ = true;
      blendElapsed_ = 0.0f;
      // Starting from the last output keeps the view continuous when the live camera changes in
      // the middle of a blend.
      blendFrom_ = output_;
      // With no previous live camera the main camera may have been moved by other code, so its
      // actual pose is the start.
      if (main != nullptr && live_.Get() == nullptr) {
        blendFrom_ = {main->transform().position(), main->transform().rotation(),
                      main->fieldOfView};
      }
    } else {
      blending_ = false;
    }
    live_ = chosen;
    hadLive_ = true;
  }
  const CameraPose& to = chosen->pose();
  if (blending_) {
    blendElapsed_ += dt;
    // With a blend time of 0.5 and a first step of 0.1, the ratio 0.2 eases to 0.104. The target
    // pose is read anew each pass, so the blend follows a moving camera.
    const float t = SmoothStep(blendElapsed_ / defaultBlendTime);
    output_.position = math::Lerp(blendFrom_.position, to.position, t);
    output_.rotation = math::Slerp(blendFrom_.rotation, to.rotation, t);
    output_.fieldOfView = math::Lerp(blendFrom_.fieldOfView, to.fieldOfView, t);
    if (blendElapsed_ >= defaultBlendTime) blending_ = false;
  } else {
    output_ = to;
  }
  if (main != nullptr) {
    main->transform().SetPositionAndRotation(output_.position, output_.rotation);
    main->fieldOfView = output_.fieldOfView;
  }
}

}  // namespace engine
