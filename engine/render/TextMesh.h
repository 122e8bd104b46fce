// Text in the 3D scene: a renderer that draws its `text` as flat glyphs in
// its object's XY plane, facing -Z (read from a camera looking along +Z),
// like a quad.
//
// Glyphs come from stb_easy_font, a small built-in stroke font, so world
// text needs no font file and no texture. `fontSize` is the height of one
// line in world units. Lines ("\n") are aligned by `alignment` about the
// object's origin (left: start at it, right: end at it), and the block is
// centred on it vertically. Characters outside printable ASCII show as '?'.
// The text colour is the vertex colour, multiplied by the material's (a new
// text renderer has an unlit white material of its own).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Reflect.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
// Where the block of lines sits about the origin, vertically.
enum class TextPlacement { Top, Middle, Bottom };

// Builds the flat glyphs of `text` into `mesh` (the XY plane, facing -Z,
// `fontSize` world units a line, in `color`); returns the block's size.
Vector2 BuildTextMesh(Mesh& mesh, const std::string& text, float fontSize, TextAlignment alignment,
                      TextPlacement placement, const Color& color);
// Drops rich-text tags (<b>, <i>, <color=...>, <size=...> and their ends);
// other text in angle brackets stays.
std::string StripRichText(const std::string& text);

class TextMesh : public Renderer {
 public:
  explicit TextMesh(GameObject& owner);

  std::string text;
  float fontSize = 1.0f;
  TextAlignment alignment = TextAlignment::Center;
  Color textColor = Color::White();

  // Rebuilt on demand when the text or its settings changed.
  const Mesh* drawnMesh() const override;
  // Size of the text block in world units (before the transform).
  Vector2 size() const;

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment);
    v.Field("color", textColor);
  }

 private:
  void Rebuild() const;

  mutable std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>("Text");
  mutable std::string builtText_;
  mutable float builtSize_ = -1.0f;
  mutable TextAlignment builtAlignment_ = TextAlignment::Center;
  mutable Color builtColor_;
  mutable Vector2 builtExtent_{0.0f};
};

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::TextAlignment> {
  static constexpr EnumName<TextAlignment> values[] = {{TextAlignment::Left, "Left"},
                                                       {TextAlignment::Center, "Center"},
                                                       {TextAlignment::Right, "Right"}};
};
