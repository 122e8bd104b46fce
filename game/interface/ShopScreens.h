// The shop's screens: a panel that makes one button per product from a
// template (`Init` replaces the buttons it made before), the items screen
// with its preview window and the random unlock's walk over its buttons
// (ShopRandomUnlock.cpp), the skins screen with the default-skin button, the
// consumables screen with the coin flight's ends, and the plain shop screen.
//
// `TypedShopScreen<T>` is the screen of buttons of class T; the plain
// `ShopScreen` is a screen with nothing of its own (C++ keeps one name for a
// template and a class apart).
//
// Choices and mends (the walk):
//  - A walk, or the blinking of its chosen button, ignores a second random
//    purchase: the unlock button refuses it before it is paid.
//  - The scroll target is clamped to 0..1 (0 without a content width).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/data/Prefab.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScrollRect.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/PanelBase.h"
#include "game/interface/ShopButtons.h"
#include "game/interface/ShopRandomUnlock.h"

namespace towline {

template <class T>
class TypedShopScreen : public PanelBase, public IShopScreen {
 public:
  using PanelBase::PanelBase;

  void Init(const std::vector<ProductBase*>& products) override {
    for (const auto& button : Buttons) {
      if (T* b = button.Get()) Ctx().Destroy(b->gameObject());
    }
    Buttons.clear();
    T* original = ButtonPrefab.Get();
    if (original == nullptr) {
      if (!products.empty()) Ctx().log().Error(gameObject().name() + ": no button template");
      return;
    }
    for (ProductBase* product : products) {
      T* copy = engine::Instantiate(*original, ButtonsParent.Get());
      if (copy == nullptr) continue;
      copy->Init(product, _useAlternatePreview);
      copy->OnBuy.Add(*this, [this](float value) { OnBuy.Invoke(value); });
      Buttons.push_back(copy);
    }
  }

  template <class V>
  void Visit(V& v) {
    PanelBase::Visit(v);
    v.Field("ButtonPrefab", ButtonPrefab);
    v.Field("ButtonsParent", ButtonsParent);
    v.Field("_useAlternatePreview", _useAlternatePreview);
  }

  std::vector<engine::Ref<T>> Buttons;
  engine::Ref<T> ButtonPrefab;
  engine::Ref<engine::Transform> ButtonsParent;
  engine::Event<float> OnBuy;
  bool _useAlternatePreview = false;
};

class ItemsShopScreen : public TypedShopScreen<ItemShopButton> {
 public:
  using TypedShopScreen::TypedShopScreen;
  using Action = std::function<void()>;

  void Init(const std::vector<ProductBase*>& products) override;
  void Show() override;
  void FixedUpdate() override;

  // The random unlock (ShopRandomUnlock.cpp).
  void BuyRandom(bool overridePrice, float overridedPrice);
  std::vector<ItemShopButton*> GetButtonWithNotBoughtItems() const;
  void StartRandomButtonAnimation(std::function<void(ItemShopButton*)> onEndAnim,
                                  int iterationsBeforeEnd, Action onFailAnim);
  // A walk or the blinking of its chosen button runs.
  bool RandomBuyRunning() const;

  template <class V>
  void Visit(V& v) {
    TypedShopScreen::Visit(v);
    v.Field("_previewWindow", _previewWindow);
    v.Field("RandomFailMessagePanel", RandomFailMessagePanel);
    v.Field("_scroll", _scroll);
    v.Field("_randomItemButton", _randomItemButton);
    v.Field("RandomBuyAnimationSpeed", RandomBuyAnimationSpeed);
    v.Field("RandomBuyAnimationCycles", RandomBuyAnimationCycles);
    v.Field("RandomSelectedButtonBlinkingIterations", RandomSelectedButtonBlinkingIterations);
    v.Field("RandomSelectedButtonBlinkingFrequency", RandomSelectedButtonBlinkingFrequency);
    v.Field("_setPreviewOnStart", _setPreviewOnStart);
  }

  engine::Ref<PreviewWindow> _previewWindow;
  engine::Sequence _randomItemAnimSequence;
  engine::Ref<PanelBase> RandomFailMessagePanel;
  engine::Ref<engine::ScrollRect> _scroll;
  engine::Ref<UnlockRandomButton> _randomItemButton;
  float RandomBuyAnimationSpeed = 1.0f;
  int RandomBuyAnimationCycles = 3;
  int RandomSelectedButtonBlinkingIterations = 10;
  float RandomSelectedButtonBlinkingFrequency = 0.1f;
  bool _setPreviewOnStart = false;

 private:
  void OnFailRandomBuy();
  void CheckToDisableRandomButtonOnStart();
  void CheckToDisableUniqueButtons();
  void ScrollTo(const ItemShopButton& button);
  void BlinkAndBuy(ItemShopButton* chosen, int steps, bool overridePrice, float overridedPrice);

  engine::Ref<ItemShopButton> blinking_;
};

class SkinsShopScreen : public ItemsShopScreen {
 public:
  using ItemsShopScreen::ItemsShopScreen;
  void Show() override;

  template <class V>
  void Visit(V& v) {
    ItemsShopScreen::Visit(v);
    v.Field("_defaultSkinButton", _defaultSkinButton);
  }
  engine::Ref<DefaultSkinShopButton> _defaultSkinButton;
};

class ConsumableShopScreen : public TypedShopScreen<ConsumableShopButton> {
 public:
  using TypedShopScreen::TypedShopScreen;
  void Init(const std::vector<ProductBase*>& products) override;

  template <class V>
  void Visit(V& v) {
    TypedShopScreen::Visit(v);
    v.Field("_flyAnimationEndPoint", _flyAnimationEndPoint);
    v.Field("_flyAnimationSpawnParent", _flyAnimationSpawnParent);
  }
  engine::Ref<engine::Transform> _flyAnimationEndPoint;
  engine::Ref<engine::Transform> _flyAnimationSpawnParent;
};

class ShopScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;
};

}  // namespace towline
