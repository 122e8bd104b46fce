/*
 * Moves a crane's hand to a point in three chained tweens: turn the vertical axis, slide the
 * telescope, then lengthen the rope. Each step starts from the completion callback of the one
 * before and announces its duration as it begins, so callers can match other effects to it.
 * Durations grow with the distance to cover. While a tween runs, the rope base and hand are
 * re-seated on each update, because they have to follow the moving arm. Init must supply the bones
 * and a live owner first; otherwise the moves do nothing and their completion callbacks are not
 * called.
 */
#include "game/levels/CraneMoveModule.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/Extansions.h"

namespace towline {
namespace {

// Unsigned angle in degrees; 0 when either vector is too short to tell.
float UnsignedAngle(const engine::Vector3& a, const engine::Vector3& b) {
  // Works in double and clamps the cosine, because rounding can push it just past 1, where acos
  // returns NaN. Perpendicular vectors give cosine 0 and so 90 degrees.
  const double denominator = std::sqrt(static_cast<double>(glm::dot(a, a)) * glm::dot(b, b));
  if (denominator < 1e-15) return 0.0f;
  const double cosine = std::clamp(glm::dot(a, b) / denominator, -1.0, 1.0);
  return static_cast<float>(std::acos(cosine) * 180.0 / 3.14159265358979323846);
}

// Ignores height, so a target far below the crane counts by its ground distance alone.
float HorizontalDistance(const engine::Vector3& a, const engine::Vector3& b) {
  return std::hypot(b.x - a.x, b.z - a.z);
}

}  // namespace

// Checks the bones the motion code dereferences. linkVisuals is left out, because ActivateLinks
// copes with an empty list and with empty entries.
bool CraneBones::IsComplete() const {
  return crane && verticalAxis && verticalCraneLink && baseTelescopeLink && telescopeLink &&
         baseRope && ropePivot && ropeEnd && baseHand && handEnd;
}

void CraneBones::ActivateLinks(int count) const {
  // Clamped so a negative count hides all links and one that is too large shows them all. With 5
  // links and a count of 3, links 0 to 2 are shown and 3 and 4 hidden.
  const int n = std::clamp(count, 0, static_cast<int>(linkVisuals.size()));
  for (int i = 0; i < static_cast<int>(linkVisuals.size()); ++i) {
    if (const auto& link = linkVisuals[static_cast<std::size_t>(i)]) {
      link->gameObject().SetActive(i < n);
    }
  }
}

void CraneMoveModule::Init(const CraneBones& bones, const engine::Component& owner) {
  _craneBones = bones;
  _owner = &owner;
}

// Each step asks again, since the owner may be destroyed between two tweens of one move.
bool CraneMoveModule::Ready() const { return _owner.IsAlive() && _craneBones.IsComplete(); }

void CraneMoveModule::Tell(const Started& callback, float duration) {
  if (callback) callback(duration);
}

// Gives the rope base the crane's own rotation, whatever the arm's tilt, then puts the hand at the
// rope's end. The rotation comes first so that the end is read after any shift it causes. It does
// not need a live owner, so StopMove can use it at any time.
void CraneMoveModule::CorrectBaseHandPosition() const {
  if (!_craneBones.IsComplete()) return;
  _craneBones.BaseRope()->SetRotation(_craneBones.Crane()->rotation());
  _craneBones.BaseHand()->SetPosition(_craneBones.RopeEnd()->position());
}

void CraneMoveModule::Move(engine::Transform& point, const CraneDurationSettings* settings,
                           Action onComplete, Started onStartLookAt,
                           Started onStartTelescopeExtension, Started onStartMoveHand,
                           Action onEndLookAt) {
  // Null settings fall back to the module's own. The values are copied into members, because the
  // later steps run after this call has returned and the settings object may be gone.
  const CraneDurationSettings& durations = settings != nullptr ? *settings : craneDurationSettings;
  _maxVerticalAxisDuration = durations.maxVerticalAxisDuration;
  _maxTelescopeExtensionDuration = durations.maxTelescopeExtensionDuration;
  _maxSetRopeLengthDuration = durations.maxSetRopeLengthDuration;
  _onStartLookAt = std::move(onStartLookAt);
  _onStartTelescopeExtension = std::move(onStartTelescopeExtension);
  _onStartMoveHand = std::move(onStartMoveHand);
  if (!Ready()) return;
  // Held as a Ref because the target may be destroyed during the move. The next step then returns
  // at its own check, and the chain stops without calling onComplete.
  const engine::Ref<engine::Transform> target(point);
  LookAtVerticalAxis(target, [this, target, onComplete = std::move(onComplete),
                              onEndLookAt = std::move(onEndLookAt)] {
    if (onEndLookAt) onEndLookAt();
    TelescopeExtension(target,
                       [this, target, onComplete] { MoveHandToTarget(target, onComplete); });
  });
}

void CraneMoveModule::LookAtVerticalAxis(const engine::Ref<engine::Transform>& point,
                                         Action onComplete) {
  if (!Ready() || !point) return;
  engine::Transform& axis = *_craneBones.VerticalAxis();
  const engine::Vector3 from = axis.position();
  const engine::Vector3 to = point->position();
  // The target direction is flattened to the ground plane. A target directly above or below the
  // axis gives a zero vector, which UnsignedAngle reports as 0, so it counts as already faced.
  const float angle = UnsignedAngle(axis.forward(), {to.x - from.x, 0.0f, to.z - from.z});
  if (Extansions::IsEqZero(angle)) {
    Tell(_onStartLookAt, 0.0f);
    // Continues at once, without a tween, so the telescope step still follows when there is
    // nothing to turn.
    onComplete();
    return;
  }
  // A half turn takes the full maximum, so with a maximum of 2 seconds a 90 degree turn takes 1.
  // Together with the linear ease this keeps the turning speed constant.
  const float duration = angle * _maxVerticalAxisDuration / 180.0f;
  Tell(_onStartLookAt, duration);
  _lookAtTweener.Kill();
  _lookAtTweener =
      engine::DOLookAt(axis, to, duration, engine::AxisConstraint::Y, _craneBones.Crane()->up())
          .SetEase(engine::Ease::Linear)
          .SetTarget(*_owner)
          .OnUpdate([this] { CorrectBaseHandPosition(); })
          .OnComplete(std::move(onComplete));
}

void CraneMoveModule::TelescopeExtension(const engine::Ref<engine::Transform>& point,
                                         Action onComplete) {
  if (!Ready() || !point) return;
  const CraneBones& b = _craneBones;
  engine::Transform& segment = *b.TelescopeLink();
  const float reach = engine::math::Distance(segment.position(), b.BaseRope()->position());
  const float distance = HorizontalDistance(b.BaseTelescopeLink()->position(), point->position());
  const float tilt = Extansions::ToNormalCoordinates(b.VerticalCraneLink()->localEulerAngles().x);
  const float sine = std::sin(tilt * engine::math::kDeg2Rad);
  const float current = segment.localPosition().y;
  // An arm tilted from the vertical covers its length times the sine on the ground, so dividing
  // gives the length needed, and reach is the part already beyond the segment. For a distance of 6
  // at 30 degrees, 6 / 0.5 = 12, and a reach of 2 leaves y = 10.
  float y = distance / sine - reach;
  // A nearly upright arm cannot gain ground distance by extending, and the division would blow up,
  // so the segment stays where it is.
  if (Extansions::IsEqZero(sine) || !std::isfinite(y)) y = current;
  // Written as negated comparisons so that NaN also selects the instant path, which avoids
  // dividing by a useless length.
  const bool instant = !(maxLengthTelescope > 0.0f) || !(reach > 0.0f);
  float duration =
      instant ? 0.0f : _maxTelescopeExtensionDuration * std::fabs(y - current) / maxLengthTelescope;
  if (!std::isfinite(duration)) duration = 0.0f;
  Tell(_onStartTelescopeExtension, duration);
  _telescopeExtensionTweener.Kill();
  engine::Ref<engine::Transform> moved(segment);
  _telescopeExtensionTweener =
      engine::TweenManager::Of(segment.Ctx())
          .To<float>(
              *_owner, [moved] { return moved ? moved->localPosition().y : 0.0f; },
              [moved](const float& v) {
                if (!moved) return;
                engine::Vector3 p = moved->localPosition();
                p.y = v;
                moved->SetLocalPosition(p);
              },
              y, duration)
          .SetEase(engine::Ease::Linear)
          .OnUpdate([this, moved, reach] {
            CorrectBaseHandPosition();
            if (!moved || !(reach > 0.0f)) return;
            // Shows one more link for each reach extended, switching 0.3 of a reach early. With a
            // reach of 2, y = 3 gives floor(1.8) + 1 = 2 links, and y = 3.6 gives floor(2.1) + 1 =
            // 3.
            _craneBones.ActivateLinks(
                static_cast<int>(std::floor(moved->localPosition().y / reach + 0.3f)) + 1);
          })
          .OnComplete(std::move(onComplete));
}

void CraneMoveModule::MoveHandToTarget(const engine::Ref<engine::Transform>& point,
                                       Action onComplete) {
  if (!Ready() || !point) return;
  const CraneBones& b = _craneBones;
  const float hand = b.BaseHand()->position().y - b.HandEnd()->position().y;
  // The rope has to cover the drop from its base to the target minus the hand's own height: 10 - 2
  // - 1 = 7. A target too high to need any rope gives 0 instead of a negative length.
  const float length = std::max(0.0f, b.BaseRope()->position().y - point->position().y - hand);
  // SetLengthRope computes the duration, so here the tween is already set up when the callback
  // hears of it, unlike in the other two steps.
  Tell(_onStartMoveHand, SetLengthRope(length, std::move(onComplete)));
}

// The rope's length is the pivot's local y scale. Returns the tween's duration, or 0 when the
// crane is not ready, in which case onComplete is not called.
float CraneMoveModule::SetLengthRope(float length, Action onComplete) {
  if (!Ready()) return 0.0f;
  engine::Ref<engine::Transform> pivot(_craneBones.RopePivot());
  const float current = pivot->localScale().y;
  // The maximum applies to a change of 10 units: going from 2 to 7 with a maximum of 3 seconds
  // takes 1.5.
  const float duration = _maxSetRopeLengthDuration * std::fabs(length - current) / 10.0f;
  _moveHandTweener.Kill();
  _moveHandTweener = engine::TweenManager::Of(pivot->Ctx())
                         .To<float>(
                             *_owner, [pivot] { return pivot ? pivot->localScale().y : 0.0f; },
                             [this, pivot](const float& v) {
                               if (!pivot) return;
                               engine::Vector3 s = pivot->localScale();
                               s.y = v;
                               pivot->SetLocalScale(s);
                               CorrectBaseHandPosition();
                             },
                             length, duration)
                         .OnComplete([this, onComplete = std::move(onComplete)] {
                           CorrectBaseHandPosition();
                           if (onComplete) onComplete();
                         });
  return duration;
}

// Levels the axis by easing its local x and z angles to zero while keeping its heading. It uses
// the same tweener as the turn, so starting one replaces the other and they do not compete for the
// axis.
void CraneMoveModule::CorrectVerticalAxis(Action onComplete) {
  if (!Ready()) return;
  engine::Transform& axis = *_craneBones.VerticalAxis();
  _lookAtTweener.Kill();
  _lookAtTweener = engine::DOLocalRotate(axis, {0.0f, axis.localEulerAngles().y, 0.0f}, 0.2f)
                       .SetTarget(*_owner)
                       .OnUpdate([this] { CorrectBaseHandPosition(); })
                       .OnComplete([onComplete = std::move(onComplete)] {
                         if (onComplete) onComplete();
                       });
}

// Leaves the crane in its current pose. The last correction puts the hand back on the rope's end,
// since no further tween update will do it.
void CraneMoveModule::StopMove() {
  _lookAtTweener.Kill();
  _telescopeExtensionTweener.Kill();
  _moveHandTweener.Kill();
  CorrectBaseHandPosition();
}

}  // namespace towline
