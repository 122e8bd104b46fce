// The base of every screen of the interface: a component whose one virtual
// operation shows or hides its own scene object. Hiding the object also ends
// the routines that run on the screen's components.
//
// Every change of a screen's or a panel's shown state is reported to the
// run's events as "screen" (the object's name, shown); a call that leaves
// the state as it was reports nothing.
#pragma once

#include "engine/core/GameObject.h"

namespace towline {

class BaseScreen : public engine::Behaviour {
 public:
  using engine::Behaviour::Behaviour;

  virtual void SetActive(bool isActive);

  // Switches `object` and reports the change, as screens and panels do.
  static void SetShown(engine::GameObject& object, bool shown);

  template <class V>
  void Visit(V& v) {
    engine::Behaviour::Visit(v);
  }
};

}  // namespace towline
