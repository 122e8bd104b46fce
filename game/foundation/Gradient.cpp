/*
 * Finds the pair of keys around a time and blends their colours, with the end keys covering times
 * outside them.
 */
#include "game/foundation/Gradient.h"

namespace towline {

engine::Color Gradient::Evaluate(float time) const {
  if (colorKeys.empty()) {
    return engine::Color::White();
  }
  // The negated test also sends a NaN time to the first key.
  if (!(time > colorKeys.front().time)) {
    return colorKeys.front().color;
  }
  for (std::size_t i = 1; i < colorKeys.size(); ++i) {
    const GradientColorKey& a = colorKeys[i - 1];
    const GradientColorKey& b = colorKeys[i];
    if (time <= b.time) {
      const float span = b.time - a.time;
      // Keys at 0.2 and 0.6 with time 0.3 give t = 0.25.
      const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
      return engine::Color::Lerp(a.color, b.color, t);
    }
  }
  return colorKeys.back().color;
}

}  // namespace towline
