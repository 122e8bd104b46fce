/*
 * Grants what the shop sells: dollars, an offline profit boost, a skin or a random skin. Each
 * handler passes the product and the just-bought flag through Take, stops on null, and otherwise
 * applies the reward to the player, the settings or a shop screen. The creation step hands the
 * handler's products to its screen, and the skins handler also hides its unlock controls once
 * everything is bought.
 */
#include "game/interface/ShopHandlers.h"

#include "engine/data/AssetRegistry.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/interface/OfflineProfit.h"
#include "game/interface/ShopButtons.h"
#include "game/interface/ShopScreens.h"
#include "game/truck/PlayerController.h"

namespace towline {

// ---- AvaibleProductsArray -------------------------------------------------------

bool AvaibleProductsArray::AllBought() const {
  for (ProductBase* product : Products()) {
    const auto* item = dynamic_cast<const ItemProduct*>(product);
    // Items hidden until bought do not hold the answer back. With two bought items and one hidden
    // unbought one the result is true, as it is for an empty list.
    if (item != nullptr && item->HideIfNotBought()) continue;
    if (!product->IsBought()) return false;
  }
  return true;
}

std::vector<ProductBase*> AvaibleProductsArray::Products() const {
  std::vector<ProductBase*> out;
  for (const auto& product : AvaibleProducts) {
    // Unset entries are dropped here, so callers can use the pointers without testing them.
    if (product) out.push_back(product.Get());
  }
  return out;
}

// ---- ShopHandlerCore ------------------------------------------------------------

void ShopHandlerCore::CreationStep() {
  if (!_screenIsNeeded) return;
  // The cast gives null both for an unset screen and for a component that is not a shop screen, so
  // one error covers both cases.
  auto* screen = dynamic_cast<IShopScreen*>(Screen.Get());
  if (screen == nullptr) {
    Ctx().log().Error("Shop handler " + gameObject().name() + " has no shop screen to build");
    return;
  }
  screen->Init(AvaibleProducts.Products());
}

bool ShopHandlerCore::Accept(const ProductBase* product) {
  if (CanHandle(product)) return true;
  Ctx().log().Error("Incorrect product for handler " + gameObject().name());
  return false;
}

// ---- handlers -------------------------------------------------------------------

void DollarsShopHandler::HandleProduct(ProductBase* product, bool justBought) {
  const DollarsProduct* pack = Take(product, justBought);
  PlayerController* player = _player.Get();
  // Without a player there is no wallet to credit, so the pack grants nothing.
  if (pack == nullptr || player == nullptr) return;
  player->AddGlobalMoneyCount(pack->RewardDollarsCount(), true, 1.0f, "shop");
}

void OfflineBoostShopHandler::HandleProduct(ProductBase* product, bool justBought) {
  const OfflineBoostProduct* boost = Take(product, justBought);
  if (boost == nullptr) return;
  OfflineProfitSettings::SetOfflineBoost(Ctx(), boost->OfflineProfitMultiplier());
}

void SkinsShopHandler::CreationStep() {
  // Collected from the whole registry, not just this handler's products, so the bought count
  // covers skins sold elsewhere too.
  _allSkins = Ctx().Get<engine::AssetRegistry>().All<SkinProduct>();
  // The button needs the player before its first redraw in Start, since it copies the default skin
  // from there.
  if (DefaultSkinShopButton* button = _defaultSkinButton.Get()) button->Init(_player.Get());
  ShopHandlerBase::CreationStep();
  TryDeactivateUnlockButtons();
}

void SkinsShopHandler::Start() {
  if (DefaultSkinShopButton* button = _defaultSkinButton.Get()) button->UpdateVisual();
}

void SkinsShopHandler::HandleProduct(ProductBase* product, bool justBought) {
  const SkinProduct* skin = Take(product, justBought);
  if (skin == nullptr) return;
  PlayerController* player = _player.Get();
  if (player != nullptr) player->SetSkin(skin->TargetSkinId());
  TryDeactivateUnlockButtons();
  // Equipping an owned skin also comes this way, so only a new purchase is reported. Without a
  // player the level is sent as 0.
  if (!justBought) return;
  AnalyticsEvents* analytics = AnalyticsEvents::Instance(Ctx());
  if (analytics == nullptr) return;
  analytics->SkinPurchaseEvent(player != nullptr ? player->GetCurrentLevelNum() : 0,
                               GetBoughtSkinsCount(), skin->NonLocalizedVisibleName());
}

int SkinsShopHandler::GetBoughtSkinsCount() const {
  int count = 0;
  for (SkinProduct* skin : _allSkins) count += skin->IsBought() ? 1 : 0;
  return count;
}

void SkinsShopHandler::TryDeactivateUnlockButtons() {
  // An inactive handler skips the check; the next skin handled while it is active asks again.
  if (gameObject().activeInHierarchy()) StartRoutine(TryDeactivateUnlockButtonsRoutine());
}

engine::Routine SkinsShopHandler::TryDeactivateUnlockButtonsRoutine() {
  // The test runs a frame later, so it sees the bought state as it stands once the current
  // purchase step has finished.
  co_await engine::NextFrame();
  if (!AllProductsBought()) co_return;
  if (engine::GameObject* controls = unlockButtons.Get()) controls->SetActive(false);
}

void RandomSkinHandler::HandleProduct(ProductBase* product, bool justBought) {
  if (Take(product, justBought) == nullptr) return;
  // The price was already paid for the random product itself, so the skin is requested with the
  // override on and a price of 0.
  if (ItemsShopScreen* screen = _skinShopScreen.Get()) screen->BuyRandom(true, 0.0f);
}

}  // namespace towline
