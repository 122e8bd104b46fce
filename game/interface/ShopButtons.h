// The shop's buttons, the preview window and the equip button.
//
// A button shows one product: its name, its price in its currency's format,
// a sale badge with the percentage and the time left, a rewarded badge, a
// bought (and for items equipped or selected) mark and a preview model. A
// click waits for the click animation (0.5 s by default; clicks in between
// are ignored) and then asks the product to be bought; an item button that
// may not buy selects a bought item instead. Badges and panels follow the
// product each physics step.
//
// Every text a button writes is a pair of optional texts, a plain and a rich
// one, with a flag preferring the rich one: the plain text when the flag is
// off and it is set, else the rich one when set, else nothing.
//
// Choices and mends:
//  - The callbacks a button hands to its product (the click's, the sale end's
//    refresh, the equip success) do nothing once the button is destroyed.
//  - A 0 regular price shows a sale percentage of 0; a missing preview model
//    makes nothing.
//  - The equip button equips only the selected items not yet equipped and
//    deselects the rest: one click switched off an equipped boost selected
//    beside a skin.
//  - A clip wait without its animation component counts as stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/interface/ShopProducts.h"
#include "game/truck/PlayerController.h"
#include "game/truck/PlayerSkin.h"

namespace towline {

class PreviewWindow;

class IShopScreen {
 public:
  virtual ~IShopScreen() = default;
  virtual void Init(const std::vector<ProductBase*>& products) = 0;
};

class IShopButton {
 public:
  virtual ~IShopButton() = default;
  virtual void Init(ProductBase* product, bool useAlternatePreview) = 0;
  virtual void Buy() = 0;
  virtual engine::GameObject& ButtonObject() = 0;
  virtual void SubscribeOnBuy(const engine::Object& owner, std::function<void(float)> handler) = 0;
};

struct PriceFormat {
  MoneyType priceType = MoneyType::dollars;
  std::string priceTextFormat = "{0}";

  template <class V>
  void Visit(V& v) {
    v.Field("priceType", priceType);
    v.Field("priceTextFormat", priceTextFormat);
  }
};

// A plain and a rich text for one role.
struct TextPair {
  engine::Ref<engine::Text> plain;
  engine::Ref<engine::Text> rich;
  void Write(bool preferRich, const std::string& text) const;
};

// What every shop button shares; ShopButton<T> names the product class.
class ShopButtonBase : public engine::Behaviour, public IShopButton {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;

  virtual ProductBase* Product() const = 0;

  void Init(ProductBase* product, bool useAlternatePreview) override;
  virtual void UpdateVisual();
  void UpdateVisual(bool useAlternatePreview);
  void Buy() override;
  void Buy(bool overridePrice, float overridedPrice);
  virtual void OnBuyHandler();
  virtual void OnEquipHandler();
  bool IsBought();
  engine::GameObject& ButtonObject() override { return gameObject(); }
  void SubscribeOnBuy(const engine::Object& owner, std::function<void(float)> handler) override {
    OnBuy.Add(owner, std::move(handler));
  }
  engine::RectTransform* Rect() const { return _rect.Get(); }
  bool ClickPending() const { return _buttonAnimationStarted; }
  engine::GameObject* PreviewModel() const { return _current3dPreviewGO.Get(); }

  void OnEnable() override { UpdateVisual(); }
  void FixedUpdate() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_3dPreviewPrefabPoint", _3dPreviewPrefabPoint);
    v.Field("_txtName", _name.plain);
    v.Field("_tmpName", _name.rich);
    v.Field("_useTmpName", _useTmpName);
    v.Field("_txtPrice", _price.plain);
    v.Field("_tmpPrice", _price.rich);
    v.Field("_useTmpPrice", _useTmpPrice);
    v.Field("_txtSaleTimer", _saleTimer.plain);
    v.Field("_tmpSaleTimer", _saleTimer.rich);
    v.Field("_txtSalePercent", _salePercent.plain);
    v.Field("_tmpSalePercent", _salePercent.rich);
    v.Field("_useTmpSale", _useTmpSale);
    v.Field("_saleTimerFormat", _saleTimerFormat);
    v.Field("_salePercentFormat", _salePercentFormat);
    v.Field("_salePanel", _salePanel);
    v.Field("_rvPanel", _rvPanel);
    v.Field("_defaultPricePanel", _defaultPricePanel);
    v.Field("_boughtPanel", _boughtPanel);
    v.Field("PriceFormats", PriceFormats);
    v.Field("_rect", _rect);
    v.Field("_particlesOnBuy", _particlesOnBuy);
    v.Field("_buttonAnimation", _buttonAnimation);
    v.Field("_buttonAnimationDuration", _buttonAnimationDuration);
    v.Field("_buttonAnimationName", _buttonAnimationName);
  }

  engine::Ref<engine::Transform> _3dPreviewPrefabPoint;
  engine::Ref<engine::GameObject> _current3dPreviewGO;
  TextPair _name;
  bool _useTmpName = false;
  TextPair _price;
  bool _useTmpPrice = false;
  TextPair _saleTimer;
  TextPair _salePercent;
  bool _useTmpSale = false;
  std::string _saleTimerFormat;
  std::string _salePercentFormat = "-{0}%";
  engine::Ref<engine::GameObject> _salePanel;
  engine::Ref<engine::GameObject> _rvPanel;
  engine::Ref<engine::GameObject> _defaultPricePanel;
  engine::Ref<engine::GameObject> _boughtPanel;
  engine::Event<float> OnBuy;
  std::vector<PriceFormat> PriceFormats;
  engine::Ref<engine::RectTransform> _rect;
  engine::Ref<engine::ParticleSystem> _particlesOnBuy;
  bool _useAlternatePreview = false;
  engine::Ref<engine::Animation> _buttonAnimation;
  float _buttonAnimationDuration = 0.5f;
  std::string _buttonAnimationName;
  bool _buttonAnimationStarted = false;

 protected:
  virtual bool TakeProduct(ProductBase* product) = 0;
  // The click animation, then `request` after the click's delay.
  void Click(Action request);
  // The click's request once the delay has run.
  virtual void ClickRequest();
  // `method` on this button while it lives.
  Action Guarded(void (ShopButtonBase::*method)());
  void SetPriceText();
  void InitPreview();
  void UpdateSaleText();
  void CheckToEnableBoughtPanel();

 private:
  engine::Sequence clickDelay_;
};

template <class T>
class ShopButton : public ShopButtonBase {
 public:
  using ShopButtonBase::ShopButtonBase;

  T* TargetProduct() const { return _targetProduct.Get(); }
  ProductBase* Product() const override { return _targetProduct.Get(); }

  template <class V>
  void Visit(V& v) {
    ShopButtonBase::Visit(v);
    v.Field("_targetProduct", _targetProduct);
  }
  engine::AssetRef<T> _targetProduct;

 protected:
  bool TakeProduct(ProductBase* product) override {
    T* typed = dynamic_cast<T*>(product);
    if (product != nullptr && typed == nullptr) {
      Ctx().log().Error(gameObject().name() + ": a product of another kind");
      return false;
    }
    _targetProduct = engine::AssetRef<T>(typed != nullptr ? typed->path() : std::string(), typed);
    return true;
  }
};

class ItemShopButton : public ShopButton<ItemProduct> {
 public:
  using ShopButton::ShopButton;

  void OnBuyHandler() override;
  void OnEquipHandler() override;
  virtual void Preview();
  void SetPreviewWindow(PreviewWindow* window) { _previewWindow = window; }
  void EnableHighlight(bool enable);
  bool Highlighted() const { return _highlighted; }
  // Toggles the highlight `iterations` times, `frequency` seconds apart,
  // then switches it off and runs `onComplete`.
  void PlayBlinkingAnim(int iterations, float frequency, Action onComplete);
  bool IsBlinking() const { return blinking_.IsActive(); }
  void FixedUpdate() override;

  template <class V>
  void Visit(V& v) {
    ShopButton::Visit(v);
    v.Field("_previewWindow", _previewWindow);
    v.Field("_highlightPanel", _highlightPanel);
    v.Field("_selectionPanel", _selectionPanel);
    v.Field("_equippedPanel", _equippedPanel);
    v.Field("canBuy", canBuy);
  }

  engine::Ref<PreviewWindow> _previewWindow;
  engine::Ref<engine::GameObject> _highlightPanel;
  bool _highlighted = false;
  engine::Ref<engine::GameObject> _selectionPanel;
  engine::Ref<engine::GameObject> _equippedPanel;
  bool canBuy = false;

 protected:
  void ClickRequest() override;

 private:
  engine::Sequence blinking_;
};

class DefaultSkinShopButton : public ItemShopButton {
 public:
  using ItemShopButton::ItemShopButton;

  void Init(PlayerController* player) { _player = player; }
  void Init(ProductBase* product, bool useAlternatePreview) override;
  using ShopButtonBase::UpdateVisual;
  void UpdateVisual() override;
  void Preview() override;
  void OnEnable() override;
  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    ItemShopButton::Visit(v);
    v.Field("_carBodyParentForPreview", _carBodyParentForPreview);
    v.Field("_carWheelsParentPreview", _carWheelsParentPreview);
    v.Field("_fullPreviewParent", _fullPreviewParent);
    v.Field("_player", _player);
  }

  engine::Ref<engine::Transform> _carBodyParentForPreview;
  engine::Ref<engine::Transform> _carWheelsParentPreview;
  engine::Ref<engine::Transform> _fullPreviewParent;
  PlayerSkin _currentSkin;
  engine::Ref<PlayerController> _player;

 private:
  engine::Routine PreviewNextFrame();
};

class ConsumableShopButton : public ShopButton<ConsumableProduct> {
 public:
  using ShopButton::ShopButton;

  void SetMoneyFlyAnimSettings(engine::Transform* endPoint, engine::Transform* spawnParent) {
    _flyAnimEndPoint = endPoint;
    _flyAnimSpawnParent = spawnParent;
  }

  engine::Ref<engine::Transform> _flyAnimEndPoint;
  engine::Ref<engine::Transform> _flyAnimSpawnParent;
};

class EquipButton : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Init(std::shared_ptr<ItemList> selectedProducts, std::shared_ptr<ItemList> equipedProducts);
  void EquipSelectedProduct_ClickHandler();
  bool IsActive() const { return _isActive; }
  void PlayClickAnimation() { PlayAnimation(clickAnimation); }
  void PlayActiveAnimation() { PlayAnimation(activeAnimation); }
  void PlayInactiveAnimation() { PlayAnimation(inactiveAnimation); }
  void PlayAnimation(const std::string& name);

  void Update() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("selfAnimation", selfAnimation);
    v.Field("clickAnimation", clickAnimation);
    v.Field("activeAnimation", activeAnimation);
    v.Field("inactiveAnimation", inactiveAnimation);
  }

  engine::Ref<engine::Animation> selfAnimation;
  std::string clickAnimation;
  std::string activeAnimation;
  std::string inactiveAnimation;
  std::shared_ptr<ItemList> _equipedProducts = std::make_shared<ItemList>();
  std::shared_ptr<ItemList> _selectedProducts = std::make_shared<ItemList>();
  bool _isActive = true;

 private:
  int NotEquipedSelection() const;
};

class PreviewWindow : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Preview(ProductBase* product, bool useAlternatePreview);
  void Preview(ProductBase* product, engine::GameObject* model);
  void DestroyPreviousPreview();
  void ClickHandler();
  ProductBase* Previewing() const { return _currentPreviewing; }
  engine::GameObject* Model() const { return _priviewGO.Get(); }

  void FixedUpdate() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_pointForPreviewPrefab", _pointForPreviewPrefab);
    v.Field("_inactiveEquipButton", _inactiveEquipButton);
    v.Field("_activeEquipButton", _activeEquipButton);
  }

  ProductBase* _currentPreviewing = nullptr;
  engine::Ref<engine::Transform> _pointForPreviewPrefab;
  engine::Ref<engine::GameObject> _priviewGO;
  engine::Ref<engine::GameObject> _inactiveEquipButton;
  engine::Ref<engine::GameObject> _activeEquipButton;
};

class DefaultSkinPreviewPrefab : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  engine::Renderer* SkinRenderer() const { return _skinRenderer.Get(); }
  void SetColor(int /*number*/) {}

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_skinRenderer", _skinRenderer);
  }
  engine::Ref<engine::Renderer> _skinRenderer;
};

// Clip `name` on `animation` once its playing clip has stopped (at once
// without the component); nothing for an empty name.
engine::Routine PlayAfterCurrentClip(engine::Ref<engine::Animation> animation, std::string name);

}  // namespace towline
