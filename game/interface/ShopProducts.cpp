/*
 * Turns buy, select and equip requests into calls on the shop, and keeps a product's lasting state
 * in the key-value store. A purchase goes from Buy to ShopBase::BuyHandler with a success step,
 * which writes the bought flag and then tells the caller. Products that can be owned first check
 * IsBought and go to the equip or select step instead when it is true; consumables and random
 * items skip that check. Sales and trials are stored end dates compared with the clock on request,
 * so nothing here needs a timer.
 */
#include "game/interface/ShopProducts.h"

#include <chrono>

#include "engine/data/KeyValueStore.h"
#include "engine/services/Localization.h"
#include "game/interface/ShopBase.h"

namespace towline {
namespace {

// These suffixes are part of the saved data: with another spelling, state already stored under the
// old keys would no longer be found.
constexpr std::string_view kEquipedSuffix = "_equiped";
constexpr std::string_view kTrialEndSuffix = "_trial_end_date";
constexpr std::string_view kSaleActiveSuffix = "_sale_active";
constexpr std::string_view kSaleEndSuffix = "_sale_end_date";

ShopBase* Shop(engine::Context& context) {
  ShopBase* shop = ShopBase::Instance(context);
  if (shop == nullptr) context.log().Error("ShopBase: no shop to take the request");
  return shop;
}

}  // namespace

const char* BoolWord(bool value) { return value ? "True" : "False"; }

// ---- ProductBase ----------------------------------------------------------------

engine::KeyValueStore& ProductBase::Store() const { return Ctx().Get<engine::KeyValueStore>(); }
engine::Clock& ProductBase::Clock() const { return Ctx().Get<engine::Clock>(); }

std::string ProductBase::Key(std::string_view suffix) const {
  std::string key = std::to_string(_uniqueId);
  key += suffix;
  return key;
}

std::string ProductBase::VisibleName() const {
  if (!_useKeyForName) return _visibleName;
  return Ctx().Get<engine::Localization>().Get(_visibleNameKey);
}

bool ProductBase::IsBought() { return Store().GetInt(Key(), 0) == 1; }

void ProductBase::StoreBought(int bought) {
  Store().SetInt(Key(), bought);
  Store().Flush();
}

void ProductBase::Buy(Action onBuySuccess, bool /*overridePrice*/, float /*overridedPrice*/,
                      Action onEquipSuccess) {
  ShopBase* shop = Shop(Ctx());
  if (shop == nullptr) return;
  if (IsBought()) {
    shop->EquipHandler(this);
    if (onEquipSuccess) onEquipSuccess();
    return;
  }
  shop->BuyHandler(
      this,
      [this, onBuySuccess = std::move(onBuySuccess)] {
        // The flag is stored before the callback and OnBuy, so a listener that asks IsBought
        // already gets true.
        StoreBought(1);
        if (onBuySuccess) onBuySuccess();
        InvokeOnBuy();
      },
      false, 0.0f);
}

float ProductBase::FinalPrice() { return SaleIsActive() ? PriceWithSale() : OriginalPrice(); }

// Refreshes _saleIsActive and _saleEndDate from the store for GetSaleTimeLeft to read. An active
// flag without a stored date leaves no time, so the sale counts as ended.
bool ProductBase::SaleIsActive() {
  _saleIsActive = Store().GetInt(Key(kSaleActiveSuffix), 0) == 1;
  if (!_saleIsActive) return false;
  _saleEndDate = Clock().Parse(Store().GetString(Key(kSaleEndSuffix), Clock().NowText()));
  if (engine::MillisecondsBetween(Clock().Now(), _saleEndDate) > 0) return true;
  // Both flags are cleared before OnSaleEnd is invoked, so a callback that asks for the price
  // again gets the original one and does not end the sale a second time.
  DisableSale();
  _saleIsActive = false;
  OnSaleEnd.Invoke();
  return false;
}

// Works from the values of the last SaleIsActive call, not from the store; if the end has passed
// since then, the result is negative.
std::int64_t ProductBase::GetSaleTimeLeft() const {
  if (!_saleIsActive) return 0;
  return engine::MillisecondsBetween(Clock().Now(), _saleEndDate);
}

void ProductBase::EnableSale() {
  const auto span = std::chrono::duration_cast<engine::TimePoint::duration>(
      std::chrono::duration<double, std::milli>(_saleDuration));
  Store().SetInt(Key(kSaleActiveSuffix), 1);
  Store().SetString(Key(kSaleEndSuffix), engine::FormatUtc(Clock().Now() + span));
  Store().Flush();
}

void ProductBase::DisableSale() {
  Store().SetInt(Key(kSaleActiveSuffix), 0);
  Store().Flush();
}

engine::Prefab* ProductBase::PreviewObjectPrefab() {
  return IsBought() ? _previewObjectPrefab.Get() : _previewLockedObjectPrefab.Get();
}

engine::Prefab* ProductBase::AlternatePreviewObjectPrefab() const {
  return _alternatePreviewObjectPrefab ? _alternatePreviewObjectPrefab.Get()
                                       : _previewObjectPrefab.Get();
}

// An unbought product without a locked model gives null here, even when an alternate model exists.
engine::Prefab* ProductBase::PreviewModel(bool alternate) {
  engine::Prefab* model = PreviewObjectPrefab();
  if (model == nullptr || !alternate) return model;
  return AlternatePreviewObjectPrefab();
}

// ---- ItemProduct ----------------------------------------------------------------

std::int64_t ItemProduct::TrialTimeleft() const {
  const engine::TimePoint end =
      Clock().Parse(Store().GetString(Key(kTrialEndSuffix), Clock().NowText()));
  return engine::MillisecondsBetween(Clock().Now(), end);
}

// For a trial product the bought flag is not read; the end date alone decides, so ownership lapses
// by itself. With _trialDuration 60000 the item counts as bought for one minute after the
// purchase.
bool ItemProduct::IsBought() {
  if (_trialIsAvaible) return TrialTimeleft() > 0;
  return ProductBase::IsBought();
}

bool ItemProduct::IsEquiped() {
  const bool equiped = Store().GetInt(Key(kEquipedSuffix), 0) == 1;
  Ctx().log().Info(VisibleName() + ": " + BoolWord(equiped));
  return equiped;
}

void ItemProduct::OwnedSuccess(const Action& onBuySuccess) {
  if (_trialIsAvaible) {
    const engine::TimePoint end = engine::AddMilliseconds(Clock().Now(), _trialDuration);
    Store().SetString(Key(kTrialEndSuffix), engine::FormatUtc(end));
    Store().Flush();
  }
  StoreBought(1);
  if (onBuySuccess) onBuySuccess();
  InvokeOnBuy();
}

void ItemProduct::Buy(Action onBuySuccess, bool overridePrice, float overridedPrice,
                      Action onEquipSuccess) {
  // Kept before the bought check because an owned item needs it too: RunEquipSuccess runs it
  // later. It replaces the callback of an earlier request.
  _onEquipSuccess = std::move(onEquipSuccess);
  ShopBase* shop = Shop(Ctx());
  if (shop == nullptr) return;
  if (IsBought()) {
    shop->SelectHandler(this);
    return;
  }
  shop->BuyHandler(
      this, [this, onBuySuccess = std::move(onBuySuccess)] { OwnedSuccess(onBuySuccess); },
      overridePrice, overridedPrice);
}

void ItemProduct::Select(Action onEquipSuccess) {
  if (!IsBought()) return;
  _onEquipSuccess = std::move(onEquipSuccess);
  if (ShopBase* shop = Shop(Ctx())) shop->SelectHandler(this);
}

void ItemProduct::Equip() {
  if (ShopBase* shop = Shop(Ctx())) shop->EquipHandler(this);
  RunEquipSuccess();
}

void ItemProduct::RunEquipSuccess() const {
  if (!_onEquipSuccess) return;
  // The callback may itself call Buy or Select and so replace _onEquipSuccess; running a copy
  // keeps the function alive until it returns.
  const Action copy = _onEquipSuccess;
  copy();
}

void ItemProduct::Equip(bool equip) {
  Store().SetInt(Key(kEquipedSuffix), equip ? 1 : 0);
  ShopBase::FlushStore(Ctx());
}

// ---- ConsumableProduct and RandomItemProduct -------------------------------------

namespace {

// The repeatable purchase: every request is one, and the bought flag stays 0.
void BuyAgain(ProductBase& product, ProductBase::Action onBuySuccess,
              const std::function<void()>& storeNotBought) {
  // The store step comes in as a function because StoreBought is protected and out of reach here.
  // Unlike the other success steps, this one does not raise OnBuy.
  ShopBase* shop = Shop(product.Ctx());
  if (shop == nullptr) return;
  shop->BuyHandler(
      &product,
      [storeNotBought, onBuySuccess = std::move(onBuySuccess)] {
        storeNotBought();
        if (onBuySuccess) onBuySuccess();
      },
      false, 0.0f);
}

}  // namespace

void ConsumableProduct::Buy(Action onBuySuccess, bool, float, Action) {
  BuyAgain(*this, std::move(onBuySuccess), [this] { StoreBought(0); });
}

void RandomItemProduct::Buy(Action onBuySuccess, bool, float, Action) {
  BuyAgain(*this, std::move(onBuySuccess), [this] { StoreBought(0); });
}

// ---- SkinProduct ----------------------------------------------------------------

bool SkinProduct::IsBought() { return _isDefault || ItemProduct::IsBought(); }

// The default skin counts as equipped while no flag is stored; once Equip(false) has written 0, it
// reads as not equipped like any other skin.
bool SkinProduct::IsEquiped() {
  return Store().GetInt(Key(kEquipedSuffix), _isDefault ? 1 : 0) == 1;
}

}  // namespace towline
