/*
 * Converts between a normalised position and the content's anchored position by comparing the
 * canvas rectangles of content and viewport on one axis (0 is x, 1 is y).
 */
#include "engine/ui/ScrollRect.h"

namespace engine {

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

Vector2 ScrollRect::contentSize() const {
  const RectTransform* c = content.Get();
  return c != nullptr ? c->CanvasRect().size() : Vector2(0.0f);
}

float ScrollRect::Position(int axis) const {
  const RectTransform* c = content.Get();
  const RectTransform* v = View();
  if (c == nullptr || v == nullptr) return 0.0f;
  const Rect cr = c->CanvasRect();
  const Rect vr = v->CanvasRect();
  const float hidden = cr.size()[axis] - vr.size()[axis];
  if (hidden <= 0.0f) return 0.0f;
  return (vr.min()[axis] - cr.min()[axis]) / hidden;
}

void ScrollRect::SetPosition(int axis, float value) {
  RectTransform* c = content.Get();
  const RectTransform* v = View();
  if (c == nullptr || v == nullptr) return;
  const Rect cr = c->CanvasRect();
  const Rect vr = v->CanvasRect();
  const float hidden = cr.size()[axis] - vr.size()[axis];
  if (hidden <= 0.0f) return;
  // With content 300 wide in a viewport 100 wide starting at 0, hidden is 200, so a value of 0.25
  // puts the content's left edge at -50.
  const float wantedMin = vr.min()[axis] - math::Clamp01(value) * hidden;
  c->anchoredPosition[axis] += wantedMin - cr.min()[axis];
}

}  // namespace engine
