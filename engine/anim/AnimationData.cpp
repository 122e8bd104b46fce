#include "engine/anim/AnimationData.h"

#include "engine/anim/Animation.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"

template <>
struct engine::EnumNames<engine::AnimationWrapMode> {
  static constexpr EnumName<AnimationWrapMode> values[] = {
      {AnimationWrapMode::Once, "Once"},
      {AnimationWrapMode::Loop, "Loop"},
      {AnimationWrapMode::PingPong, "PingPong"},
      {AnimationWrapMode::ClampForever, "ClampForever"}};
};

template <>
struct engine::EnumNames<engine::CurveInterpolation> {
  static constexpr EnumName<CurveInterpolation> values[] = {
      {CurveInterpolation::Linear, "Linear"},
      {CurveInterpolation::Constant, "Constant"},
      {CurveInterpolation::Smooth, "Smooth"}};
};

template <>
struct engine::EnumNames<engine::EventParameter> {
  static constexpr EnumName<EventParameter> values[] = {{EventParameter::None, "None"},
                                                        {EventParameter::Float, "Float"},
                                                        {EventParameter::Int, "Int"},
                                                        {EventParameter::String, "String"}};
};

template <>
struct engine::EnumNames<engine::AnimatorParameterType> {
  static constexpr EnumName<AnimatorParameterType> values[] = {
      {AnimatorParameterType::Float, "Float"},
      {AnimatorParameterType::Int, "Int"},
      {AnimatorParameterType::Bool, "Bool"},
      {AnimatorParameterType::Trigger, "Trigger"}};
};

template <>
struct engine::EnumNames<engine::ConditionMode> {
  static constexpr EnumName<ConditionMode> values[] = {
      {ConditionMode::If, "If"},           {ConditionMode::IfNot, "IfNot"},
      {ConditionMode::Greater, "Greater"}, {ConditionMode::Less, "Less"},
      {ConditionMode::Equals, "Equals"},   {ConditionMode::NotEqual, "NotEqual"}};
};

namespace engine {

ClipRef AnimationClipAsset::clip() {
  if (!ready_) {
    ready_ = true;
    clip_->Sort();
    if (clip_->name.empty()) clip_->name = name();
  }
  return clip_;
}

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Register<Animation>("Animation");
  registry.Register<Animator>("Animator");
}

void RegisterAnimAssets(AssetRegistry& assets) {
  assets.RegisterType<AnimationClipAsset>("AnimationClip");
  assets.RegisterType<AnimatorControllerAsset>("AnimatorController");
}

}  // namespace engine
