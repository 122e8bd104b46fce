// The shop's handlers: each owns the products of one class, builds that
// class's screen when it is created, and turns a product into its effect:
// dollars into the wallet, a multiplier into offline income, a skin onto the
// truck, a random unlock into the skin screen's random walk.
//
// The skin handler switches the random-unlock controls off a frame after
// every skin is bought or hidden; nothing switches them on again. Its skin
// purchase event counts the bought skins when the handler runs (a paid skin
// is not yet marked bought then, a rewarded one already is).
//
// Choices and mends:
//  - A handler whose screen is not a shop screen logs one error and builds
//    none.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/interface/ShopBase.h"
#include "game/interface/ShopButtons.h"
#include "game/interface/ShopScreens.h"
#include "game/truck/PlayerController.h"

namespace towline {

struct AvaibleProductsArray {
  std::vector<engine::AssetRef<ProductBase>> AvaibleProducts;

  // Every product is bought or an item hidden until bought; true when empty.
  bool AllBought() const;
  std::vector<ProductBase*> Products() const;

  template <class V>
  void Visit(V& v) {
    v.Field("AvaibleProducts", AvaibleProducts);
  }
};

// The steps every handler shares; `T` is the product class it owns.
class ShopHandlerCore : public engine::Behaviour, public IShopHandler {
 public:
  using Behaviour::Behaviour;

  void Awake() override { CreationStep(); }
  bool AllProductsBought() const { return AvaibleProducts.AllBought(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_screenIsNeeded", _screenIsNeeded);
    v.Field("Screen", Screen);
    v.Field("AvaibleProducts", AvaibleProducts);
  }

  bool _screenIsNeeded = true;
  engine::Ref<engine::Component> Screen;
  AvaibleProductsArray AvaibleProducts;

 protected:
  virtual void CreationStep();
  // The base's acceptance: false after the error line.
  bool Accept(const ProductBase* product);
};

template <class T>
class ShopHandlerBase : public ShopHandlerCore {
 public:
  using ShopHandlerCore::ShopHandlerCore;

  void HandleProduct(ProductBase* product, bool justBought) override {
    (void)justBought;
    if (Accept(product)) _currentHandling = static_cast<T*>(product);
  }
  bool CanHandle(const ProductBase* product) const override {
    return dynamic_cast<const T*>(product) != nullptr;
  }
  T* CurrentHandling() const { return _currentHandling; }

 protected:
  // The base step; the product when it was accepted, else null.
  T* Take(ProductBase* product, bool justBought) {
    _currentHandling = nullptr;
    ShopHandlerBase::HandleProduct(product, justBought);
    return _currentHandling;
  }
  T* _currentHandling = nullptr;
};

class DollarsShopHandler : public ShopHandlerBase<DollarsProduct> {
 public:
  using ShopHandlerBase::ShopHandlerBase;
  void HandleProduct(ProductBase* product, bool justBought) override;

  template <class V>
  void Visit(V& v) {
    ShopHandlerBase::Visit(v);
    v.Field("_player", _player);
  }
  engine::Ref<PlayerController> _player;
};

class OfflineBoostShopHandler : public ShopHandlerBase<OfflineBoostProduct> {
 public:
  using ShopHandlerBase::ShopHandlerBase;
  void HandleProduct(ProductBase* product, bool justBought) override;
};

class SkinsShopHandler : public ShopHandlerBase<SkinProduct> {
 public:
  using ShopHandlerBase::ShopHandlerBase;
  void HandleProduct(ProductBase* product, bool justBought) override;
  void Start() override;

  void TryDeactivateUnlockButtons();
  int GetBoughtSkinsCount() const;

  template <class V>
  void Visit(V& v) {
    ShopHandlerBase::Visit(v);
    v.Field("_player", _player);
    v.Field("_defaultSkinButton", _defaultSkinButton);
    v.Field("unlockButtons", unlockButtons);
  }
  engine::Ref<PlayerController> _player;
  engine::Ref<DefaultSkinShopButton> _defaultSkinButton;
  engine::Ref<engine::GameObject> unlockButtons;
  std::vector<SkinProduct*> _allSkins;

 protected:
  void CreationStep() override;

 private:
  engine::Routine TryDeactivateUnlockButtonsRoutine();
};

class RandomSkinHandler : public ShopHandlerBase<RandomSkinProduct> {
 public:
  using ShopHandlerBase::ShopHandlerBase;
  void HandleProduct(ProductBase* product, bool justBought) override;

  template <class V>
  void Visit(V& v) {
    ShopHandlerBase::Visit(v);
    v.Field("_skinShopScreen", _skinShopScreen);
  }
  engine::Ref<ItemsShopScreen> _skinShopScreen;
};

}  // namespace towline
