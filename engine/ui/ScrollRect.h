// A scroll view: its content rectangle moves inside its viewport. The
// normalised position runs 0 to 1 over the part of the content that does not
// fit (horizontal 0 = left edge shown, vertical 0 = bottom edge shown); a
// content that fits reads 0 and does not move. Dragging is not modelled:
// the game scrolls by position.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

class ScrollRect final : public Behaviour {
 public:
  using Behaviour::Behaviour;

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's rect
  bool horizontal = true;
  bool vertical = true;

  Vector2 normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  }
  void SetNormalizedPosition(const Vector2& p) {
    SetHorizontalNormalizedPosition(p.x);
    SetVerticalNormalizedPosition(p.y);
  }
  float horizontalNormalizedPosition() const { return Position(0); }
  float verticalNormalizedPosition() const { return Position(1); }
  void SetHorizontalNormalizedPosition(float value) { SetPosition(0, value); }
  void SetVerticalNormalizedPosition(float value) { SetPosition(1, value); }

  // The content's size in canvas units (zero without content).
  Vector2 contentSize() const;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("content", content);
    v.Field("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
  }

 private:
  RectTransform* View() const;
  float Position(int axis) const;
  void SetPosition(int axis, float value);
};

}  // namespace engine
