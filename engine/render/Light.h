// Lights. The renderer uses one directional light, the first enabled Light
// in the scene's hierarchy order, plus the ambient light of the render
// settings; with no light only the ambient light lights lit materials.
// The light shines along its transform's forward (+Z) axis.
#pragma once

#include "engine/core/EnabledSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {

enum class LightType { Directional };

class Light : public Behaviour {
 public:
  using Behaviour::Behaviour;

  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("type", type);
    v.Field("color", color);
    v.Field("intensity", intensity);
  }

 private:
  EnabledEntry<Light> entry_;
};

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::LightType> {
  static constexpr EnumName<LightType> values[] = {{LightType::Directional, "Directional"}};
};
