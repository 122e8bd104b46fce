// An outline drawn in a window around the meshes of its object and of the
// objects below it: each visible mesh renderer is drawn again behind itself,
// grown by `width` world units on each side (per axis of the mesh's bounds)
// with its front faces culled, unlit in `color`, so only the rim around the
// mesh shows. Headless nothing is drawn.
#pragma once

#include "engine/core/EnabledSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Outline final : public Behaviour {
 public:
  using Behaviour::Behaviour;

  Color color = Color::Yellow();
  float width = 0.05f;

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("color", color);
    v.Field("width", width);
  }

 private:
  EnabledEntry<Outline> entry_;
};

}  // namespace engine
