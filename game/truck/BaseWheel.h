// A wheel that spins with the truck's speed: `Init` makes an endless spin of
// `_visual` about `axis` at `_rotateSpeedCoef` degrees per second, each turn
// going on from the last, standing (time scale 0) until `RotateAnimation`
// gives it a speed. A second `Init` replaces the spin instead of adding one.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace towline {

class BaseWheel : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  virtual void Init();
  void RotateAnimation(float speed);
  bool HasSpin() const { return _rotateTweener.IsActive(); }
  float SpinTimeScale() const { return _rotateTweener.timeScale(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_visual", _visual);
    v.Field("_rotateSpeedCoef", _rotateSpeedCoef);
    v.Field("axis", axis);
  }

  engine::Ref<engine::Transform> _visual;
  float _rotateSpeedCoef = 1.0f;
  engine::Vector3 axis{0.0f, 1.0f, 0.0f};
  engine::Tween _rotateTweener;
};

}  // namespace towline
