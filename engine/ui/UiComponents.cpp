/*
 * Ties each interface component type to the string name it is registered under, the row layout
 * included; a new component type in this module needs its own line here to be registered by this
 * function.
 */
#include "engine/ui/UiComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas");
  registry.Register<RectTransform>("RectTransform");
  registry.Register<CanvasGroup>("CanvasGroup");
  registry.Register<Image>("Image");
  registry.Register<Text>("Text");
  registry.Register<WorldText>("WorldText");
  registry.Register<Button>("Button");
  registry.Register<ScrollRect>("ScrollRect");
  registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
}

}  // namespace engine
