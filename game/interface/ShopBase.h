// The shop: every product's buy, select and equip request ends here. It
// takes the price from the truck's wallet, lets the handler that owns the
// product grant it, and keeps the lists of selected and equipped items the
// equip button works on. One instance per context; a later one destroys
// itself at creation and does nothing more.
//
// A purchase (`BuyHandler`): a rewarded product is granted at once with no
// price; otherwise the price (the override, else the final price) is rounded
// half to even, a currency other than dollars or a wallet below it ends the
// request silently, the wallet pays, the handler grants, the equip step runs,
// then the caller's success step and `OnBuyProduct`.
//
// Choices and mends:
//  - A purchase reaches the store in one flush: while it runs, flushes asked
//    through `FlushStore` (an item's `Equip(bool)`) wait for the success
//    step's; one still owed when the purchase ends is made then.
//  - A price that is negative or not finite is not sold, with one error line;
//    rounding saturates at the int range.
//  - A later instance stops after destroying itself (it paid the free money
//    a second time).
//  - Wallet changes by the shop are traced with the reason "shop"; the free
//    money with "free".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/interface/FreeMoney.h"
#include "game/interface/GameplayScreen.h"
#include "game/interface/ShopButtons.h"
#include "game/interface/ShopProducts.h"
#include "game/interface/ShopRandomUnlock.h"
#include "game/truck/PlayerController.h"

namespace towline {

class IShopHandler {
 public:
  virtual ~IShopHandler() = default;
  virtual void HandleProduct(ProductBase* product, bool justBought) = 0;
  virtual bool CanHandle(const ProductBase* product) const = 0;
};

class ShopBase : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;

  static ShopBase* Instance(engine::Context& context);
  // Flushes the store now, or with the purchase that is running.
  static void FlushStore(engine::Context& context);

  void BuyHandler(ProductBase* product, Action onSuccess, bool overridePrice, float overridedPrice);
  void EquipHandler(ProductBase* product);
  void SelectHandler(ProductBase* product);
  IShopHandler* GetShopHandler(ProductBase* product) const;

  const ItemList& EquipedProducts() const { return *_equipedProducts; }
  const ItemList& SelectedProducts() const { return *_selectedProducts; }
  PlayerController* Player() const { return _player.Get(); }

  void Awake() override;
  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_player", _player);
    v.Field("Handlers", Handlers);
    v.Field("moneyCounter", moneyCounter);
    v.Field("freeMoneyButton", freeMoneyButton);
    v.Field("equipButton", equipButton);
    v.Field("unlockRandomButton", unlockRandomButton);
  }

  engine::Ref<PlayerController> _player;
  std::vector<engine::Ref<engine::Component>> Handlers;
  engine::Ref<GameplayMoneyCounter> moneyCounter;
  engine::Ref<FreeMoneyButton> freeMoneyButton;
  engine::Event<> OnBuyProduct;
  std::shared_ptr<ItemList> _equipedProducts = std::make_shared<ItemList>();
  std::shared_ptr<ItemList> _selectedProducts = std::make_shared<ItemList>();
  engine::Ref<EquipButton> equipButton;
  engine::Ref<UnlockRandomButton> unlockRandomButton;

 private:
  // Takes `price` and grants; false when the purchase does not go through.
  bool Charge(ProductBase& product, bool overridePrice, float overridedPrice);
  void SetProductEquiped(ProductBase& product);
  void SetProductSelected(ProductBase& product);
  void TakeFreeMoney(int count, float duration);

  int purchaseDepth_ = 0;
  bool flushOwed_ = false;
};

}  // namespace towline
