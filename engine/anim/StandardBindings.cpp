// The colour channels ("color.r|g|b|a") of the interface's images and texts
// and of world texts. Renderers are not bound here: the render module's
// engine::Image (pixel data) and the interface's engine::Image cannot share
// one program, so this library links the interface only; a renderer's
// colour binds through `AnimationBindings::RegisterColor<Renderer>`.
#include "engine/anim/AnimationClip.h"
#include "engine/ui/Graphic.h"

namespace engine {

void RegisterStandardBindings(AnimationBindings& bindings) {
  const auto graphicColor = [](const Graphic& g) { return g.color; };
  const auto setGraphicColor = [](Graphic& g, const Color& c) { g.color = c; };
  bindings.RegisterColor<Graphic>("Image", graphicColor, setGraphicColor);
  bindings.RegisterColor<Graphic>("Text", graphicColor, setGraphicColor);
  bindings.RegisterColor<WorldText>(
      "WorldText", [](const WorldText& t) { return t.color; },
      [](WorldText& t, const Color& c) { t.color = c; });
}

}  // namespace engine
