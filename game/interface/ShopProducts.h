// What the shop sells: data assets with a price, a currency, preview models
// and a visible name, whose bought, equipped, trial and sale state lives in
// the key-value store under keys built from the product's id ("{id}",
// "{id}_equiped", "{id}_trial_end_date", "{id}_sale_active",
// "{id}_sale_end_date"). A product changes nothing by itself: its `Buy`
// hands it to the shop (ShopBase), which takes the price and passes it to
// the handler that grants it; the shop runs the success step only when the
// purchase went through.
//
// Points in time are the engine clock's UTC text; a missing or unreadable
// date reads as now. A trial's duration is rounded half to even to whole
// milliseconds; a sale's keeps its fraction until it is written.
//
// Choices and mends:
//  - `Equip(bool)` flushes the store, except inside a purchase, where the
//    flush waits for the purchase's own (ShopBase::FlushStore): the debit,
//    the equipped flags, "skin_id" and the bought flag land together.
//  - The callbacks a product keeps (`OnSaleEnd`, `_onEquipSuccess`) may name
//    an owner; once it is destroyed they do nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Clock.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Prefab.h"
#include "engine/data/Reflection.h"

namespace towline {

enum class MoneyType { dollars = 0, diamonds = 1 };

class ProductBase : public engine::DataAsset {
 public:
  using DataAsset::DataAsset;
  using Action = std::function<void()>;

  virtual float OriginalPrice() const { return _price; }
  virtual float PriceWithSale() const { return _priceWithSale; }
  virtual std::string VisibleName() const;
  virtual bool IsBought();
  // Hands the product to the shop; see the success steps in the source.
  virtual void Buy(Action onBuySuccess, bool overridePrice, float overridedPrice,
                   Action onEquipSuccess);

  float FinalPrice();
  // A check with effects: an ended sale is switched off here.
  bool SaleIsActive();
  std::int64_t GetSaleTimeLeft() const;  // milliseconds
  void EnableSale();
  void DisableSale();

  bool IsRv() const { return _isRv; }
  MoneyType PriceType() const { return _priceType; }
  engine::Prefab* PreviewObjectPrefab();
  engine::Prefab* AlternatePreviewObjectPrefab() const;
  // The model a button or the preview window copies: none while
  // `PreviewObjectPrefab` is missing, else the alternate one when asked.
  engine::Prefab* PreviewModel(bool alternate);
  const std::string& NonLocalizedVisibleName() const { return _visibleName; }
  int UniqueId() const { return _uniqueId; }
  // "{id}" followed by `suffix`.
  std::string Key(std::string_view suffix = {}) const;

  void InvokeOnBuy() { OnBuy.Invoke(); }

  template <class V>
  void Visit(V& v) {
    DataAsset::Visit(v);
    v.Field("_uniqueId", _uniqueId);
    v.Field("_price", _price);
    v.Field("_priceWithSale", _priceWithSale);
    v.Field("_priceType", _priceType);
    v.Field("_isRv", _isRv);
    v.Field("_saleDuration", _saleDuration);
    v.Field("_previewLockedObjectPrefab", _previewLockedObjectPrefab);
    v.Field("_previewObjectPrefab", _previewObjectPrefab);
    v.Field("_alternatePreviewObjectPrefab", _alternatePreviewObjectPrefab);
    v.Field("_useKeyForName", _useKeyForName);
    v.Field("_visibleNameKey", _visibleNameKey);
    v.Field("_visibleName", _visibleName);
  }

  int _uniqueId = 0;
  float _price = 0.0f;
  float _priceWithSale = 0.0f;
  MoneyType _priceType = MoneyType::dollars;
  bool _isRv = false;
  bool _saleIsActive = false;
  engine::TimePoint _saleEndDate{};
  engine::Callback<> OnSaleEnd;
  engine::Event<> OnBuy;
  float _saleDuration = 0.0f;
  engine::AssetRef<engine::Prefab> _previewLockedObjectPrefab;
  engine::AssetRef<engine::Prefab> _previewObjectPrefab;
  engine::AssetRef<engine::Prefab> _alternatePreviewObjectPrefab;
  bool _useKeyForName = true;
  std::string _visibleNameKey;
  std::string _visibleName;

 protected:
  engine::KeyValueStore& Store() const;
  engine::Clock& Clock() const;
  // Stores the bought flag as `bought` and flushes.
  void StoreBought(int bought);
};

class ItemProduct : public ProductBase {
 public:
  using ProductBase::ProductBase;

  bool IsBought() override;
  void Buy(Action onBuySuccess, bool overridePrice, float overridedPrice,
           Action onEquipSuccess) override;
  virtual bool IsEquiped();

  // Keeps `onEquipSuccess` and hands a bought item to the shop's select step.
  void Select(Action onEquipSuccess);
  // The shop's equip step, then the kept callback.
  void Equip();
  // Stores the equipped flag (flushed, or with the running purchase).
  void Equip(bool equip);
  void Select(bool select) { IsSelected = select; }
  bool Selected() const { return IsSelected; }
  // Runs the kept callback, when one is kept.
  void RunEquipSuccess() const;

  bool TrialIsAvaible() const { return _trialIsAvaible; }
  std::int64_t TrialTimeleft() const;  // milliseconds
  bool HideIfNotBought() const { return _hideIfNotBought; }

  template <class V>
  void Visit(V& v) {
    ProductBase::Visit(v);
    v.Field("_trialIsAvaible", _trialIsAvaible);
    v.Field("_trialDuration", _trialDuration);
    v.Field("_hideIfNotBought", _hideIfNotBought);
  }

  bool _trialIsAvaible = false;
  float _trialDuration = 0.0f;
  bool _hideIfNotBought = false;
  bool IsSelected = false;
  Action _onEquipSuccess;

 protected:
  // The owned purchase's success step.
  void OwnedSuccess(const Action& onBuySuccess);
};

class ConsumableProduct : public ProductBase {
 public:
  using ProductBase::ProductBase;
  void Buy(Action onBuySuccess, bool overridePrice, float overridedPrice,
           Action onEquipSuccess) override;
};

class DollarsProduct : public ConsumableProduct {
 public:
  using ConsumableProduct::ConsumableProduct;
  std::string VisibleName() const override { return std::to_string(_rewardDollarsCount); }
  int RewardDollarsCount() const { return _rewardDollarsCount; }

  template <class V>
  void Visit(V& v) {
    ConsumableProduct::Visit(v);
    v.Field("_rewardDollarsCount", _rewardDollarsCount);
  }
  int _rewardDollarsCount = 0;
};

class OfflineBoostProduct : public ItemProduct {
 public:
  using ItemProduct::ItemProduct;
  float OfflineProfitMultiplier() const { return _offlineProfitMultiplier; }

  template <class V>
  void Visit(V& v) {
    ItemProduct::Visit(v);
    v.Field("_offlineProfitMultiplier", _offlineProfitMultiplier);
  }
  float _offlineProfitMultiplier = 1.0f;
};

class SkinProduct : public ItemProduct {
 public:
  using ItemProduct::ItemProduct;
  bool IsBought() override;
  bool IsEquiped() override;
  int TargetSkinId() const { return _targetSkinId; }
  bool IsDefault() const { return _isDefault; }

  template <class V>
  void Visit(V& v) {
    ItemProduct::Visit(v);
    v.Field("_targetSkinId", _targetSkinId);
    v.Field("_isDefault", _isDefault);
  }
  int _targetSkinId = 0;
  bool _isDefault = false;
};

class RandomItemProduct : public ItemProduct {
 public:
  using ItemProduct::ItemProduct;
  void Buy(Action onBuySuccess, bool overridePrice, float overridedPrice,
           Action onEquipSuccess) override;
};

class RandomSkinProduct : public RandomItemProduct {
 public:
  using RandomItemProduct::RandomItemProduct;
};

using ItemList = std::vector<ItemProduct*>;

// "True" or "False", as the shop's log lines write a state.
const char* BoolWord(bool value);

}  // namespace towline

template <>
struct engine::EnumNames<towline::MoneyType> {
  static constexpr EnumName<towline::MoneyType> values[] = {
      {towline::MoneyType::dollars, "dollars"}, {towline::MoneyType::diamonds, "diamonds"}};
};
