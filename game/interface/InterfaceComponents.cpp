/*
 * Fills three services of the context at startup: the component registry and the asset registry
 * with types by name, and the operations table with small lambdas that call one method each.
 * `RegisterInterfaceComponents` is the single entry point and hands the screens, the shop and the
 * screen operations to the helpers above it. The names are plain strings that match the class or
 * method today, but nothing ties them together: renaming a class leaves its string alone, while
 * changing a string breaks scene data that uses the old one.
 */
#include "game/interface/InterfaceComponents.h"

#include "engine/core/Operations.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "game/interface/BarrierTriggerDialogue.h"
#include "game/interface/BaseMechanicCanvas.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/BonusTimer.h"
#include "game/interface/CanvasController.h"
#include "game/interface/ColliderRaycastButton.h"
#include "game/interface/EndGameScreen.h"
#include "game/interface/FinishScreen.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/FreeMoney.h"
#include "game/interface/GameplayScreen.h"
#include "game/interface/Loading.h"
#include "game/interface/OfflineProfit.h"
#include "game/interface/OpenEmailButton.h"
#include "game/interface/PanelBase.h"
#include "game/interface/RewardPanel.h"
#include "game/interface/SelectSkinScreen.h"
#include "game/interface/SettingWindow.h"
#include "game/interface/ShopBase.h"
#include "game/interface/ShopButtons.h"
#include "game/interface/ShopHandlers.h"
#include "game/interface/ShopProducts.h"
#include "game/interface/ShopRandomUnlock.h"
#include "game/interface/ShopScreens.h"
#include "game/interface/StartGameScreen.h"
#include "game/interface/StartLevelProgress.h"
#include "game/interface/StartScreen.h"
#include "game/interface/TapTutorialScreen.h"
#include "game/interface/TouchController.h"
#include "game/interface/TransformationIcon.h"
#include "game/interface/Upgradable.h"
#include "game/interface/UpgradeButton.h"
#include "game/interface/WheelMultiplierChose.h"
#include "game/interface/WinScreen.h"
#include "game/interface/YardstickScreen.h"

namespace towline {
namespace {

// Reads an operation's argument as a flag. An argument that holds another type gives false instead
// of an error, so an int 1 counts as false, just like a real false. For `SetActive` this means
// that a wrongly typed argument turns the screen off.
bool BoolOf(const engine::Argument& a) {
  const bool* b = std::get_if<bool>(&a);
  return b != nullptr && *b;
}

// Takes the registry alone because it adds only component types; the operations of these screens
// are added later by `RegisterScreenOperations`. A new screen that scene data should call by name
// needs an entry in both places.
void RegisterScreens(engine::ComponentRegistry& registry) {
  registry.Register<PanelBase>("PanelBase");
  registry.Register<Loading>("Loading");
  registry.Register<GameplayScreen>("GameplayScreen");
  // The counter and the progress bar are components of their own, which `GameplayScreen` reaches
  // through references, so they need their own names beside the screen's.
  registry.Register<GameplayMoneyCounter>("GameplayMoneyCounter");
  registry.Register<GameplayLevelProgress>("GameplayLevelProgress");
  registry.Register<StartLevelProgress>("StartLevelProgress");
  registry.Register<LevelProgressIcon>("LevelProgressIcon");
  registry.Register<BonusTimer>("BonusTimer");
  registry.Register<YardstickScreen>("YardstickScreen");
  registry.Register<TapTutorialScreen>("TapTutorialScreen");
  registry.Register<StartScreen>("StartScreen");
  registry.Register<CoreStartScreen>("CoreStartScreen");
  registry.Register<BonusStartScreen>("BonusStartScreen");
  registry.Register<MoneyShowerStartScreen>("MoneyShowerStartScreen");
  registry.Register<TutorialStartScreen>("TutorialStartScreen");
  registry.Register<EndGameScreen>("EndGameScreen");
  registry.Register<WinScreen>("WinScreen");
  registry.Register<CoreWinScreen>("CoreWinScreen");
  registry.Register<BonusWinScreen>("BonusWinScreen");
  registry.Register<MoneyShowerWinScreen>("MoneyShowerWinScreen");
  registry.Register<TutorialWinScreen>("TutorialWinScreen");
  registry.Register<WheelMultiplierChose>("WheelMultiplierChose");
  registry.Register<FinishScreen>("FinishScreen");
  registry.Register<MechanicCanvas>("MechanicCanvas");
  registry.Register<TutorialMechanicCanvas>("TutorialMechanicCanvas");
  registry.Register<BonusMechanicCanvas>("BonusMechanicCanvas");
  registry.Register<MoneyShowerMechanicCanvas>("MoneyShowerMechanicCanvas");
  registry.Register<CanvasController>("CanvasController");
  registry.Register<RewardPanel>("RewardPanel");
  registry.Register<GoldenCrusherScreen>("GoldenCrusherScreen");
  registry.Register<TryTransportRewardPanel>("TryTransportRewardPanel");
  registry.Register<BarrierTriggerDialogue>("BarrierTriggerDialogue");
}

// Takes the whole context, unlike the other helpers, because the shop needs all three services:
// components for its handlers, buttons and windows, asset types for its products, and operations
// for its clicks.
void RegisterShop(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<ShopBase>("ShopBase");
  registry.Register<DollarsShopHandler>("DollarsShopHandler");
  registry.Register<OfflineBoostShopHandler>("OfflineBoostShopHandler");
  registry.Register<SkinsShopHandler>("SkinsShopHandler");
  registry.Register<RandomSkinHandler>("RandomSkinHandler");
  registry.Register<ItemShopButton>("ItemShopButton");
  registry.Register<DefaultSkinShopButton>("DefaultSkinShopButton");
  registry.Register<ConsumableShopButton>("ConsumableShopButton");
  registry.Register<UnlockRandomButton>("UnlockRandomButton");
  registry.Register<ItemsShopScreen>("ItemsShopScreen");
  registry.Register<SkinsShopScreen>("SkinsShopScreen");
  registry.Register<ConsumableShopScreen>("ConsumableShopScreen");
  registry.Register<ShopScreen>("ShopScreen");
  registry.Register<EquipButton>("EquipButton");
  registry.Register<PreviewWindow>("PreviewWindow");
  registry.Register<DefaultSkinPreviewPrefab>("DefaultSkinPreviewPrefab");
  registry.Register<FreeMoneyTimerController>("FreeMoneyTimerController");
  registry.Register<FreeMoneyButton>("FreeMoneyButton");
  // Products are registered as asset types and not as components, so their names go to a different
  // registry. A new kind of product belongs here, while the handler or button that works with it
  // belongs in the list above.
  auto& assets = context.Get<engine::AssetRegistry>();
  assets.RegisterType<DollarsProduct>("DollarsProduct");
  assets.RegisterType<OfflineBoostProduct>("OfflineBoostProduct");
  assets.RegisterType<SkinProduct>("SkinProduct");
  assets.RegisterType<RandomSkinProduct>("RandomSkinProduct");

  auto& ops = context.Get<engine::Operations>();
  // Bound to the base class, which has no component name of its own in this list. The lambda takes
  // a `ShopButtonBase`, so a button type must derive from it for this entry to fit.
  ops.Register<ShopButtonBase>("Buy", [](ShopButtonBase& b, const engine::Argument&) { b.Buy(); });
  ops.Register<EquipButton>(
      "EquipSelectedProduct_ClickHandler",
      [](EquipButton& b, const engine::Argument&) { b.EquipSelectedProduct_ClickHandler(); });
  ops.Register<PreviewWindow>("ClickHandler",
                              [](PreviewWindow& w, const engine::Argument&) { w.ClickHandler(); });
  // The click only starts a claim. The button itself decides whether the timer and the claims left
  // allow it, so the lambda adds no check.
  ops.Register<FreeMoneyButton>(
      "TakeMoney_ClickHandler",
      [](FreeMoneyButton& b, const engine::Argument&) { b.TakeMoney_ClickHandler(); });
  // Sets the button's own game object active, so it matters for a button whose object is still
  // hidden. There is no matching operation to hide it.
  ops.Register<FreeMoneyButton>("Activate",
                                [](FreeMoneyButton& b, const engine::Argument&) { b.Activate(); });
}

// Operations for panels, end screens, start screens and the loading overlay. Each lambda here
// leaves its argument unnamed because the methods take none; whatever value the event list carries
// is ignored.
void RegisterScreenOperations(engine::Operations& ops) {
  ops.Register<PanelBase>("Show", [](PanelBase& p, const engine::Argument&) { p.Show(); });
  ops.Register<PanelBase>("Hide", [](PanelBase& p, const engine::Argument&) { p.Hide(); });
  ops.Register<EndGameScreen>("Confirm",
                              [](EndGameScreen& s, const engine::Argument&) { s.Confirm(); });
  ops.Register<WheelMultiplierChose>(
      "Select", [](WheelMultiplierChose& w, const engine::Argument&) { w.Select(); });
  ops.Register<BarrierTriggerDialogue>(
      "PaidPass", [](BarrierTriggerDialogue& d, const engine::Argument&) { d.PaidPass(); });
  ops.Register<BarrierTriggerDialogue>(
      "FreePass", [](BarrierTriggerDialogue& d, const engine::Argument&) { d.FreePass(); });
  // `StartGameScreen` registers the same operation name further down. The entries differ by their
  // type, so the type argument matters as much as the string.
  ops.Register<StartScreen>("Start_ClickHandler", [](StartScreen& s, const engine::Argument&) {
    s.Start_ClickHandler();
  });
  ops.Register<StartScreen>("PlayLoadingOut",
                            [](StartScreen& s, const engine::Argument&) { s.PlayLoadingOut(); });
  // Shares its name with the `StartScreen` entry above but plays the overlay's out clip directly.
  // The in clip gets no operation here, as `PlayLoadingIn` expects a callback from its caller.
  ops.Register<Loading>("PlayLoadingOut",
                        [](Loading& l, const engine::Argument&) { l.PlayLoadingOut(); });
}

}  // namespace

// Registers the component types first and the operations after them, with the shop helper doing
// both for its own part. It fetches each service from the context once and passes the reference
// on, so the helpers add to the same tables.
void RegisterInterfaceComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<BaseScreen>("BaseScreen");
  registry.Register<TouchController>("TouchController");
  registry.Register<ColliderRaycastButton>("ColliderRaycastButton");
  registry.Register<FlyMoneyAnimator>("FlyMoneyAnimator");
  registry.Register<ImageToggle>("ImageToggle");
  registry.Register<SettingWindow>("SettingWindow");
  RegisterScreens(registry);
  RegisterShop(context);
  registry.Register<Speed>("Speed");
  registry.Register<Capacity>("Capacity");
  registry.Register<TowSpeed>("TowSpeed");
  registry.Register<OfflineProfit>("OfflineProfit");
  registry.Register<UpgradeButton>("UpgradeButton");
  registry.Register<UpgradeScreen>("UpgradeScreen");
  registry.Register<StartGameScreen>("StartGameScreen");
  registry.Register<OpenEmailButton>("OpenEmailButton");
  registry.Register<PrivacyPolicyButton>("PrivacyPolicyButton");
  registry.Register<TransformationIcon>("TransformationIcon");
  registry.Register<TransformationIconRect>("TransformationIconRect");
  registry.Register<TransformationSprite>("TransformationSprite");
  registry.Register<SelectSkinButton>("SelectSkinButton");
  registry.Register<SelectSkinScreen>("SelectSkinScreen");

  // From here on only operations are added. A method is reachable by name only if it has an entry,
  // so a new handler meant for event lists needs a line here or in one of the helpers.
  auto& ops = context.Get<engine::Operations>();
  // One of the two operations that use their argument; the other is `SetActiveOnTouchEvents`. Both
  // go through `BoolOf`, so event data has to carry a real bool to switch something on.
  ops.Register<BaseScreen>(
      "SetActive", [](BaseScreen& s, const engine::Argument& a) { s.SetActive(BoolOf(a)); });
  ops.Register<TouchController>(
      "ResetFirstTouch", [](TouchController& t, const engine::Argument&) { t.ResetFirstTouch(); });
  ops.Register<TouchController>(
      "ResetFirstUp", [](TouchController& t, const engine::Argument&) { t.ResetFirstUp(); });
  ops.Register<TouchController>(
      "ResetTaches", [](TouchController& t, const engine::Argument&) { t.ResetTaches(); });
  ops.Register<TouchController>(
      "SetActiveOnTouchEvents",
      [](TouchController& t, const engine::Argument& a) { t.SetActiveOnTouchEvents(BoolOf(a)); });
  RegisterScreenOperations(ops);
  // Bound to the base class that `OfflineProfit` derives from. `Upgradable` itself is not
  // registered as a component above, only concrete types are.
  ops.Register<Upgradable>("Upgrade", [](Upgradable& u, const engine::Argument&) { u.Upgrade(); });
  ops.Register<Upgradable>("ResetRVUpgrades",
                           [](Upgradable& u, const engine::Argument&) { u.ResetRVUpgrades(); });
  ops.Register<UpgradeButton>("OnClick",
                              [](UpgradeButton& b, const engine::Argument&) { b.OnClick(); });
  ops.Register<OfflineProfit>(
      "GetOfflineAward", [](OfflineProfit& o, const engine::Argument&) { o.GetOfflineAward(); });
  // Called without `onPaid`, so a video claim started from an event list pays through
  // `OnGetOfflineAward` but tells nobody else that it has finished.
  ops.Register<OfflineProfit>("GetRvOfflineAward", [](OfflineProfit& o, const engine::Argument&) {
    o.GetRvOfflineAward();
  });
  ops.Register<StartGameScreen>(
      "Start_ClickHandler",
      [](StartGameScreen& s, const engine::Argument&) { s.Start_ClickHandler(); });
  ops.Register<StartGameScreen>(
      "RvClaim_ClickHandler",
      [](StartGameScreen& s, const engine::Argument&) { s.RvClaim_ClickHandler(); });
  ops.Register<OpenEmailButton>("OpenEmail",
                                [](OpenEmailButton& b, const engine::Argument&) { b.OpenEmail(); });
  // The click methods are spelled differently from type to type: `ButtonClick` here, `OnClick` for
  // `UpgradeButton` and `Click` for `SelectSkinButton`. Event data must use the spelling of its
  // target's type.
  ops.Register<PrivacyPolicyButton>(
      "ButtonClick", [](PrivacyPolicyButton& b, const engine::Argument&) { b.ButtonClick(); });
  ops.Register<SelectSkinButton>("Click",
                                 [](SelectSkinButton& b, const engine::Argument&) { b.Click(); });
}

}  // namespace towline
