// The colour channels ("color.r|g|b|a") of the interface's images and texts,
// world texts and renderers (a renderer's writes go to its own material).
#include "engine/anim/AnimationClip.h"
#include "engine/render/MeshRenderer.h"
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
  const auto rendererColor = [](const Renderer& r) { return r.color(); };
  const auto setRendererColor = [](Renderer& r, const Color& c) { r.SetColor(c); };
  bindings.RegisterColor<Renderer>("Renderer", rendererColor, setRendererColor);
  bindings.RegisterColor<Renderer>("MeshRenderer", rendererColor, setRendererColor);
}

}  // namespace engine
