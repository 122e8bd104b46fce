// The random unlock's button: an item button (set to buy, not select) whose
// product is the random skin unlock. It is active while the wallet holds the
// price the shop would charge and plays its active or inactive clip when
// that changes; the skins screen then walks a highlight over the skins still
// to win and buys the chosen one for nothing (ShopRandomUnlock.cpp holds the
// screen's walk as well).
//
// Choices and mends:
//  - The lock compares the wallet with the price rounded half to even, as
//    the shop charges it.
//  - A click, or a request at the end of the click's delay, does nothing
//    while the screen's walk or its blinking runs (a second purchase killed
//    the walk and its price was lost).
#pragma once

#include <functional>
#include <string>

#include "game/interface/ShopButtons.h"

namespace towline {

class ItemsShopScreen;

class UnlockRandomButton : public ItemShopButton {
 public:
  using ItemShopButton::ItemShopButton;
  using IntFunction = std::function<int()>;

  void SetPlayerMoneyCount(IntFunction playerMoneyCount) {
    _playerMoneyCount = std::move(playerMoneyCount);
  }
  // The screen whose walk this button starts (its Init sets it).
  void SetScreen(ItemsShopScreen* screen);
  void Buy() override;
  using ShopButtonBase::Buy;
  bool IsActive() const { return _isActive; }

  void Update() override;

  template <class V>
  void Visit(V& v) {
    ItemShopButton::Visit(v);
    v.Field("activeAnimation", activeAnimation);
    v.Field("inactiveAnimation", inactiveAnimation);
  }

  std::string activeAnimation;
  std::string inactiveAnimation;
  IntFunction _playerMoneyCount;
  bool _isActive = true;

 protected:
  void ClickRequest() override;

 private:
  bool WalkRunning() const;
  void CheckLock();

  engine::Ref<ItemsShopScreen> screen_;
};

}  // namespace towline
