#include "engine/tween/TweenComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/TweenAnimation.h"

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

template <>
struct engine::EnumNames<engine::LoopType> {
  static constexpr EnumName<LoopType> values[] = {{LoopType::Restart, "Restart"},
                                                  {LoopType::Yoyo, "Yoyo"},
                                                  {LoopType::Incremental, "Incremental"}};
};

template <>
struct engine::EnumNames<engine::UpdateType> {
  static constexpr EnumName<UpdateType> values[] = {
      {UpdateType::Frame, "Frame"}, {UpdateType::Late, "Late"}, {UpdateType::Physics, "Physics"}};
};

template <>
struct engine::EnumNames<engine::PathType> {
  static constexpr EnumName<PathType> values[] = {{PathType::Linear, "Linear"},
                                                  {PathType::CatmullRom, "CatmullRom"}};
};

template <>
struct engine::EnumNames<engine::PathMode> {
  static constexpr EnumName<PathMode> values[] = {{PathMode::Ignore, "Ignore"},
                                                  {PathMode::Full3D, "Full3D"},
                                                  {PathMode::TopDown2D, "TopDown2D"},
                                                  {PathMode::Sidescroller2D, "Sidescroller2D"}};
};

template <>
struct engine::EnumNames<engine::RotateMode> {
  static constexpr EnumName<RotateMode> values[] = {{RotateMode::Fast, "Fast"},
                                                    {RotateMode::FastBeyond360, "FastBeyond360"},
                                                    {RotateMode::WorldAxisAdd, "WorldAxisAdd"},
                                                    {RotateMode::LocalAxisAdd, "LocalAxisAdd"}};
};

template <>
struct engine::EnumNames<engine::TweenAnimationType> {
  static constexpr EnumName<TweenAnimationType> values[] = {
      {TweenAnimationType::None, "None"},
      {TweenAnimationType::Move, "Move"},
      {TweenAnimationType::LocalMove, "LocalMove"},
      {TweenAnimationType::Rotate, "Rotate"},
      {TweenAnimationType::LocalRotate, "LocalRotate"},
      {TweenAnimationType::Scale, "Scale"}};
};

namespace engine {

void RegisterTweenComponents(ComponentRegistry& registry) {
  registry.Register<TweenPath>("TweenPath");
  registry.Register<TweenAnimation>("TweenAnimation");
}

}  // namespace engine
