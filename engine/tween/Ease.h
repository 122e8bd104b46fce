// Ease curves: linear and the in, out and in-out families of sine, quad,
// cubic, quart, quint, expo, circ, back, elastic and bounce, in their usual
// closed forms (the sine family through a series of sin(t * pi / 2), exact
// to float precision). Every curve maps 0 to 0 and 1 to 1 exactly; back and
// elastic overshoot in between. The library's default ease is OutQuad.
#pragma once

#include "engine/core/Reflect.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr std::size_t kEaseCount = static_cast<std::size_t>(Ease::InOutBounce) + 1;
// The overshoot of the back family (about 10 %).
inline constexpr float kDefaultOvershoot = 1.70158f;

// The eased value of `t` (clamped to 0..1). `overshoot` shapes the back family.
// Always inline, as tweens evaluate it for every step.
[[gnu::always_inline]] inline float EaseValue(Ease ease, float t,
                                              float overshoot = kDefaultOvershoot);

// Names as written in data ("OutQuad"); an unknown name reads as the default.
std::string_view EaseName(Ease ease);
Ease EaseFromName(std::string_view name);

namespace ease_detail {

constexpr float kPi = 3.14159265358979323846f;

// sin(t * pi / 2) for t in [0, 1], by its series to the 13th power (error
// below 1e-9), so the sine eases cost a few multiplications.
inline float QuarterSine(float t) {
  const double a = static_cast<double>(t) * 1.57079632679489661923;
  const double a2 = a * a;
  return static_cast<float>(
      a * (1.0 + a2 * (-1.0 / 6.0 +
                       a2 * (1.0 / 120.0 +
                             a2 * (-1.0 / 5040.0 +
                                   a2 * (1.0 / 362880.0 +
                                         a2 * (-1.0 / 39916800.0 + a2 * (1.0 / 6227020800.0))))))));
}

inline float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) {
    return n * t * t;
  }
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

inline float Power(float t, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// In, out and in-out of t^n.
inline float InPow(float t, int n) { return Power(t, n); }
inline float OutPow(float t, int n) { return 1.0f - Power(1.0f - t, n); }
inline float InOutPow(float t, int n) {
  return t < 0.5f ? Power(2.0f, n - 1) * Power(t, n) : 1.0f - Power(-2.0f * t + 2.0f, n) / 2.0f;
}

inline float Elastic(Ease ease, float t) {
  constexpr float c4 = 2.0f * kPi / 3.0f;
  constexpr float c5 = 2.0f * kPi / 4.5f;
  switch (ease) {
    case Ease::InElastic:
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
    case Ease::OutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    default:
      return t < 0.5f
                 ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) /
                       2.0f
                 : std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5) /
                           2.0f +
                       1.0f;
  }
}

inline float Back(Ease ease, float t, float s) {
  const float c3 = s + 1.0f;
  switch (ease) {
    case Ease::InBack:
      return c3 * t * t * t - s * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + c3 * u * u * u + s * u * u;
    }
    default: {
      const float c2 = s * 1.525f;
      return t < 0.5f
                 ? (4.0f * t * t * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                 : ((2.0f * t - 2.0f) * (2.0f * t - 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) +
                    2.0f) /
                       2.0f;
    }
  }
}

}  // namespace ease_detail

[[gnu::always_inline]] inline float EaseValue(Ease ease, float t, float overshoot) {
  using namespace ease_detail;
  if (!(t > 0.0f)) {
    return 0.0f;
  }
  if (t >= 1.0f) {
    return 1.0f;
  }
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - QuarterSine(1.0f - t);
    case Ease::OutSine:
      return QuarterSine(t);
    case Ease::InOutSine: {
      const float s = QuarterSine(t);
      return s * s;
    }
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return InOutPow(t, 2);
    case Ease::InCubic:
      return InPow(t, 3);
    case Ease::OutCubic:
      return OutPow(t, 3);
    case Ease::InOutCubic:
      return InOutPow(t, 3);
    case Ease::InQuart:
      return InPow(t, 4);
    case Ease::OutQuart:
      return OutPow(t, 4);
    case Ease::InOutQuart:
      return InOutPow(t, 4);
    case Ease::InQuint:
      return InPow(t, 5);
    case Ease::OutQuint:
      return OutPow(t, 5);
    case Ease::InOutQuint:
      return InOutPow(t, 5);
    case Ease::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    // Each with its own constant, so the inner switch folds away.
    case Ease::InBack:
      return Back(Ease::InBack, t, overshoot);
    case Ease::OutBack:
      return Back(Ease::OutBack, t, overshoot);
    case Ease::InOutBack:
      return Back(Ease::InOutBack, t, overshoot);
    case Ease::InElastic:
      return Elastic(Ease::InElastic, t);
    case Ease::OutElastic:
      return Elastic(Ease::OutElastic, t);
    case Ease::InOutElastic:
      return Elastic(Ease::InOutElastic, t);
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  return t;
}

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::Ease> {
  static constexpr EnumName<Ease> values[] = {
      {Ease::Linear, "Linear"},          {Ease::InSine, "InSine"},
      {Ease::OutSine, "OutSine"},        {Ease::InOutSine, "InOutSine"},
      {Ease::InQuad, "InQuad"},          {Ease::OutQuad, "OutQuad"},
      {Ease::InOutQuad, "InOutQuad"},    {Ease::InCubic, "InCubic"},
      {Ease::OutCubic, "OutCubic"},      {Ease::InOutCubic, "InOutCubic"},
      {Ease::InQuart, "InQuart"},        {Ease::OutQuart, "OutQuart"},
      {Ease::InOutQuart, "InOutQuart"},  {Ease::InQuint, "InQuint"},
      {Ease::OutQuint, "OutQuint"},      {Ease::InOutQuint, "InOutQuint"},
      {Ease::InExpo, "InExpo"},          {Ease::OutExpo, "OutExpo"},
      {Ease::InOutExpo, "InOutExpo"},    {Ease::InCirc, "InCirc"},
      {Ease::OutCirc, "OutCirc"},        {Ease::InOutCirc, "InOutCirc"},
      {Ease::InBack, "InBack"},          {Ease::OutBack, "OutBack"},
      {Ease::InOutBack, "InOutBack"},    {Ease::InElastic, "InElastic"},
      {Ease::OutElastic, "OutElastic"},  {Ease::InOutElastic, "InOutElastic"},
      {Ease::InBounce, "InBounce"},      {Ease::OutBounce, "OutBounce"},
      {Ease::InOutBounce, "InOutBounce"}};
};
