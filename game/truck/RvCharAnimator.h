// The VIP car's character: at its start it hands the animator the skin
// ("char") and whether it is a man ("isMan").
#pragma once

#include "engine/anim/Animator.h"

namespace towline {

class RvCharAnimator : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Start() override {
    engine::Animator* animator = _charAnimator.Get();
    if (animator == nullptr) return;
    animator->SetInteger("char", _charSkin);
    animator->SetBool("isMan", _isMan);
  }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_charAnimator", _charAnimator);
    v.Field("_charSkin", _charSkin);
    v.Field("_isMan", _isMan);
  }

  engine::Ref<engine::Animator> _charAnimator;
  int _charSkin = 0;
  bool _isMan = false;
};

}  // namespace towline
