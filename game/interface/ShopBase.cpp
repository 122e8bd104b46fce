/*
 * Routes a product through payment, its handler and the equipped or selected lists, and keeps the
 * money counter in step with the truck's balance. BuyHandler finds a handler first, then charges,
 * hands the product over, equips it and tells the listeners. Calls to FlushStore during that run
 * are put off and settled at most once at its end. An equip or a select takes the item's whole
 * class out of its list before adding the item back.
 */
#include "game/interface/ShopBase.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/data/AssetRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/Interval.h"
#include "game/foundation/RunEvents.h"

namespace towline {
namespace {

struct ShopStatics : engine::Service {
  explicit ShopStatics(engine::Context&) {}
  engine::Ref<ShopBase> _instance;
};

// Compares the exact dynamic types, so an item of a derived class does not displace one of its
// base class.
bool SameClass(const ProductBase& a, const ProductBase& b) { return typeid(a) == typeid(b); }

// Takes every item of `item`'s class out of `list`; the others than `item`.
std::vector<ItemProduct*> TakeOutSameClass(ItemList& list, const ItemProduct& item) {
  // With A and B of one class and C of another, passing B leaves C in the list and returns A; the
  // caller adds B back itself.
  std::vector<ItemProduct*> others;
  std::erase_if(list, [&](ItemProduct* e) {
    if (!SameClass(*e, item)) return false;
    if (e != &item) others.push_back(e);
    return true;
  });
  return others;
}

}  // namespace

ShopBase* ShopBase::Instance(engine::Context& context) {
  const ShopStatics& s = context.Get<ShopStatics>();
  return s._instance.IsAlive() ? s._instance.Get() : nullptr;
}

void ShopBase::FlushStore(engine::Context& context) {
  ShopBase* shop = Instance(context);
  if (shop != nullptr && shop->purchaseDepth_ > 0) {
    shop->flushOwed_ = true;
    return;
  }
  context.Get<engine::KeyValueStore>().Flush();
}

void ShopBase::Awake() {
  Ctx().log().Error("Initialize shop base");
  ShopStatics& statics = Ctx().Get<ShopStatics>();
  // A second shop removes itself before it subscribes to anything, so the first one stays the
  // instance.
  if (statics._instance.IsAlive() && statics._instance.Get() != this) {
    Ctx().Destroy(*this);
    return;
  }
  statics._instance = this;
  if (EquipButton* equip = equipButton.Get()) equip->Init(_selectedProducts, _equipedProducts);
  if (UnlockRandomButton* random = unlockRandomButton.Get()) {
    engine::Ref<PlayerController> player = _player;
    random->SetPlayerMoneyCount([player] {
      const PlayerController* truck = player.Get();
      return truck != nullptr ? truck->GlobalMoneyCount() : 0;
    });
  }
  if (FreeMoneyButton* free = freeMoneyButton.Get()) {
    free->OnTakeMoney.Add(*this,
                          [this](int count, float duration) { TakeFreeMoney(count, duration); });
  }
  if (PlayerController* player = _player.Get()) {
    player->OnAddGlobalMoney.Add(*this, [this](int total, float duration) {
      if (GameplayMoneyCounter* counter = moneyCounter.Get())
        counter->SetMoneyCount(total, duration);
    });
  }
  // Seeds the list from the items' own state; otherwise the first equip would not find the item it
  // has to unequip.
  for (ItemProduct* item : Ctx().Get<engine::AssetRegistry>().All<ItemProduct>()) {
    if (item->IsEquiped()) _equipedProducts->push_back(item);
  }
}

void ShopBase::Start() {
  GameplayMoneyCounter* counter = moneyCounter.Get();
  const PlayerController* player = _player.Get();
  // The subscription in Awake reports changes alone, so the opening balance is set here.
  if (counter != nullptr && player != nullptr)
    counter->SetMoneyCount(player->GlobalMoneyCount(), 0.0f);
}

void ShopBase::TakeFreeMoney(int count, float duration) {
  if (PlayerController* player = _player.Get()) {
    player->AddGlobalMoneyCount(count, true, duration, "free");
    FlushStore(Ctx());
  }
}

IShopHandler* ShopBase::GetShopHandler(ProductBase* product) const {
  // The first component that accepts the product wins, so the order of Handlers matters.
  for (const auto& component : Handlers) {
    auto* handler = dynamic_cast<IShopHandler*>(component.Get());
    if (handler != nullptr && handler->CanHandle(product)) return handler;
  }
  Ctx().log().Error("Handler for product " + product->VisibleName() + " not found!");
  return nullptr;
}

bool ShopBase::Charge(ProductBase& product, bool overridePrice, float overridedPrice) {
  const float raw = overridePrice ? overridedPrice : product.FinalPrice();
  // Tested before rounding, since NaN and infinity have no int value, and a price of -50 would
  // credit 50 instead of charging.
  if (!std::isfinite(raw) || raw < 0.0f) {
    Ctx().log().Error("ShopBase: " + product.NonLocalizedVisibleName() + " priced " +
                      Extansions::FloatText(raw) + " is not sold");
    return false;
  }
  const int price = RoundToInt(raw);
  if (product.PriceType() != MoneyType::dollars) return false;
  PlayerController* player = _player.Get();
  if (player == nullptr) {
    Ctx().log().Error("ShopBase: no truck to pay for " + product.NonLocalizedVisibleName());
    return false;
  }
  // A balance equal to the price is enough: 100 buys at 100 and leaves 0.
  if (player->GlobalMoneyCount() < price) return false;
  player->AddGlobalMoneyCount(-price, true, 0.0f, "shop");
  RunEvents::Report(*this, "purchase",
                    {{"item", product.NonLocalizedVisibleName()}, {"price", price}});
  return true;
}

void ShopBase::BuyHandler(ProductBase* product, Action onSuccess, bool overridePrice,
                          float overridedPrice) {
  Ctx().log().Info("Buy handler");
  if (product == nullptr) return;
  IShopHandler* handler = GetShopHandler(product);
  if (handler == nullptr) return;
  // No charge and no automatic equip on this path, and onSuccess runs before the product is
  // handled.
  if (product->IsRv()) {
    if (onSuccess) onSuccess();
    OnBuyProduct.Invoke();
    handler->HandleProduct(product, true);
    return;
  }
  // A counter rather than a flag, since a success callback may buy again. A nested purchase goes
  // from 1 to 2, back to 1 and returns; the outer one then reaches 0 and flushes for both.
  ++purchaseDepth_;
  if (Charge(*product, overridePrice, overridedPrice)) {
    handler->HandleProduct(product, true);
    SetProductEquiped(*product);
    if (onSuccess) onSuccess();
    OnBuyProduct.Invoke();
  }
  if (--purchaseDepth_ > 0) return;
  auto& store = Ctx().Get<engine::KeyValueStore>();
  if (flushOwed_ && store.PendingChanges() > 0) store.Flush();
  flushOwed_ = false;
}

void ShopBase::EquipHandler(ProductBase* product) {
  Ctx().log().Info("Equip handler");
  if (product == nullptr) return;
  IShopHandler* handler = GetShopHandler(product);
  if (handler == nullptr) return;
  handler->HandleProduct(product, false);
  SetProductEquiped(*product);
}

void ShopBase::SelectHandler(ProductBase* product) {
  Ctx().log().Info("Select handler");
  if (product != nullptr) SetProductSelected(*product);
}

void ShopBase::SetProductEquiped(ProductBase& product) {
  auto* item = dynamic_cast<ItemProduct*>(&product);
  if (item == nullptr) return;
  for (ItemProduct* other : TakeOutSameClass(*_equipedProducts, *item)) other->Equip(false);
  // A skin stays equipped when equipped again, while other items toggle. This must be worked out
  // before Equip changes the item's state.
  const bool state = dynamic_cast<SkinProduct*>(item) != nullptr || !item->IsEquiped();
  Ctx().log().Info("Equip " + item->NonLocalizedVisibleName() + ": " + BoolWord(state));
  item->Equip(state);
  // Added even when just unequipped, so being in the list does not prove that the item is
  // equipped.
  _equipedProducts->push_back(item);
  RunEvents::Report(*this, "equip",
                    {{"item", item->NonLocalizedVisibleName()}, {"equipped", state}});
}

void ShopBase::SetProductSelected(ProductBase& product) {
  auto* item = dynamic_cast<ItemProduct*>(&product);
  if (item == nullptr) return;
  for (ItemProduct* other : TakeOutSameClass(*_selectedProducts, *item)) other->IsSelected = false;
  if (auto* skin = dynamic_cast<SkinProduct*>(item)) {
    Ctx().log().Info("Select " + skin->NonLocalizedVisibleName() + "    " +
                     std::to_string(skin->TargetSkinId()) + ": " + BoolWord(true));
    skin->IsSelected = true;
  } else {
    Ctx().log().Info("Select " + item->NonLocalizedVisibleName() + ": " +
                     BoolWord(!item->IsEquiped()));
    // Toggles, whereas a skin stays selected when it is selected again.
    item->IsSelected = !item->IsSelected;
  }
  _selectedProducts->push_back(item);
  RunEvents::Report(*this, "select",
                    {{"item", item->NonLocalizedVisibleName()}, {"selected", item->IsSelected}});
}

}  // namespace towline
