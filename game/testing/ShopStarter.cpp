/*
 * Works in two steps: `Awake` hands over the end-of-level event, then `Start` positions the rows
 * and turns on the sales.
 */
#include "game/testing/ShopStarter.h"

#include "engine/ui/Canvas.h"
#include "game/interface/GameFlowLink.h"

namespace towline {

void ShopStarter::Awake() { Ctx().Get<GameFlowLink>().SetOnEndLevel(*this, OnEndLevel); }

void ShopStarter::Start() {
  for (const auto& row : rows) {
    engine::Transform* parent = row.Get();
    if (parent == nullptr) continue;
    float x = rowStart;
    for (engine::Transform* child : parent->Children()) {
      if (auto* rect = child->gameObject().GetComponent<engine::RectTransform>()) {
        rect->anchoredPosition.x = x;
      }
      // Advances even for a child without a rect, which leaves a gap: by default -330, -110, 110,
      // 330.
      x += spacing;
    }
  }
  for (const auto& product : saleProducts) {
    if (product && !product->SaleIsActive()) product->EnableSale();
  }
}

}  // namespace towline
