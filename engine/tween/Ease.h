// Ease curves: linear and the in, out and in-out families of sine, quad,
// cubic, quart, quint, expo, circ, back, elastic and bounce, in their usual
// closed forms. Every curve maps 0 to 0 and 1 to 1 exactly; back and elastic
// overshoot in between. The library's default ease is OutQuad.
#pragma once

#include "engine/core/Reflect.h"

#include <string_view>

namespace engine {

enum class Ease {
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
// The overshoot of the back family (about 10 %).
inline constexpr float kDefaultOvershoot = 1.70158f;

// The eased value of `t` (clamped to 0..1). `overshoot` shapes the back family.
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot);

// Names as written in data ("OutQuad"); an unknown name reads as the default.
std::string_view EaseName(Ease ease);
Ease EaseFromName(std::string_view name);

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
