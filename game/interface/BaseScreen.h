// The base of every screen of the interface: a component whose one virtual
// operation shows or hides its own scene object. Hiding the object also ends
// the routines that run on the screen's components.
#pragma once

#include "engine/core/GameObject.h"

namespace towline {

class BaseScreen : public engine::Behaviour {
 public:
  using engine::Behaviour::Behaviour;

  virtual void SetActive(bool isActive);

  template <class V>
  void Visit(V& v) {
    engine::Behaviour::Visit(v);
  }
};

}  // namespace towline
