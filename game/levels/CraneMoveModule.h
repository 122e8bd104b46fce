// The lifting crane's rig and its three movements: the turntable turns
// toward a point, the telescope extends until the rope's top is above it,
// the rope lowers the hand's grip point to its height. After every step of
// every movement the rope hangs in the crane body's frame and the hand sits
// at the rope's end.
//
// Durations scale with the way to go: a half turn takes the whole turn
// duration, `maxLengthTelescope` of travel the whole extension duration, ten
// units of rope the whole rope duration.
//
// Mends: each movement kills the previous tween of its kind before it
// starts; a telescope travel of 0, a segment reach of 0 or a boom whose
// sine is 0 make that move instant and keep the last finite length and link
// count (never NaN); a rig with an unset bone moves nothing. The tweens
// belong to the owner given to Init and end with it.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace towline {

class CraneBones {
 public:
  engine::Ref<engine::Transform> crane;
  engine::Ref<engine::Transform> verticalAxis;
  engine::Ref<engine::Transform> verticalCraneLink;
  engine::Ref<engine::Transform> baseTelescopeLink;
  engine::Ref<engine::Transform> telescopeLink;
  std::vector<engine::Ref<engine::Transform>> linkVisuals;
  engine::Ref<engine::Transform> baseRope;
  engine::Ref<engine::Transform> ropePivot;
  engine::Ref<engine::Transform> ropeEnd;
  engine::Ref<engine::Transform> baseHand;
  engine::Ref<engine::Transform> handEnd;

  engine::Transform* Crane() const { return crane.Get(); }
  engine::Transform* VerticalAxis() const { return verticalAxis.Get(); }
  engine::Transform* VerticalCraneLink() const { return verticalCraneLink.Get(); }
  engine::Transform* BaseTelescopeLink() const { return baseTelescopeLink.Get(); }
  engine::Transform* TelescopeLink() const { return telescopeLink.Get(); }
  engine::Transform* BaseRope() const { return baseRope.Get(); }
  engine::Transform* RopePivot() const { return ropePivot.Get(); }
  engine::Transform* RopeEnd() const { return ropeEnd.Get(); }
  engine::Transform* BaseHand() const { return baseHand.Get(); }
  engine::Transform* HandEnd() const { return handEnd.Get(); }

  // Every bone but the link visuals is set.
  bool IsComplete() const;
  // The first `count` link visuals (clamped to 0..their number) active, the
  // rest inactive.
  void ActivateLinks(int count) const;

  template <class V>
  void Visit(V& v) {
    v.Field("crane", crane);
    v.Field("verticalAxis", verticalAxis);
    v.Field("verticalCraneLink", verticalCraneLink);
    v.Field("baseTelescopeLink", baseTelescopeLink);
    v.Field("telescopeLink", telescopeLink);
    v.Field("linkVisuals", linkVisuals);
    v.Field("baseRope", baseRope);
    v.Field("ropePivot", ropePivot);
    v.Field("ropeEnd", ropeEnd);
    v.Field("baseHand", baseHand);
    v.Field("handEnd", handEnd);
  }
};

class CraneDurationSettings {
 public:
  float maxVerticalAxisDuration = 1.0f;
  float maxTelescopeExtensionDuration = 1.0f;
  float maxSetRopeLengthDuration = 1.0f;

  template <class V>
  void Visit(V& v) {
    v.Field("maxVerticalAxisDuration", maxVerticalAxisDuration);
    v.Field("maxTelescopeExtensionDuration", maxTelescopeExtensionDuration);
    v.Field("maxSetRopeLengthDuration", maxSetRopeLengthDuration);
  }
};

class CraneMoveModule {
 public:
  using Action = std::function<void()>;
  using Started = std::function<void(float duration)>;

  CraneDurationSettings craneDurationSettings;
  float maxLengthTelescope = 0.01f;
  bool enableSetting = false;
  float verticalAxisAngle = 0.0f;
  float telescopeLinkPosition = 0.0f;
  float verticalLinkAngle = 45.0f;
  float ropeLength = 1.0f;

  // The rig, and the component the movements belong to.
  void Init(const CraneBones& bones, const engine::Component& owner);
  float DefaultRopeLength() const { return ropeLength; }

  // Brings the hand's grip point to `point`: turn, extend, lower. Without
  // `settings` the module's own durations serve. Absent start callbacks
  // replace the stored ones too.
  void Move(engine::Transform& point, const CraneDurationSettings* settings, Action onComplete,
            Started onStartLookAt = {}, Started onStartTelescopeExtension = {},
            Started onStartMoveHand = {}, Action onEndLookAt = {});
  // Tweens the rope to `length`; the tween's duration.
  float SetLengthRope(float length, Action onComplete);
  // Levels the turntable in 0.2 s, keeping its heading.
  void CorrectVerticalAxis(Action onComplete = {});
  // Kills the three movements without completing them.
  void StopMove();

  template <class V>
  void Visit(V& v) {
    v.Field("craneDurationSettings", craneDurationSettings);
    v.Field("maxLengthTelescope", maxLengthTelescope);
    v.Field("enableSetting", enableSetting);
    v.Field("verticalAxisAngle", verticalAxisAngle);
    v.Field("telescopeLinkPosition", telescopeLinkPosition);
    v.Field("verticalLinkAngle", verticalLinkAngle);
    v.Field("ropeLength", ropeLength);
  }

 private:
  bool Ready() const;
  void CorrectBaseHandPosition() const;
  void LookAtVerticalAxis(const engine::Ref<engine::Transform>& point, Action onComplete);
  void TelescopeExtension(const engine::Ref<engine::Transform>& point, Action onComplete);
  void MoveHandToTarget(const engine::Ref<engine::Transform>& point, Action onComplete);
  static void Tell(const Started& callback, float duration);

  Started _onStartLookAt;
  Started _onStartTelescopeExtension;
  Started _onStartMoveHand;
  float _maxVerticalAxisDuration = 1.0f;
  float _maxTelescopeExtensionDuration = 1.0f;
  float _maxSetRopeLengthDuration = 1.0f;
  CraneBones _craneBones;
  engine::Ref<const engine::Component> _owner;
  engine::Tween _lookAtTweener;
  engine::Tweener<float> _telescopeExtensionTweener;
  engine::Tweener<float> _moveHandTweener;
};

}  // namespace towline
