// Tween shorthands for interface elements: image fill and colour, a
// graphic's alpha, a canvas group's alpha and scroll positions. Each tween
// targets the component it changes, so it dies with it.
#pragma once

#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

Tweener<float> DOFillAmount(Image& image, float end, float duration);
Tweener<Color> DOColor(Graphic& graphic, const Color& end, float duration);
Tweener<float> DOFade(Graphic& graphic, float end, float duration);
Tweener<float> DOFade(CanvasGroup& group, float end, float duration);
Tweener<Vector2> DONormalizedPos(ScrollRect& scroll, const Vector2& end, float duration);
Tweener<float> DOHorizontalNormalizedPos(ScrollRect& scroll, float end, float duration);
Tweener<float> DOVerticalNormalizedPos(ScrollRect& scroll, float end, float duration);

}  // namespace engine
