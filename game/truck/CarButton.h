// The tap button over a car: a collider button that also raises
// `OnCarClick` after the base click handling.
#pragma once

#include "engine/core/Event.h"
#include "game/interface/ColliderRaycastButton.h"

namespace towline {

class CarButton : public ColliderRaycastButton {
 public:
  using ColliderRaycastButton::ColliderRaycastButton;

  void OnClick() override {
    ColliderRaycastButton::OnClick();
    OnCarClick.Invoke();
  }

  template <class V>
  void Visit(V& v) {
    ColliderRaycastButton::Visit(v);
  }

  engine::Event<> OnCarClick;
};

}  // namespace towline
