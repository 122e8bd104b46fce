/*
 * Turns the enabled canvases into one flat list of image and text items, in drawing order, and
 * hands it to the attached back end in the Draw phase. Collect sorts the canvases, then walks each
 * one's objects depth first, narrowing the clip rectangle on the way down while AddImage and
 * AddText append items. Those two rely on FillTriangles for the shape an image's fill covers and
 * on ParseRichText for cutting marked-up text into styled runs. Canvas pointers are held only
 * during a collection, and the items drawn only until the back end returns.
 */
#include "engine/render/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/data/AssetRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

// Alpha multiplies as well, so a tint of alpha 0.5 on an image at 0.8 gives 0.4.
Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Rectangles that do not meet give a zero size rather than a negative one, and intersecting that
// again stays empty. {0, 0, 100, 50} with {80, 20, 100, 100} gives {80, 20, 20, 30}.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The largest rectangle of `aspect` (width / height) centred in `r`.
Rect FitAspect(const Rect& r, float aspect) {
  if (r.width <= 0.0f || r.height <= 0.0f) return r;
  // A rectangle wider than the picture keeps its height, otherwise it keeps its width: 200 x 100
  // with aspect 1 becomes 100 x 100, moved right by 50.
  if (r.width / r.height > aspect) {
    const float w = r.height * aspect;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
  }
  const float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

// Returns -1 for anything else, which ParseColour takes as a malformed colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB", "#RRGGBBAA" or one of a few names.
bool ParseColour(std::string_view s, Color& out) {
  static const std::pair<std::string_view, Color> kNames[] = {
      {"white", Color::White()}, {"black", Color::Black()}, {"red", Color::Red()},
      {"green", Color::Green()}, {"blue", Color::Blue()},   {"yellow", Color::Yellow()},
      {"cyan", Color::Cyan()},   {"grey", Color::Grey()},   {"gray", Color::Grey()}};
  for (const auto& [name, colour] : kNames) {
    if (s == name) {
      out = colour;
      return true;
    }
  }
  // Both lengths leave whole pairs of digits after the '#', so reading s[i + 1] below stays inside
  // the string.
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  // Alpha keeps its 1 when only six digits follow: "#FF8000" gives 1, 128 / 255 (about 0.5), 0 and
  // 1.
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

// Accepts plain digits only, without sign, point or unit. The limit of six digits keeps the sum
// far from int overflow, and a size of zero is refused.
bool ParseSize(std::string_view s, float& out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = static_cast<float>(v);
  return v > 0;
}

// Extends the last run when the style is the same, so neighbouring runs differ in colour, weight
// or size: "a<b></b>b" ends as the single run "ab".
void Append(std::vector<TextRun>& runs, std::string_view text, const Color& c, bool bold,
            float size) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().color == c && runs.back().bold == bold &&
      runs.back().size == size) {
    runs.back().text += text;
    return;
  }
  runs.push_back({std::string(text), c, bold, size});
}

// Where a ray from `c` along `d` leaves the unit square.
Vector2 SquareExit(const Vector2& c, const Vector2& d) {
  float t = 1e9f;
  for (int axis = 0; axis < 2; ++axis) {
    // The nearest side hit wins. Components near zero are skipped because cos and sin leave tiny
    // residues: from (0.5, 0) going left, a y of -1e-7 would otherwise hit the bottom side at t =
    // 0 and collapse the point onto the centre.
    if (d[axis] > 1e-6f) t = std::min(t, (1.0f - c[axis]) / d[axis]);
    if (d[axis] < -1e-6f) t = std::min(t, -c[axis] / d[axis]);
  }
  return c + d * t;
}

// Two triangles sharing the diagonal from (x0, y0) to (x1, y1).
std::vector<Triangle2> Quad(float x0, float y0, float x1, float y1) {
  return {Triangle2{Vector2(x0, y0), Vector2(x0, y1), Vector2(x1, y1)},
          Triangle2{Vector2(x0, y0), Vector2(x1, y1), Vector2(x1, y0)}};
}

// Builds a fan of triangles around a pivot: the image's centre, the middle of a side or a corner,
// for sweeps of up to 360, 180 or 90 degrees. For example, a full-circle fill from the top,
// clockwise, at 0.25 sweeps 90 degrees and gives the outline (0.5, 1), (1, 1), (1, 0.5), which
// makes two triangles over the top right quarter.
std::vector<Triangle2> RadialFill(const Image& image) {
  // Wraps any origin into 0 to 3, negative ones too (-1 becomes 3), since it indexes the tables
  // below.
  const int o = ((image.fillOrigin % 4) + 4) % 4;
  // As the image's own coverage test: centre, sweep and starting side.
  static const float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // 0 down, 1 right, 2 up, 3 left
  Vector2 centre(0.5f, 0.5f);
  float span = 360.0f;
  int from = o;
  if (image.fillMethod == Image::FillMethod::Radial180) {
    static const Vector2 kEdge[4] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
    // The side to start from, by origin: kFirst for clockwise, kSecond for the other way. From the
    // bottom edge, clockwise starts at the left and passes over the top to the right.
    static const int kFirst[4] = {3, 2, 1, 0};
    static const int kSecond[4] = {1, 0, 3, 2};
    centre = kEdge[o];
    span = 180.0f;
    from = image.fillClockwise ? kFirst[o] : kSecond[o];
  } else if (image.fillMethod == Image::FillMethod::Radial90) {
    // The pivot is the corner itself, so the start must be one of the two sides meeting there:
    // from the bottom left, clockwise goes from up to right, counterclockwise from right to up.
    static const Vector2 kCorner[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    static const int kFirst[4] = {2, 1, 0, 3};
    static const int kSecond[4] = {1, 0, 3, 2};
    centre = kCorner[o];
    span = 90.0f;
    from = image.fillClockwise ? kFirst[o] : kSecond[o];
  }
  const float sweep = span * image.fillAmount();
  const float sign = image.fillClockwise ? -1.0f : 1.0f;
  // Degrees travelled from the starting side to `d` in the fill's own direction, so both
  // directions can be compared with `sweep` alike.
  const auto sweepAngle = [&](const Vector2& d) {
    const float ccw = std::atan2(d.y, d.x) * math::kRad2Deg;
    return math::Repeat360(sign < 0 ? kStart[from] - ccw : ccw - kStart[from]);
  };
  // The boundary is straight between corners, so the start, the corners
  // passed and the end make the exact outline.
  std::vector<float> angles{0.0f};
  static const Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const Vector2& corner : kCorners) {
    const Vector2 d = corner - centre;
    // A corner that is the pivot has no direction to measure.
    if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f) continue;
    const float a = sweepAngle(d);
    // Strict at both ends, as the start and the end are added on their own and would otherwise
    // appear twice.
    if (a > 0.0f && a < sweep) angles.push_back(a);
  }
  // The corners come in table order; the fan needs them in sweep order. `sweep` exceeds them all,
  // so it can go last.
  std::sort(angles.begin(), angles.end());
  angles.push_back(sweep);
  std::vector<Vector2> outline;
  for (float a : angles) {
    const float rad = (kStart[from] + sign * a) * math::kDeg2Rad;
    outline.push_back(SquareExit(centre, Vector2(std::cos(rad), std::sin(rad))));
  }
  std::vector<Triangle2> out;
  // The winding follows the fill's direction, so these triangles may be clockwise or
  // counterclockwise.
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
    out.push_back({centre, outline[i], outline[i + 1]});
  }
  return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const TextRun& run) {
  return out << '"' << run.text << "\" #" << run.color.ToHexRGB() << " a" << run.color.a
             << (run.bold ? " bold" : "") << " size " << run.size;
}

std::vector<TextRun> ParseRichText(std::string_view text, const Color& color, bool bold, float size,
                                   bool rich) {
  std::vector<TextRun> runs;
  if (!rich) {
    Append(runs, text, color, bold, size);
    return runs;
  }
  // Colours, sizes and bold are tracked separately, so tags of different kinds may overlap without
  // nesting. The bottom entries are the base style and are never popped.
  std::vector<Color> colours{color};
  std::vector<float> sizes{size};
  int boldDepth = bold ? 1 : 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    const std::size_t close = text.find('>', i);
    // With no '>' left there can be no further tag; the rest is appended as plain text after the
    // loop.
    if (close == std::string_view::npos) break;
    const std::string_view tag = text.substr(i + 1, close - i - 1);
    Color c;
    float s = 0.0f;
    const bool colourTag = tag.starts_with("color=") && ParseColour(tag.substr(6), c);
    const bool sizeTag = tag.starts_with("size=") && ParseSize(tag.substr(5), s);
    const bool known = colourTag || sizeTag || tag == "b" || tag == "/b" || tag == "i" ||
                       tag == "/i" || tag == "/color" || tag == "/size";
    // Moves on by one character, not past the '>', so in "<<b>" the first '<' stays text and "<b>"
    // is still found.
    if (!known) continue;
    // The text before the tag keeps the style before it.
    Append(runs, text.substr(start, i - start), colours.back(), boldDepth > 0, sizes.back());
    start = close + 1;
    i = close;
    if (colourTag) {
      // A tag replaces the base colour but still fades with it, so group alpha also reaches
      // coloured words.
      c.a *= color.a;
      colours.push_back(c);
    } else if (sizeTag) {
      sizes.push_back(s);
    } else if (tag == "b") {
      ++boldDepth;
    } else if (tag == "/b") {
      // Stray closing tags cannot take away the weight of a bold base style.
      boldDepth = std::max(bold ? 1 : 0, boldDepth - 1);
    } else if (tag == "/color") {
      if (colours.size() > 1) colours.pop_back();
    } else if (tag == "/size") {
      if (sizes.size() > 1) sizes.pop_back();
    }
  }
  Append(runs, text.substr(start), colours.back(), boldDepth > 0, sizes.back());
  return runs;
}

// An empty result means that nothing is to be drawn; AddImage then drops the item.
std::vector<Triangle2> FillTriangles(const Image& image) {
  if (image.type != Image::Type::Filled || image.fillAmount() >= 1.0f) return Quad(0, 0, 1, 1);
  const float f = image.fillAmount();
  if (f <= 0.0f) return {};
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal:
      // Origin 1 fills from the far side: at 0.25, x runs from 0.75 to 1 instead of from 0 to
      // 0.25.
      return image.fillOrigin == 1 ? Quad(1.0f - f, 0, 1, 1) : Quad(0, 0, f, 1);
    case Image::FillMethod::Vertical:
      return image.fillOrigin == 1 ? Quad(0, 1.0f - f, 1, 1) : Quad(0, 0, 1, f);
    case Image::FillMethod::Radial90:
    case Image::FillMethod::Radial180:
    case Image::FillMethod::Radial360:
      break;
  }
  return RadialFill(image);
}

// ------------------------------------------------------------- the renderer

CanvasRenderer::CanvasRenderer(Context& context) : context_(context) {
  hook_ = context_.AddHook(
      Phase::Draw, [this] { Draw(); }, kDrawOrder);
}

// The hook captures `this`, so it must not outlive the renderer.
CanvasRenderer::~CanvasRenderer() { context_.RemoveHook(hook_); }

void CanvasRenderer::Draw() {
  if (backend_ == nullptr) return;
  Collect(items_);
  backend_->DrawCanvas(items_);
  // The items point at textures of the scene; keep none past the draw.
  items_.clear();
}

std::vector<CanvasItem> CanvasRenderer::Collect() {
  std::vector<CanvasItem> out;
  Collect(out);
  return out;
}

void CanvasRenderer::Collect(std::vector<CanvasItem>& out) {
  out.clear();
  canvases_.clear();
  if (auto* canvases = context_.Find<EnabledSet<Canvas>>()) {
    canvases->ForEach([this](const Canvas& c) {
      if (c.isActiveAndEnabled()) canvases_.push_back(&c);
    });
  }
  // Breaking ties by hierarchy keeps the order the same from frame to frame, as std::sort does not
  // preserve the order of equals.
  std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return HierarchyPrecedes(a->gameObject(), b->gameObject());
  });
  for (const Canvas* c : canvases_) CollectCanvas(*c, out);
  canvases_.clear();
}

void CanvasRenderer::CollectCanvas(const Canvas& canvas, std::vector<CanvasItem>& out) {
  const Screen& screen = context_.Get<Screen>();
  const Rect full(0.0f, 0.0f, static_cast<float>(screen.width()),
                  static_cast<float>(screen.height()));
  // `top` marks the canvas's own object, which would otherwise be skipped as a nested canvas.
  CollectObject(canvas.gameObject(), full, true, out);
}

void CanvasRenderer::CollectObject(const GameObject& object, const Rect& clip, bool top,
                                   std::vector<CanvasItem>& out) {
  if (!object.activeInHierarchy()) return;
  if (!top) {
    if (const Canvas* nested = object.GetComponent<Canvas>(); nested && nested->enabled()) return;
  }
  if (const Image* image = object.GetComponent<Image>(); image && image->enabled()) {
    AddImage(*image, clip, out);
  }
  if (const Text* text = object.GetComponent<Text>(); text && text->enabled()) {
    AddText(*text, clip, out);
  }
  // Only the children get the narrower clip; the scroll view's own image and text keep the outer
  // one. Nested scroll views intersect, so an inner one cannot show more than its parent.
  Rect inner = clip;
  if (const ScrollRect* scroll = object.GetComponent<ScrollRect>(); scroll && scroll->enabled()) {
    const RectTransform* viewport =
        scroll->viewport ? scroll->viewport.Get() : object.GetComponent<RectTransform>();
    if (viewport != nullptr) inner = Intersect(clip, viewport->ScreenRect());
  }
  for (const Transform* child : object.transform().Children()) {
    CollectObject(child->gameObject(), inner, false, out);
  }
}

void CanvasRenderer::AddImage(const Image& image, const Rect& clip, std::vector<CanvasItem>& out) {
  const RectTransform* rect = image.rectTransform();
  if (rect == nullptr) return;
  Color colour = image.color;
  colour.a = image.EffectiveAlpha();
  if (const Button* button = image.GetComponent<Button>()) {
    bool pressed = false;
    if (const auto* events = context_.Find<EventSystem>()) {
      for (const Touch& t : context_.Get<Input>().touches()) {
        pressed = pressed || events->PressedObject(t.fingerId) == &image.gameObject();
      }
    }
    // Disabled wins over pressed.
    const Color tint = !button->IsInteractable() ? tints.disabled
                       : pressed                 ? tints.pressed
                                                 : tints.normal;
    colour = Multiply(colour, tint);
  }
  if (colour.a <= 0.0f) return;
  CanvasItem item;
  item.kind = CanvasItem::Kind::Image;
  item.rect = rect->ScreenRect();
  item.clip = clip;
  item.color = colour;
  item.triangles = FillTriangles(image);
  if (item.triangles.empty()) return;
  if (!image.sprite.empty()) item.texture = sprites_.Find(context_, image.sprite);
  // The triangles are in unit coordinates, so a partial fill follows the fitted rectangle. The
  // height check avoids dividing by zero.
  if (image.preserveAspect && item.texture != nullptr && item.texture->height() > 0) {
    item.rect = FitAspect(item.rect, static_cast<float>(item.texture->width()) /
                                         static_cast<float>(item.texture->height()));
  }
  out.push_back(std::move(item));
}

void CanvasRenderer::AddText(const Text& text, const Rect& clip, std::vector<CanvasItem>& out) {
  const RectTransform* rect = text.rectTransform();
  if (rect == nullptr || text.text.empty()) return;
  Color colour = text.color;
  colour.a = text.EffectiveAlpha();
  // Colour tags are scaled by this alpha, so none of them could be visible either.
  if (colour.a <= 0.0f) return;
  const Canvas* canvas = rect->rootCanvas();
  const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
  const bool bold = text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic;
  CanvasItem item;
  item.kind = CanvasItem::Kind::Text;
  item.rect = rect->ScreenRect();
  item.clip = clip;
  item.color = colour;
  item.alignment = text.alignment;
  // Sizes (of the text and its size tags) are canvas units until here.
  item.runs = ParseRichText(text.text, colour, bold, static_cast<float>(text.fontSize),
                            text.supportRichText);
  // Scaled after parsing, so size tags and the base size are treated alike: 20 units at a scale of
  // 1.5 become 30 pixels.
  for (TextRun& run : item.runs) run.size *= scale;
  out.push_back(std::move(item));
}

}  // namespace engine
