// A colour gradient over 0..1: colour keys blended linearly, clamped at the
// ends; no key reads white.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace towline {

struct GradientColorKey {
  engine::Color color = engine::Color::White();
  float time = 0.0f;
  template <class V>
  void Visit(V& v) {
    v.Field("color", color);
    v.Field("time", time);
  }
};

class Gradient {
 public:
  engine::Color Evaluate(float time) const;

  template <class V>
  void Visit(V& v) {
    v.Field("colorKeys", colorKeys);
  }

  std::vector<GradientColorKey> colorKeys;  // in time order
};

}  // namespace towline
