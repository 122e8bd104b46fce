// Shorthand tweens of transforms and of a tween's own time scale. Each tween
// targets what it moves (the transform, or the tween whose time scale it
// changes), so it dies with it. Other types (images, scroll views,
// materials) add theirs as one-liners over TweenManager::To, e.g.
//
//   Tweener<float> DOFillAmount(Image& i, float end, float d) {
//     return TweenManager::Of(i.Ctx()).To<float>(
//         i, [&i] { return i.fillAmount(); }, [&i](const float& v) { i.SetFillAmount(v); },
//         end, d);
//   }
//
// (the target check keeps the setter from running once the image is gone).
//
// Rotation modes:
//  - Fast: the shortest way to the end rotation;
//  - FastBeyond360: the Euler angles run from start to end, so an end of
//    (0, 720, 0) spins twice and endless relative spins keep turning;
//  - WorldAxisAdd / LocalAxisAdd: the value is an Euler amount added about the
//    world or the local axes (the start rotation composed with it).
// Incremental loops of a Fast rotation restart instead.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace engine {

enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };
enum class AxisConstraint { None, X, Y, Z };

namespace detail {

class RotationTween final : public TweenBase {
 public:
  std::function<Quaternion()> getter;
  std::function<void(const Quaternion&)> setter;
  // When set, works out the end rotation from the start (look-at tweens).
  std::function<Quaternion(const Quaternion&)> endFrom;
  RotateMode mode = RotateMode::Fast;
  Vector3 endValue{0.0f};  // Euler degrees: the end, or the amount

 protected:
  bool Startup() override;
  void ApplyAt(double pos, int loop) override;

 private:
  Quaternion start_{1.0f, 0.0f, 0.0f, 0.0f};
  Quaternion end_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 startEuler_{0.0f};
  Vector3 change_{0.0f};
};

}  // namespace detail

// Positions (world and local), one axis at a time too.
Tweener<Vector3> DOMove(Transform& transform, const Vector3& end, float duration);
Tweener<Vector3> DOLocalMove(Transform& transform, const Vector3& end, float duration);
Tweener<float> DOMoveX(Transform& transform, float end, float duration);
Tweener<float> DOMoveY(Transform& transform, float end, float duration);
Tweener<float> DOMoveZ(Transform& transform, float end, float duration);
Tweener<float> DOLocalMoveX(Transform& transform, float end, float duration);
Tweener<float> DOLocalMoveY(Transform& transform, float end, float duration);
Tweener<float> DOLocalMoveZ(Transform& transform, float end, float duration);

// Rotations in Euler degrees (world and local).
Tween DORotate(Transform& transform, const Vector3& endEuler, float duration,
               RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& transform, const Vector3& endEuler, float duration,
                    RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform& transform, const Quaternion& end, float duration);

// Turns the transform's forward towards `towards` (world point), about one
// axis only when constrained, with `up` as the up direction.
Tween DOLookAt(Transform& transform, const Vector3& towards, float duration,
               AxisConstraint axis = AxisConstraint::None, const Vector3& up = math::Up());

Tweener<Vector3> DOScale(Transform& transform, const Vector3& end, float duration);
Tweener<Vector3> DOScale(Transform& transform, float end, float duration);

// The time scale of another tween; a tween of a dead tween does nothing and
// the handle comes back empty.
Tweener<float> DOTimeScale(const TweenRef& tween, float end, float duration);

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::RotateMode> {
  static constexpr EnumName<RotateMode> values[] = {{RotateMode::Fast, "Fast"},
                                                    {RotateMode::FastBeyond360, "FastBeyond360"},
                                                    {RotateMode::WorldAxisAdd, "WorldAxisAdd"},
                                                    {RotateMode::LocalAxisAdd, "LocalAxisAdd"}};
};
