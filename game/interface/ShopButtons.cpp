/*
 * Runs the shop's product buttons, the shared equip button and the window that previews a product.
 * A button's Init fills its texts and preview model, and each physics step then refreshes its sale
 * and bought panels. A click starts an animation and a delay, after which the request goes to the
 * product with callbacks that redraw the button. Item buttons also pass bought items to the
 * preview window. The equip button works on lists it shares through pointers, draining the
 * selected one when clicked.
 */
#include "game/interface/ShopButtons.h"

#include <algorithm>
#include <cstdio>

#include "engine/data/Prefab.h"
#include "engine/services/Platform.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/Interval.h"
#include "game/interface/ShopBase.h"
#include "game/interface/TextFormat.h"
#include "game/truck/ObjectSwitch.h"
#include "game/truck/PlayerController.h"

namespace towline {
namespace {

// The standard time-span text: [-][d.]hh:mm:ss[.fffffff].
std::string TimeSpanText(std::int64_t milliseconds) {
  std::string sign = milliseconds < 0 ? "-" : "";
  // Works on the absolute value and puts the sign back in front. For example 90061500 ms is 1 day
  // with 3661500 ms left, which gives "1.01:01:01.5000000".
  std::int64_t ms = milliseconds < 0 ? -milliseconds : milliseconds;
  const std::int64_t days = ms / 86400000;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(ms / 3600000 % 24),
                static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
  std::string text = sign + (days > 0 ? std::to_string(days) + "." : "") + buffer;
  // The fraction has seven digits, so the three millisecond digits are followed by four zeros. A
  // whole second gets no fraction at all.
  if (ms % 1000 != 0) {
    std::snprintf(buffer, sizeof buffer, ".%03d0000", static_cast<int>(ms % 1000));
    text += buffer;
  }
  return text;
}

}  // namespace

void TextPair::Write(bool preferRich, const std::string& text) const {
  if (!preferRich && plain) {
    plain->text = text;
  } else if (rich) {
    rich->text = text;
  }
}

// ---- ShopButtonBase -------------------------------------------------------------

ShopButtonBase::Action ShopButtonBase::Guarded(void (ShopButtonBase::*method)()) {
  // Holds a handle instead of a bare pointer, because the product may call back after the button
  // has gone. A virtual method passed here still runs the derived class's override.
  return [self = engine::Ref<ShopButtonBase>(this), method] {
    if (self.IsAlive()) (self.Get()->*method)();
  };
}

void ShopButtonBase::Init(ProductBase* product, bool useAlternatePreview) {
  // A product of the wrong kind is refused and the button keeps the one it had. Null is accepted,
  // which leaves the button without a product, and the drawing steps are skipped.
  if (!TakeProduct(product)) return;
  _useAlternatePreview = useAlternatePreview;
  if (product == nullptr) return;
  _name.Write(_useTmpName, product->VisibleName());
  SetPriceText();
  SetActiveIfSet(_rvPanel, product->IsRv());
  InitPreview();
  product->OnSaleEnd.Set(*this, [this] { SetPriceText(); });
}

void ShopButtonBase::UpdateVisual() {
  // Init is virtual, so a refresh repeats the derived button's whole setup, including a new
  // preview model.
  if (ProductBase* product = Product()) Init(product, _useAlternatePreview);
}

void ShopButtonBase::UpdateVisual(bool useAlternatePreview) {
  if (ProductBase* product = Product()) Init(product, useAlternatePreview);
}

void ShopButtonBase::SetPriceText() {
  ProductBase* product = Product();
  if (product == nullptr) return;
  Ctx().log().Info("Update price");
  const std::string price = std::to_string(RoundToInt(product->FinalPrice()));
  // The first format for the product's currency wins. If none matches, the price text stays as it
  // was.
  for (const PriceFormat& format : PriceFormats) {
    if (format.priceType != product->PriceType()) continue;
    _price.Write(_useTmpPrice, FormatText(format.priceTextFormat, price));
    return;
  }
}

void ShopButtonBase::InitPreview() {
  // Init runs again on every refresh, so the old model has to go first or models would pile up at
  // the preview point.
  if (engine::GameObject* old = _current3dPreviewGO.Get()) Ctx().Destroy(*old);
  _current3dPreviewGO.Reset();
  ProductBase* product = Product();
  // The regular prefab decides whether there is a preview at all, even when the alternate one is
  // wanted.
  if (product == nullptr || product->PreviewObjectPrefab() == nullptr) return;
  engine::Prefab* model = _useAlternatePreview ? product->AlternatePreviewObjectPrefab()
                                               : product->PreviewObjectPrefab();
  if (model == nullptr) return;
  _current3dPreviewGO = engine::Instantiate(*model, _3dPreviewPrefabPoint.Get());
}

void ShopButtonBase::Buy() {
  // The flag stays set from the click until its delay has run, so a quick double click makes one
  // request.
  if (_buttonAnimationStarted) return;
  Click(Guarded(&ShopButtonBase::ClickRequest));
}

void ShopButtonBase::Click(Action request) {
  _buttonAnimationStarted = true;
  if (engine::Animation* animation = _buttonAnimation.Get()) animation->Play(_buttonAnimationName);
  clickDelay_ = engine::TweenManager::Of(Ctx()).MakeSequence();
  clickDelay_.AppendInterval(_buttonAnimationDuration)
      .AppendCallback([this, request = std::move(request)] {
        // Cleared before the request runs, so the button already accepts clicks while the product
        // is handling this one.
        _buttonAnimationStarted = false;
        request();
      })
      .SetTarget(*this);
}

void ShopButtonBase::ClickRequest() {
  if (ProductBase* product = Product()) {
    product->Buy(Guarded(&ShopButtonBase::OnBuyHandler), false, 0.0f,
                 Guarded(&ShopButtonBase::OnEquipHandler));
  }
}

void ShopButtonBase::Buy(bool overridePrice, float overridedPrice) {
  // Goes straight to the product, without the click animation, its delay or the pending flag.
  if (ProductBase* product = Product()) {
    product->Buy(Guarded(&ShopButtonBase::OnBuyHandler), overridePrice, overridedPrice,
                 Guarded(&ShopButtonBase::OnEquipHandler));
  }
}

void ShopButtonBase::OnBuyHandler() {
  UpdateVisual();
  Extansions::SafePlay(_particlesOnBuy);
}

void ShopButtonBase::OnEquipHandler() {
  UpdateVisual();
  Extansions::SafePlay(_particlesOnBuy);
}

bool ShopButtonBase::IsBought() {
  ProductBase* product = Product();
  // A button without a product logs an error and answers true, so a caller looking for something
  // to buy passes over it.
  if (product == nullptr) {
    Ctx().log().Error(gameObject().name() + " porduct is not initialized");
    return true;
  }
  return product->IsBought();
}

void ShopButtonBase::FixedUpdate() {
  // The two helpers below use the product without testing it and rely on this check.
  if (Product() == nullptr) return;
  UpdateSaleText();
  CheckToEnableBoughtPanel();
}

void ShopButtonBase::UpdateSaleText() {
  ProductBase* product = Product();
  if (!product->SaleIsActive()) {
    SetActiveIfSet(_salePanel, false);
    return;
  }
  engine::GameObject* panel = _salePanel.Get();
  // The percentage is written only in the step that switches the panel on, while the timer below
  // is rewritten in each step of the sale. Without a panel no percentage is written.
  if (panel != nullptr && !panel->activeSelf()) {
    panel->SetActive(true);
    const float original = product->OriginalPrice();
    // A price of 200 on sale for 150 gives (1 - 0.75) * 100 = 25, shown as "-25%" in the default
    // format. The zero test avoids a division by zero.
    const int percent =
        original == 0.0f ? 0 : RoundToInt((1.0f - product->PriceWithSale() / original) * 100.0f);
    _salePercent.Write(_useTmpSale, FormatText(_salePercentFormat, percent));
  }
  const std::int64_t left = product->GetSaleTimeLeft();
  _saleTimer.Write(
      _useTmpSale,
      _saleTimerFormat.empty()
          ? TimeSpanText(left)
          : Extansions::ToTimeFormat(TruncateToInt(static_cast<double>(left)), _saleTimerFormat));
}

void ShopButtonBase::CheckToEnableBoughtPanel() {
  ProductBase* product = Product();
  const bool bought = product->IsBought();
  SetActiveIfSet(_defaultPricePanel, !product->IsRv() && !bought);
  SetActiveIfSet(_boughtPanel, bought);
}

// ---- ItemShopButton -------------------------------------------------------------

void ItemShopButton::ClickRequest() {
  ItemProduct* item = TargetProduct();
  if (item == nullptr) return;
  // Where buying is not allowed here, the click selects the item, and a successful equip later
  // comes back through OnEquipHandler.
  if (canBuy) {
    ShopButtonBase::ClickRequest();
    return;
  }
  item->Select(Guarded(&ShopButtonBase::OnEquipHandler));
}

void ItemShopButton::OnBuyHandler() {
  ShopButtonBase::OnBuyHandler();
  Preview();
}

void ItemShopButton::OnEquipHandler() {
  ShopButtonBase::OnEquipHandler();
  Preview();
}

void ItemShopButton::Preview() {
  ItemProduct* item = TargetProduct();
  PreviewWindow* window = _previewWindow.Get();
  // An item not yet bought leaves the window showing what it had.
  if (window != nullptr && item != nullptr && item->IsBought()) {
    window->Preview(item, _useAlternatePreview);
  }
}

void ItemShopButton::EnableHighlight(bool enable) {
  if (engine::GameObject* panel = _highlightPanel.Get()) panel->SetActive(enable);
  _highlighted = enable;
}

void ItemShopButton::PlayBlinkingAnim(int iterations, float frequency, Action onComplete) {
  // Drops a blink still in progress, since two sequences toggling the same panel would disturb
  // each other's rhythm.
  blinking_.Kill(false);
  blinking_ = engine::TweenManager::Of(Ctx()).MakeSequence();
  blinking_.AppendInterval(frequency)
      .AppendCallback([this] {
        if (engine::GameObject* panel = _highlightPanel.Get()) panel->SetActive(!_highlighted);
        _highlighted = !_highlighted;
      })
      .SetLoops(std::max(iterations, 1))
      .OnComplete([this, onComplete = std::move(onComplete)] {
        // An odd count would end lit: from off, three toggles give on, off, on. The highlight is
        // therefore switched off before the caller's step runs.
        EnableHighlight(false);
        if (onComplete) onComplete();
      })
      .SetTarget(*this);
}

void ItemShopButton::FixedUpdate() {
  ShopButtonBase::FixedUpdate();
  ItemProduct* item = TargetProduct();
  if (item == nullptr) return;
  const bool equiped = item->IsEquiped();
  SetActiveIfSet(_equippedPanel, equiped);
  // An equipped item shows only the equipped mark, even while it is also selected.
  SetActiveIfSet(_selectionPanel, item->IsSelected && !equiped);
}

// ---- DefaultSkinShopButton ------------------------------------------------------

void DefaultSkinShopButton::Init(ProductBase* product, bool useAlternatePreview) {
  ItemShopButton::Init(product, useAlternatePreview);
  // The base step may have made a model from the product's prefab. This button shows the player's
  // default skin instead, built in UpdateVisual, so that model is removed.
  if (engine::GameObject* model = _current3dPreviewGO.Get()) Ctx().Destroy(*model);
  _current3dPreviewGO.Reset();
}

void DefaultSkinShopButton::UpdateVisual() {
  ItemShopButton::UpdateVisual();
  // The old skin must be destroyed before the assignment below replaces the handles to it. Without
  // a player the button is left with no skin.
  _currentSkin.DestroySkin();
  const PlayerController* player = _player.Get();
  if (player == nullptr) return;
  _currentSkin = player->DefaultSkin();
  _currentSkin.Init(_carBodyParentForPreview.Get(), _carWheelsParentPreview.Get());
  _currentSkin.UpdateSkin();
  if (engine::Transform* full = _fullPreviewParent.Get()) {
    // Done after UpdateSkin so that the parts it has just built under this parent get the layer
    // too.
    engine::SetLayerRecursively(full->gameObject(), std::string_view("Maskable"));
  }
}

void DefaultSkinShopButton::OnEnable() {
  ItemShopButton::OnEnable();
  StartRoutine(PreviewNextFrame());
}

void DefaultSkinShopButton::OnDestroy() { _currentSkin.DestroySkin(); }

engine::Routine DefaultSkinShopButton::PreviewNextFrame() {
  co_await engine::NextFrame();
  ItemProduct* item = TargetProduct();
  // Enabling the button changes the window only if this skin is the equipped one.
  if (item != nullptr && item->IsEquiped()) Preview();
}

void DefaultSkinShopButton::Preview() {
  PreviewWindow* window = _previewWindow.Get();
  engine::Transform* full = _fullPreviewParent.Get();
  // Unlike the item version there is no bought test, and the model is the button's own assembled
  // skin, not a prefab. A null model just empties the window.
  if (window != nullptr)
    window->Preview(TargetProduct(), full != nullptr ? &full->gameObject() : nullptr);
}

// ---- EquipButton ----------------------------------------------------------------

void EquipButton::Init(std::shared_ptr<ItemList> selectedProducts,
                       std::shared_ptr<ItemList> equipedProducts) {
  // The lists are shared, not copied, so changes made by their other holders show up here. A null
  // argument keeps the current list, so neither pointer becomes null.
  if (selectedProducts) _selectedProducts = std::move(selectedProducts);
  if (equipedProducts) _equipedProducts = std::move(equipedProducts);
}

int EquipButton::NotEquipedSelection() const {
  int count = 0;
  // With A and B selected and B already equipped the count is 1, for A.
  for (ItemProduct* item : *_selectedProducts) {
    const auto& equiped = *_equipedProducts;
    if (std::find(equiped.begin(), equiped.end(), item) == equiped.end()) ++count;
  }
  return count;
}

void EquipButton::EquipSelectedProduct_ClickHandler() {
  if (!_isActive) return;
  Extansions::SafePlay(selfAnimation, clickAnimation);
  ShopBase* shop = ShopBase::Instance(Ctx());
  while (!_selectedProducts->empty()) {
    ItemProduct* item = _selectedProducts->front();
    // Items already equipped skip this branch and are only deselected.
    if (!item->IsEquiped() && shop != nullptr) {
      shop->EquipHandler(item);
      item->RunEquipSuccess();
    }
    item->IsSelected = false;
    auto& selected = *_selectedProducts;
    // Equipping may already have taken the item off the list, so it is erased only if still in
    // front. An unconditional erase would drop the next item unhandled.
    if (!selected.empty() && selected.front() == item) selected.erase(selected.begin());
  }
}

void EquipButton::Update() {
  // Animations start only when the state changes. The flag begins as true, so an empty selection
  // plays the inactive animation on the first update.
  const bool any = NotEquipedSelection() > 0;
  if (any && !_isActive) {
    _isActive = true;
    PlayActiveAnimation();
  } else if (!any && _isActive) {
    _isActive = false;
    PlayInactiveAnimation();
  }
}

void EquipButton::PlayAnimation(const std::string& name) {
  StartRoutine(PlayAfterCurrentClip(selfAnimation, name));
}

engine::Routine PlayAfterCurrentClip(engine::Ref<engine::Animation> animation, std::string name) {
  // The wait's condition refers to the frame's own handle: GCC 12 destroys a
  // co_await operand's temporaries twice, and a copied handle in one would
  // give up its hold on the animation twice.
  co_await engine::WaitWhile([&animation] {
    const engine::Animation* a = animation.Get();
    return a != nullptr && a->isPlaying();
  });
  if (name.empty()) co_return;
  // Fetched again because the component may have been destroyed during the wait.
  if (engine::Animation* a = animation.Get()) a->Play(name);
}

// ---- PreviewWindow --------------------------------------------------------------

void PreviewWindow::DestroyPreviousPreview() {
  if (engine::GameObject* model = _priviewGO.Get()) Ctx().Destroy(*model);
  _priviewGO.Reset();
}

void PreviewWindow::Preview(ProductBase* product, bool useAlternatePreview) {
  DestroyPreviousPreview();
  // Set before the prefab tests, so the equip buttons and the click follow the product even when
  // it has no model to show.
  _currentPreviewing = product;
  if (product == nullptr || product->PreviewObjectPrefab() == nullptr) return;
  engine::Prefab* model = useAlternatePreview ? product->AlternatePreviewObjectPrefab()
                                              : product->PreviewObjectPrefab();
  if (model == nullptr) return;
  _priviewGO = engine::Instantiate(*model, _pointForPreviewPrefab.Get());
}

void PreviewWindow::Preview(ProductBase* product, engine::GameObject* model) {
  DestroyPreviousPreview();
  _currentPreviewing = product;
  if (model != nullptr) _priviewGO = engine::Instantiate(*model, _pointForPreviewPrefab.Get());
}

void PreviewWindow::ClickHandler() {
  // Only a bought product gets through, and it is asked at its own price with no callbacks.
  if (_currentPreviewing != nullptr && _currentPreviewing->IsBought()) {
    _currentPreviewing->Buy(nullptr, false, 0.0f, nullptr);
  }
}

void PreviewWindow::FixedUpdate() {
  engine::GameObject* inactive = _inactiveEquipButton.Get();
  engine::GameObject* active = _activeEquipButton.Get();
  // The two objects are switched as a pair, so nothing happens unless both are set. The early
  // returns below skip the switching once the right one is showing.
  if (inactive == nullptr || active == nullptr) return;
  if (_currentPreviewing == nullptr) {
    if (inactive->activeSelf()) return;
    inactive->SetActive(true);
    active->SetActive(false);
    return;
  }
  if (active->activeSelf()) return;
  active->SetActive(true);
  inactive->SetActive(false);
}

}  // namespace towline
