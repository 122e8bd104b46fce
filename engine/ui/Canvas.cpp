/*
 * Works out where interface elements lie on screen and how canvas groups fade or gate them.
 * CanvasRect resolves the parent's rectangle recursively, up to a root canvas or the screen
 * itself; ScreenRect scales the result and flips y, and the corners and hit test build on that.
 * Layout is computed afresh on each call, so a changed anchor, parent or screen size shows at
 * once, at the cost of repeated walks up the hierarchy.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/input/Screen.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

// The walk goes on past the first canvas found, so the outermost one wins. The start object itself
// counts.
Canvas* RootCanvasOf(const GameObject& start) {
  Canvas* root = nullptr;
  for (const GameObject* o = &start; o != nullptr; o = o->ParentObject()) {
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  }
  return root;
}

}  // namespace

// ------------------------------------------------------------------- canvas

Canvas::Canvas(GameObject& owner) : Behaviour(owner) { owner.Ctx().Get<EventSystem>(); }

// The search begins at the parent, because from its own object the canvas would find itself.
bool Canvas::isRootCanvas() const {
  const GameObject* parent = gameObject().ParentObject();
  return parent == nullptr || RootCanvasOf(*parent) == nullptr;
}

Canvas* Canvas::rootCanvas() { return RootCanvasOf(gameObject()); }

float Canvas::scaleFactor() const {
  // This canvas is on the path, so the lookup finds at least it, and the root found answers
  // without a further hop.
  if (!isRootCanvas()) return RootCanvasOf(gameObject())->scaleFactor();
  const Screen& screen = Ctx().Get<Screen>();
  const float rw = referenceResolution.x > 0.0f ? referenceResolution.x : 1.0f;
  const float rh = referenceResolution.y > 0.0f ? referenceResolution.y : 1.0f;
  const float logW = std::log2(static_cast<float>(screen.width()) / rw);
  const float logH = std::log2(static_cast<float>(screen.height()) / rh);
  const float match = math::Clamp01(matchWidthOrHeight);
  // Blending logarithms makes opposite ratios cancel: a screen twice as wide and half as high as
  // the reference, at match 0.5, gives 2^0 = 1, where a plain average would give 1.25.
  return std::exp2(math::Lerp(logW, logH, match));
}

// Only the matched axis is sure to equal the reference: 1080 x 1920 matched by width on a 540 x
// 1200 screen has scale 0.5 and a size of 1080 x 2400.
Vector2 Canvas::canvasSize() const {
  const Screen& screen = Ctx().Get<Screen>();
  return screen.size() / scaleFactor();
}

Vector2 Canvas::CanvasToScreen(const Vector2& p) const {
  const float s = scaleFactor();
  // With scale 2 on a screen 2000 high, (100, 200) becomes (200, 1600). ScreenToCanvas undoes
  // this, so the two must change together.
  return {p.x * s, static_cast<float>(Ctx().Get<Screen>().height()) - p.y * s};
}

Vector2 Canvas::ScreenToCanvas(const Vector2& p) const {
  const float s = scaleFactor();
  return {p.x / s, (static_cast<float>(Ctx().Get<Screen>().height()) - p.y) / s};
}

// ----------------------------------------------------------- rect transform

Canvas* RectTransform::rootCanvas() const { return RootCanvasOf(gameObject()); }

// Parents without a rect transform are skipped, so plain grouping objects do not affect layout.
RectTransform* RectTransform::parentRect() const {
  for (GameObject* o = gameObject().ParentObject(); o != nullptr; o = o->ParentObject()) {
    if (RectTransform* r = o->GetComponent<RectTransform>()) return r;
  }
  return nullptr;
}

Rect RectTransform::CanvasRect() const {
  Canvas* own = GetComponent<Canvas>();
  // A root canvas fills the screen, whatever its own anchors and size delta say.
  if (own != nullptr && own->isRootCanvas()) {
    const Vector2 size = own->canvasSize();
    return {0.0f, 0.0f, size.x, size.y};
  }
  Rect parent;
  if (RectTransform* p = parentRect()) {
    parent = p->CanvasRect();
  } else if (Canvas* root = rootCanvas()) {
    const Vector2 size = root->canvasSize();
    parent = {0.0f, 0.0f, size.x, size.y};
  } else {
    const Vector2 size = Ctx().Get<Screen>().size();
    parent = {0.0f, 0.0f, size.x, size.y};
  }
  // In a 1000 x 500 parent at the origin, anchors and pivot of 0.5 with a size delta of 100 put lo
  // and hi at (500, 250) and min at (450, 200). With anchors 0 to 1, a size delta of -20 gives a
  // width of 980.
  const Vector2 lo = parent.min() + anchorMin * parent.size();
  const Vector2 hi = parent.min() + anchorMax * parent.size();
  const Vector2 size = hi - lo + sizeDelta;
  const Vector2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  const Vector2 min = pivotAt - pivot * size;
  return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::rect() const {
  const Rect r = CanvasRect();
  return {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

Rect RectTransform::ScreenRect() const {
  const Rect r = CanvasRect();
  const Canvas* root = rootCanvas();
  const float s = root != nullptr ? root->scaleFactor() : 1.0f;
  const float screenH = static_cast<float>(Ctx().Get<Screen>().height());
  // The top edge in canvas units becomes the minimum y on screen: y 200 and height 100 at scale 1
  // on a 1000 high screen give 700.
  return {r.x * s, screenH - (r.y + r.height) * s, r.width * s, r.height * s};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = ScreenRect();
  return {Vector3(r.x, r.y + r.height, 0.0f), Vector3(r.x, r.y, 0.0f),
          Vector3(r.x + r.width, r.y, 0.0f), Vector3(r.x + r.width, r.y + r.height, 0.0f)};
}

bool RectTransform::ContainsScreenPoint(const Vector2& screen) const {
  return ScreenRect().Contains(screen);
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
  const int axis = horizontal ? 0 : 1;
  RectTransform* p = parentRect();
  const float parentSize = p != nullptr ? p->CanvasRect().size()[axis] : 0.0f;
  // Solves CanvasRect's size formula for sizeDelta: anchors 0 to 1 in a 1000 wide parent need -700
  // for a width of 300.
  sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

// ------------------------------------------------------------ canvas group

float CanvasGroup::AlphaOf(const GameObject& object) {
  float alpha = 1.0f;
  for (const GameObject* o = &object; o != nullptr; o = o->ParentObject()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      // Nested groups multiply, so 0.5 inside 0.5 gives 0.25; with no groups the result stays 1.
      if (g->isActiveAndEnabled()) alpha *= g->alpha;
    }
  }
  return alpha;
}

bool CanvasGroup::ReceivesRaycasts(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->ParentObject()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      // One enabled group is enough to refuse, and a group nearer the object cannot turn it back
      // on.
      if (g->isActiveAndEnabled() && !g->blocksRaycasts) return false;
    }
  }
  return true;
}

bool CanvasGroup::Interactable(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->ParentObject()) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (g->isActiveAndEnabled() && !g->interactable) return false;
    }
  }
  return true;
}

}  // namespace engine
