/*
 * Builds tweens that move, turn or scale a transform, or change another tween's time scale, from
 * getters and setters that hold handles to what they drive. Plain values go through On and the
 * manager's To. Rotations use their own tween type: Startup samples the start and works out the
 * path, and ApplyAt computes each rotation from that stored start. The quaternion and look-at
 * shortcuts first make a Fast rotation and then install endFrom, which must be in place before
 * Startup runs.
 */
#include "engine/tween/TweenShortcuts.h"

namespace engine {

namespace detail {

// The start is read here rather than when the tween is made, so relative ends and distances build
// on the rotation the target has at startup.
bool RotationTween::Startup() {
  if (!TargetAlive()) return false;
  start_ = getter();
  startEuler_ = math::ToEuler(start_);
  float distance = 0.0f;
  switch (mode) {
    case RotateMode::Fast: {
      if (endFrom) {
        // endFrom takes precedence: endValue and relative are ignored when it is set.
        end_ = endFrom(start_);
      } else {
        end_ = math::Euler(relative ? startEuler_ + endValue : endValue);
      }
      // A quaternion and its negative are the same rotation. A negative dot means the pair lies on
      // the long arc, so flipping one sign makes the interpolation take the short one.
      if (glm::dot(start_, end_) < 0.0f) end_ = -end_;
      distance = math::Angle(start_, end_);
      break;
    }
    case RotateMode::FastBeyond360:
      // The angles are not wrapped. From a start y of 10, an absolute end of 720 gives a change of
      // 710, while a relative 720 gives the full 720.
      change_ = (relative ? startEuler_ + endValue : endValue) - startEuler_;
      distance = glm::length(change_);
      break;
    case RotateMode::WorldAxisAdd:
    case RotateMode::LocalAxisAdd:
      change_ = endValue;
      distance = glm::length(change_);
      break;
  }
  // With speedBased, duration is a speed: a change of (0, 180, 0) at 90 runs for 2. A speed of
  // zero gives a zero run, which ApplyAt treats as already at the end.
  runDuration = speedBased ? (duration > 0.0 ? distance / duration : 0.0) : duration;
  return true;
}

// Nothing is accumulated between calls: the result depends on pos, loop and what Startup stored,
// so rounding errors do not build up.
void RotationTween::ApplyAt(double pos, int loop) {
  double t = runDuration > 0.0 ? pos / runDuration : 1.0;
  // Odd loops run backwards: a quarter of the way through loop 1 gives t = 0.75. Mirroring before
  // the ease makes the way back retrace the same curve.
  if (loopType == LoopType::Yoyo && (loop & 1) != 0) t = 1.0 - t;
  float e = EaseValue(ease, static_cast<float>(t), overshoot);
  // Each finished loop adds one whole change: halfway through loop 2 with a linear ease, e is 2.5,
  // so a change of 90 degrees has reached 225.
  if (loopType == LoopType::Incremental && mode != RotateMode::Fast) e += static_cast<float>(loop);
  if (!TargetAlive()) return;
  switch (mode) {
    case RotateMode::Fast:
      setter(glm::normalize(glm::slerp(start_, end_, e)));
      return;
    case RotateMode::FastBeyond360:
      setter(math::Euler(startEuler_ + change_ * e));
      return;
    case RotateMode::WorldAxisAdd:
      // Multiplying on the left turns about the axes of the space the getter reads in: the world
      // for DORotate, the parent for DOLocalRotate.
      setter(glm::normalize(math::Euler(change_ * e) * start_));
      return;
    case RotateMode::LocalAxisAdd:
      // Multiplying on the right turns about the object's own axes as they stood at the start.
      setter(glm::normalize(start_ * math::Euler(change_ * e)));
      return;
  }
}

}  // namespace detail

namespace {

TweenManager& ManagerOf(const Object& o) { return TweenManager::Of(o.Ctx()); }

// Setters run only while the tween's target lives; the weak handle also
// covers a target changed to another object.
template <class T, class Get, class Set>
Tweener<T> On(Transform& t, Get get, Set set, const T& end, float duration) {
  Ref<Transform> ref(t);
  return ManagerOf(t).To<T>(
      t, [ref, get]() { return ref ? get(*ref) : T{}; },
      [ref, set](const T& v) {
        if (ref.IsAlive()) set(*ref, v);
      },
      end, duration);
}

Tweener<float> AxisMove(Transform& t, int axis, bool local, float end, float duration) {
  // The axis index picks the component: 0 is x, 1 is y, 2 is z.
  auto get = [axis, local](Transform& p) {
    return (local ? p.localPosition() : p.position())[axis];
  };
  auto set = [axis, local](Transform& p, float v) {
    // The whole position is read again at each step and one component replaced, so tweens on
    // different axes can run together without undoing each other.
    Vector3 pos = local ? p.localPosition() : p.position();
    pos[axis] = v;
    if (local) {
      p.SetLocalPosition(pos);
    } else {
      p.SetPosition(pos);
    }
  };
  return On<float>(t, get, set, end, duration);
}

// Shared by all the rotation shortcuts. It fills in a RotationTween by hand, because To makes only
// ValueTweens, so target and the clamped duration are set here as well.
Tween Rotation(Transform& t, bool local, const Vector3& endEuler, float duration, RotateMode mode) {
  auto core = std::make_shared<detail::RotationTween>();
  Ref<Transform> p(t);
  core->getter = [p, local]() {
    if (!p) return math::Identity();
    return local ? p->localRotation() : p->rotation();
  };
  core->setter = [p, local](const Quaternion& q) {
    if (!p.IsAlive()) return;
    if (local) {
      p->SetLocalRotation(q);
    } else {
      p->SetRotation(q);
    }
  };
  core->mode = mode;
  core->endValue = endEuler;
  core->duration = duration > 0.0f ? duration : 0.0;
  core->target = t.Anchor();
  ManagerOf(t).Adopt(core);
  return Tween(TweenRef(core));
}

}  // namespace

Tweener<Vector3> DOMove(Transform& t, const Vector3& end, float duration) {
  return On<Vector3>(
      t, [](Transform& p) { return p.position(); },
      [](Transform& p, const Vector3& v) { p.SetPosition(v); }, end, duration);
}

Tweener<Vector3> DOLocalMove(Transform& t, const Vector3& end, float duration) {
  return On<Vector3>(
      t, [](Transform& p) { return p.localPosition(); },
      [](Transform& p, const Vector3& v) { p.SetLocalPosition(v); }, end, duration);
}

Tweener<float> DOMoveX(Transform& t, float end, float d) { return AxisMove(t, 0, false, end, d); }
Tweener<float> DOMoveY(Transform& t, float end, float d) { return AxisMove(t, 1, false, end, d); }
Tweener<float> DOMoveZ(Transform& t, float end, float d) { return AxisMove(t, 2, false, end, d); }
Tweener<float> DOLocalMoveX(Transform& t, float end, float d) {
  return AxisMove(t, 0, true, end, d);
}
Tweener<float> DOLocalMoveY(Transform& t, float end, float d) {
  return AxisMove(t, 1, true, end, d);
}
Tweener<float> DOLocalMoveZ(Transform& t, float end, float d) {
  return AxisMove(t, 2, true, end, d);
}

Tween DORotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
  return Rotation(t, false, endEuler, duration, mode);
}

Tween DOLocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
  return Rotation(t, true, endEuler, duration, mode);
}

Tween DORotateQuaternion(Transform& t, const Quaternion& end, float duration) {
  Tween tw = Rotation(t, false, Vector3(0.0f), duration, RotateMode::Fast);
  // The cast holds because Rotation makes nothing but RotationTweens. The zero Euler end passed
  // above is never used once endFrom is set.
  static_cast<detail::RotationTween*>(tw.Core())->endFrom = [end](const Quaternion&) {
    return end;
  };
  return tw;
}

Tween DOLookAt(Transform& t, const Vector3& towards, float duration, AxisConstraint axis,
               const Vector3& up) {
  Tween tw = Rotation(t, false, Vector3(0.0f), duration, RotateMode::Fast);
  Ref<Transform> p(t);
  // Runs once per Startup, so the direction is taken from where the transform stands then; moving
  // it during the tween does not re-aim it.
  static_cast<detail::RotationTween*>(tw.Core())->endFrom = [p, towards, axis,
                                                             up](const Quaternion& start) {
    if (!p) return start;
    const Quaternion look = math::LookRotation(towards - p->position(), up);
    if (axis == AxisConstraint::None) return look;
    // A constrained turn keeps two of the start's Euler angles and takes the third from the look
    // rotation: start (10, 20, 0) and look (35, 90, 0) with axis Y end at (10, 90, 0).
    Vector3 e = math::ToEuler(start);
    const Vector3 l = math::ToEuler(look);
    const int i = axis == AxisConstraint::X ? 0 : (axis == AxisConstraint::Y ? 1 : 2);
    e[i] = l[i];
    return math::Euler(e);
  };
  return tw;
}

Tweener<Vector3> DOScale(Transform& t, const Vector3& end, float duration) {
  return On<Vector3>(
      t, [](Transform& p) { return p.localScale(); },
      [](Transform& p, const Vector3& v) { p.SetLocalScale(v); }, end, duration);
}

Tweener<Vector3> DOScale(Transform& t, float end, float duration) {
  return DOScale(t, Vector3(end), duration);
}

Tweener<float> DOTimeScale(const TweenRef& tween, float end, float duration) {
  if (!tween.IsActive()) return {};
  TweenRef other = tween;
  auto get = [other]() { return other.timeScale(); };
  auto set = [other](const float& v) mutable { other.SetTimeScaleNow(v); };
  // Made by the driven tween's own manager, so both belong to the same context.
  Tweener<float> t = tween.Core()->manager->To<float>(get, set, end, duration);
  // Dies with the tween it drives.
  t.Core()->Watch(tween.Shared());
  return t;
}

}  // namespace engine
