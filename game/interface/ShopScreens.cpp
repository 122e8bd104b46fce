/*
 * Finishes the screens' set-up after TypedShopScreen::Init, previews the equipped items on Show,
 * and polls ownership on FixedUpdate to show or hide items that stay hidden until bought. These
 * steps walk the Buttons list, so Init has to come before them.
 */
#include "game/interface/ShopScreens.h"

#include "game/interface/ShopRandomUnlock.h"

namespace towline {

void ItemsShopScreen::Init(const std::vector<ProductBase*>& products) {
  TypedShopScreen::Init(products);
  for (const auto& button : Buttons) {
    if (ItemShopButton* b = button.Get()) b->SetPreviewWindow(_previewWindow.Get());
  }
  if (UnlockRandomButton* random = _randomItemButton.Get()) {
    random->SetScreen(this);
    if (random->Product() != nullptr) random->UpdateVisual();
  }
  if (engine::ScrollRect* scroll = _scroll.Get()) scroll->SetHorizontalNormalizedPosition(0.0f);
  CheckToDisableRandomButtonOnStart();
}

// With nothing left to win the random unlock's button is hidden at once, before a price could be
// paid for no item.
void ItemsShopScreen::CheckToDisableRandomButtonOnStart() {
  if (!GetButtonWithNotBoughtItems().empty()) return;
  if (UnlockRandomButton* random = _randomItemButton.Get()) random->gameObject().SetActive(false);
}

void ItemsShopScreen::Show() {
  PanelBase::Show();
  if (!_setPreviewOnStart) return;
  for (const auto& button : Buttons) {
    ItemShopButton* b = button.Get();
    if (b != nullptr && b->TargetProduct() != nullptr && b->TargetProduct()->IsEquiped()) {
      b->Preview();
    }
  }
}

void ItemsShopScreen::FixedUpdate() { CheckToDisableUniqueButtons(); }

void ItemsShopScreen::CheckToDisableUniqueButtons() {
  for (const auto& button : Buttons) {
    ItemShopButton* b = button.Get();
    if (b == nullptr || b->TargetProduct() == nullptr) continue;
    if (!b->TargetProduct()->HideIfNotBought()) continue;
    // Ownership is read again on each tick, so an item whose trial has run out is hidden again;
    // SetActive is called only on a difference.
    const bool bought = b->TargetProduct()->IsBought();
    if (b->gameObject().activeSelf() != bought) b->gameObject().SetActive(bought);
  }
}

void SkinsShopScreen::Show() {
  ItemsShopScreen::Show();
  // The default skin's button has its own field, which the base's loop over Buttons does not read,
  // so it is previewed here.
  DefaultSkinShopButton* button = _defaultSkinButton.Get();
  if (!_setPreviewOnStart || button == nullptr) return;
  if (button->TargetProduct() != nullptr && button->TargetProduct()->IsEquiped()) {
    button->Preview();
  }
}

void ConsumableShopScreen::Init(const std::vector<ProductBase*>& products) {
  TypedShopScreen::Init(products);
  for (const auto& button : Buttons) {
    if (ConsumableShopButton* b = button.Get()) {
      b->SetMoneyFlyAnimSettings(_flyAnimationEndPoint.Get(), _flyAnimationSpawnParent.Get());
    }
  }
}

}  // namespace towline
