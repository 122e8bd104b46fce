// Things drawn on a canvas (images, texts) and text drawn in the world. An
// image on no canvas is drawn in the world too (see engine/render
// RenderSystem.h).
//
// A graphic with `raycastTarget` set is what pointer events find under the
// pointer. Headless runs draw nothing; the fields are kept for the window's
// drawing and for the game's reads. Enabled images and world texts on active
// objects are in their types' EnabledSets, where the renderer finds the
// ones it draws in the world.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Graphic : public Behaviour {
 public:
  using Behaviour::Behaviour;

  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  Canvas* canvas() const { return gameObject().GetComponentInParent<Canvas>(); }
  // The colour's alpha times the canvas groups' above.
  float EffectiveAlpha() const { return color.a * CanvasGroup::AlphaOf(gameObject()); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
  }
};

class Image final : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // Fill origins: horizontal 0 left, 1 right; vertical 0 bottom, 1 top;
  // radial 0 bottom, 1 right, 2 top, 3 left.
  using Graphic::Graphic;

  std::string sprite;  // asset name; empty for none
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1].
  void SetFillAmount(float amount) { fillAmount_ = math::Clamp01(amount); }

  // Whether a point of the rectangle, in [0, 1] x [0, 1] from its bottom
  // left, is drawn by the fill (always true unless `type` is Filled).
  bool FillCovers(const Vector2& point) const;

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v.Field("sprite", sprite);
    v.Field("type", type);
    v.Field("fillMethod", fillMethod);
    v.Field("fillAmount", fillAmount_);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillClockwise", fillClockwise);
    v.Field("preserveAspect", preserveAspect);
  }

 private:
  float fillAmount_ = 1.0f;
  EnabledEntry<Image> entry_;
};

class Text final : public Graphic {
 public:
  using Graphic::Graphic;

  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool supportRichText = true;

  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Field("fontStyle", fontStyle);
    v.Field("alignment", alignment);
    v.Field("supportRichText", supportRichText);
  }
};

// Text placed in the world at its object (labels over objects), facing
// whatever its object faces.
class WorldText final : public Behaviour {
 public:
  using Behaviour::Behaviour;

  std::string text;
  float fontSize = 4.0f;  // world units per line
  Color color = Color::White();
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Field("color", color);
    v.Field("fontStyle", fontStyle);
    v.Field("alignment", alignment);
    v.Field("richText", richText);
  }

 private:
  EnabledEntry<WorldText> entry_;
};

}  // namespace engine

// Names in data files.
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
