/*
 * Moves only x and leaves y alone; with spacing 100 from 0, an inactive second child puts the
 * third at 100.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/Canvas.h"

namespace engine {

void HorizontalLayoutGroup::Layout() {
  float x = start;
  for (Transform* child : transform().Children()) {
    GameObject& object = child->gameObject();
    auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr || !object.activeSelf()) continue;
    rect->anchoredPosition.x = x;
    x += spacing;
  }
}

}  // namespace engine
