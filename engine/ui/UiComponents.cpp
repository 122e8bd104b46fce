#include "engine/ui/UiComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

template <>
struct engine::EnumNames<engine::Image::Type> {
  static constexpr EnumName<Image::Type> values[] = {{Image::Type::Simple, "Simple"},
                                                     {Image::Type::Sliced, "Sliced"},
                                                     {Image::Type::Tiled, "Tiled"},
                                                     {Image::Type::Filled, "Filled"}};
};

template <>
struct engine::EnumNames<engine::Image::FillMethod> {
  static constexpr EnumName<Image::FillMethod> values[] = {
      {Image::FillMethod::Horizontal, "Horizontal"},
      {Image::FillMethod::Vertical, "Vertical"},
      {Image::FillMethod::Radial90, "Radial90"},
      {Image::FillMethod::Radial180, "Radial180"},
      {Image::FillMethod::Radial360, "Radial360"}};
};

template <>
struct engine::EnumNames<engine::FontStyle> {
  static constexpr EnumName<FontStyle> values[] = {{FontStyle::Normal, "Normal"},
                                                   {FontStyle::Bold, "Bold"},
                                                   {FontStyle::Italic, "Italic"},
                                                   {FontStyle::BoldAndItalic, "BoldAndItalic"}};
};

template <>
struct engine::EnumNames<engine::TextAnchor> {
  static constexpr EnumName<TextAnchor> values[] = {
      {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
      {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
      {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
      {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
      {TextAnchor::LowerRight, "LowerRight"}};
};

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas");
  registry.Register<RectTransform>("RectTransform");
  registry.Register<CanvasGroup>("CanvasGroup");
  registry.Register<Image>("Image");
  registry.Register<Text>("Text");
  registry.Register<WorldText>("WorldText");
  registry.Register<Button>("Button");
  registry.Register<ScrollRect>("ScrollRect");
}

}  // namespace engine
