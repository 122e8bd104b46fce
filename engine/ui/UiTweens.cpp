/*
 * Builds each shorthand from one helper, which takes a getter, a setter, an end value and a
 * duration and starts the tween on the manager of the component's own context. The public
 * functions differ only in the property they read and write.
 */
#include "engine/ui/UiTweens.h"

namespace engine {

namespace {

// A tween of one value of component `c`, reaching it through a handle so a
// late step never touches a freed component.
template <class T, class C, class Get, class Set>
Tweener<T> On(C& c, Get get, Set set, const T& end, float duration) {
  // The lambdas copy this handle instead of capturing `c`, which may be gone by a later step; a
  // dead handle then reads as T{} and the write is skipped.
  Ref<C> ref(c);
  return TweenManager::Of(c.Ctx()).template To<T>(
      c, [ref, get]() { return ref ? get(*ref) : T{}; },
      [ref, set](const T& v) {
        if (ref.IsAlive()) set(*ref, v);
      },
      end, duration);
}

}  // namespace

// The setter clamps, so values the tween takes outside 0 to 1 show as an empty or full image.
Tweener<float> DOFillAmount(Image& image, float end, float duration) {
  return On<float>(
      image, [](Image& i) { return i.fillAmount(); }, [](Image& i, float v) { i.SetFillAmount(v); },
      end, duration);
}

// Writes all four channels, alpha included, so a DOFade running on the same graphic competes for
// color.a.
Tweener<Color> DOColor(Graphic& graphic, const Color& end, float duration) {
  return On<Color>(
      graphic, [](Graphic& g) { return g.color; }, [](Graphic& g, const Color& v) { g.color = v; },
      end, duration);
}

Tweener<float> DOFade(Graphic& graphic, float end, float duration) {
  return On<float>(
      graphic, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float v) { g.color.a = v; },
      end, duration);
}

Tweener<float> DOFade(CanvasGroup& group, float end, float duration) {
  return On<float>(
      group, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float v) { g.alpha = v; },
      end, duration);
}

// Both axes go through ScrollRect's clamping setter; an axis on which the content fits does not
// move.
Tweener<Vector2> DONormalizedPos(ScrollRect& scroll, const Vector2& end, float duration) {
  return On<Vector2>(
      scroll, [](ScrollRect& s) { return s.normalizedPosition(); },
      [](ScrollRect& s, const Vector2& v) { s.SetNormalizedPosition(v); }, end, duration);
}

Tweener<float> DOHorizontalNormalizedPos(ScrollRect& scroll, float end, float duration) {
  return On<float>(
      scroll, [](ScrollRect& s) { return s.horizontalNormalizedPosition(); },
      [](ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); }, end, duration);
}

Tweener<float> DOVerticalNormalizedPos(ScrollRect& scroll, float end, float duration) {
  return On<float>(
      scroll, [](ScrollRect& s) { return s.verticalNormalizedPosition(); },
      [](ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); }, end, duration);
}

}  // namespace engine
