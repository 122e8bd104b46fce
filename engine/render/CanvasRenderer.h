// The interface's canvases as 2D drawing items, for a window's 2D back end
// (ImGuiBackend). Headless runs attach no back end and draw nothing.
//
// Order: canvases by sorting order (equal orders in hierarchy order, a
// nested canvas after its parent); inside a canvas, its elements in
// hierarchy order (parents before children), a nested canvas's elements
// left to that canvas. Items are drawn after the 3D scene, in the Draw step.
// The canvases are read from the EnabledSet they join while enabled; only
// their own subtrees are walked, and a frame's items reuse the last one's
// storage.
//
// - Images: their colour times the alpha of the canvas groups above; a
//   sprite names a texture under the asset root, drawn tinted by the
//   colour; when no such file exists the colour alone is drawn (whether a
//   file exists is looked up once per name and asset root). With
//   `preserveAspect` a sprite keeps its picture's shape, centred in the
//   rectangle. Filled
//   images draw only what their fill covers (horizontal, vertical and
//   radial); sliced and tiled images draw as simple ones.
// - Texts: their size in canvas units scaled to pixels, their alignment
//   inside their rectangle, lines broken at "\n" and before a word that
//   would pass the rectangle's width, and with rich text <color=#RRGGBB(AA)>
//   (or a colour name), <b>, <i> and <size=N> (italics are not shown;
//   unknown tags are shown as written).
// - Buttons tint the image on their own object: normal white, pressed (a
//   pointer holding it) 0.78 grey, disabled (not interactable) 0.78 grey at
//   half alpha.
// - A scroll view clips what lies under it to its viewport.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

struct TextRun {
  std::string text;  // may hold "\n"
  Color color;
  bool bold = false;
  float size = 0.0f;  // pixels
  bool operator==(const TextRun&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TextRun& run);

// Splits rich text into runs of one colour, weight and size. Without rich
// text the whole string is one run.
std::vector<TextRun> ParseRichText(std::string_view text, const Color& color, bool bold, float size,
                                   bool rich = true);

using Triangle2 = std::array<Vector2, 3>;
// What an image's fill covers, as triangles in its rectangle's unit square
// (0, 0 bottom left; y up). The whole square unless the image is Filled.
std::vector<Triangle2> FillTriangles(const Image& image);

struct CanvasItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  Rect rect;  // screen pixels, origin top left, y down
  Rect clip;  // screen pixels
  Color color;
  // Images.
  std::vector<Triangle2> triangles;
  const Texture* texture = nullptr;  // good for the current draw only
  // Texts.
  std::vector<TextRun> runs;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

class CanvasBackend {
 public:
  virtual ~CanvasBackend() = default;
  virtual void DrawCanvas(std::span<const CanvasItem> items) = 0;
};

struct ButtonTints {
  Color normal = Color::White();
  Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class CanvasRenderer : public Service {
 public:
  explicit CanvasRenderer(Context& context);
  ~CanvasRenderer() override;

  ButtonTints tints;

  // The window attaches its back end and detaches it (null) on close.
  void AttachBackend(CanvasBackend* backend) { backend_ = backend; }
  bool isDrawing() const { return backend_ != nullptr; }

  // What the canvases show now, in drawing order.
  std::vector<CanvasItem> Collect();
  // The same into `out` (its storage reused).
  void Collect(std::vector<CanvasItem>& out);

  // Runs after the scene's Draw hook.
  static constexpr int kDrawOrder = 100;

 private:
  void Draw();
  void CollectCanvas(const Canvas& canvas, std::vector<CanvasItem>& out);
  void CollectObject(const GameObject& object, const Rect& clip, bool top,
                     std::vector<CanvasItem>& out);
  void AddImage(const Image& image, const Rect& clip, std::vector<CanvasItem>& out);
  void AddText(const Text& text, const Rect& clip, std::vector<CanvasItem>& out);

  Context& context_;
  CanvasBackend* backend_ = nullptr;
  SpriteCache sprites_;
  std::vector<const Canvas*> canvases_;
  std::vector<CanvasItem> items_;
  int hook_ = 0;
};

}  // namespace engine
