// A sprite drawn in the world: a quad of `size` world units in its object's
// XY plane facing -Z (like an image on no canvas), in `color` with `sprite`'s
// picture, drawn with the transparent renderers. Headless nothing is drawn.
#pragma once

#include <string>

#include "engine/core/EnabledSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class SpriteRenderer final : public Behaviour {
 public:
  using Behaviour::Behaviour;

  // The sprite's name (looked up like an image's), empty for a plain quad.
  std::string sprite;
  Color color = Color::White();
  Vector2 size{1.0f, 1.0f};

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("size", size);
  }

 private:
  EnabledEntry<SpriteRenderer> entry_;
};

}  // namespace engine
