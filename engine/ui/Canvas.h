// The screen-space interface: canvases, rect transforms and canvas groups.
//
// A root canvas covers the screen at a reference resolution (portrait
// 1080 x 1920 by default), scaled to the screen by matching its width, its
// height or a mix (`matchWidthOrHeight` 0 = width, the default; 1 = height;
// the scale is interpolated in log space). Canvas units run with y up from
// the canvas's bottom left, as element data is written; screen corners come
// back in screen pixels (origin top left, y down).
//
// A rect transform places its object's rectangle inside the nearest parent
// rect transform (the canvas for the top level) by anchors, pivot, anchored
// position and size delta. The object's transform does not move, turn or
// scale the rectangle. A canvas under another canvas lays out like an element
// and may draw above its siblings by a higher sorting order.
//
// Enabled canvases on active objects are in the canvases' EnabledSet.
#pragma once

#include <array>

#include "engine/core/EnabledSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

// An axis-aligned rectangle: position of its minimum corner and its size.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(const Vector2& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  bool operator==(const Rect&) const = default;
};

class Canvas;

class RectTransform final : public Component {
 public:
  using Component::Component;

  Vector2 anchorMin{0.5f};
  Vector2 anchorMax{0.5f};
  Vector2 pivot{0.5f};
  Vector2 anchoredPosition{0.0f};
  Vector2 sizeDelta{100.0f};

  // Size in canvas units.
  Vector2 size() const { return CanvasRect().size(); }
  // The rectangle relative to the pivot, in canvas units.
  Rect rect() const;
  // The rectangle in canvas units (y up, origin at the canvas's bottom left).
  Rect CanvasRect() const;
  // The rectangle in screen pixels (y down).
  Rect ScreenRect() const;
  // Screen corners: bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> GetWorldCorners() const;
  bool ContainsScreenPoint(const Vector2& screen) const;

  void SetSizeWithCurrentAnchors(bool horizontal, float size);

  // The root canvas this element lies on (null when none).
  Canvas* rootCanvas() const;
  RectTransform* parentRect() const;

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
  }
};

class Canvas final : public Behaviour {
 public:
  // A canvas brings up the event system, so its elements take pointers.
  explicit Canvas(GameObject& owner);

  Vector2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;
  int sortingOrder = 0;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // Screen pixels per canvas unit (a nested canvas reports its root's).
  float scaleFactor() const;
  // The canvas's extent in canvas units.
  Vector2 canvasSize() const;

  // Canvas units to screen pixels and back.
  Vector2 CanvasToScreen(const Vector2& p) const;
  Vector2 ScreenToCanvas(const Vector2& p) const;

  void OnEnable() override { entry_.Join(*this); }
  void OnDisable() override { entry_.Leave(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("sortingOrder", sortingOrder);
  }

 private:
  EnabledEntry<Canvas> entry_;
};

// Fades and gates the elements under its object.
class CanvasGroup final : public Behaviour {
 public:
  using Behaviour::Behaviour;

  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
  }

  // Product of the enabled groups' alphas from `object` up.
  static float AlphaOf(const GameObject& object);
  // False when an enabled group from `object` up lets raycasts through (or
  // is not interactable).
  static bool ReceivesRaycasts(const GameObject& object);
  static bool Interactable(const GameObject& object);
};

}  // namespace engine
