// The shop's products and purchases: what each product class stores and
// flushes and in which order it calls back, trials and sales on a fixed
// clock, the default skin, the purchase's checks and steps, one flush per
// purchase, the select and equip lists, the skin event and the unlock
// controls.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "game/interface/OfflineProfit.h"
#include "tests/game/interface/ShopFixture.h"

namespace towline {
namespace {

// Buys, selects and equips products through the fixture's shop and compares the wallet, the stored
// keys, the number of flushes and the order of callbacks. Products are usually made first and
// passed to MakeShop, which sets up the shop and its handlers; the wallet is then set and a
// purchase started. Buy records what the product calls back in `calls`, which the test clears when
// it buys in a loop. Trials and sales depend on a clock that the tests set and advance themselves,
// so their ends can be hit to the millisecond.
class ShopTest : public testing::ShopFixture {
 protected:
  // A purchase through the product, recording its callbacks.
  void Buy(ProductBase& product) {
    // Added at each call and not removed, so a product that raises OnBuy would record it twice
    // after a second Buy.
    product.OnBuy.Add([this] { calls.push_back("OnBuy"); });
    product.Buy([this] { calls.push_back("success"); }, false, 0.0f,
                [this] { calls.push_back("equip"); });
  }
  // Picks the captured messages of level Error that contain `part`, in the order they were logged.
  std::vector<std::string> ErrorsContaining(const std::string& part) {
    std::vector<std::string> out;
    for (const engine::LogEntry& e : ctx.log().Captured()) {
      if (e.level == engine::LogLevel::Error && e.message.find(part) != std::string::npos) {
        out.push_back(e.message);
      }
    }
    return out;
  }

  // `freeMoney` is null unless a test sets it before MakeShop.
  void BeforeShopAwakes(ShopBase& s) override { s.freeMoneyButton = freeMoney; }

  std::vector<std::string> calls;
  FreeMoneyButton* freeMoney = nullptr;
};

// What one purchase of a product class leaves behind: the value under its key, 0 for a class that
// can be sold again, and the callbacks in their order.
struct ClassCase {
  const char* type;
  int storedFlag;
  std::vector<std::string> calls;
};

TEST_F(ShopTest, EachProductClassStoresItsFlagInOneFlushAndCallsBackInOrder) {
  const std::vector<ClassCase> cases = {
      {"DollarsProduct", 0, {"success"}},
      {"OfflineBoostProduct", 1, {"success", "OnBuy"}},
      {"SkinProduct", 1, {"success", "OnBuy"}},
      {"RandomSkinProduct", 0, {"success"}},
  };
  std::vector<ProductBase*> products;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Every class gets the same price and its own id, 10 to 13, so that no two share a stored
    // flag.
    products.push_back(
        &Product<ProductBase>(cases[i].type, cases[i].type, 10 + static_cast<int>(i), 100.0f));
  }
  MakeShop();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SetWallet(1000);
    calls.clear();
    // Counted after SetWallet, so only the purchase's own flushes are in the difference.
    const std::size_t before = Flushes();
    Buy(*products[i]);
    // The dollar pack has no reward set here, so it too costs a plain 100.
    EXPECT_EQ(truck->GlobalMoneyCount(), 900) << cases[i].type;
    EXPECT_EQ(Stored(products[i]->Key()), cases[i].storedFlag) << cases[i].type;
    EXPECT_EQ(Flushes() - before, 1u) << cases[i].type;
    // One flush isn't enough by itself: it also has to come after the last change, leaving nothing
    // unsaved.
    EXPECT_EQ(store().PendingChanges(), 0u) << cases[i].type;
    EXPECT_EQ(calls, cases[i].calls) << cases[i].type;
  }
}

TEST_F(ShopTest, ADollarPackSellsAgainAndAgain) {
  DollarsProduct& pack = Product<DollarsProduct>("DollarsProduct", "pack", 30, 100.0f,
                                                 ",\"_rewardDollarsCount\": 250");
  MakeShop();
  // Enough for one pack; the second is paid from the first one's reward: 100 - 100 + 250 = 250,
  // then 250 - 100 + 250 = 400.
  SetWallet(100);
  RunEventLog trace(ctx);
  Buy(pack);
  EXPECT_EQ(Stored(pack.Key()), 0);
  EXPECT_FALSE(pack.IsBought());
  Buy(pack);
  EXPECT_EQ(truck->GlobalMoneyCount(), 400);
  EXPECT_EQ(calls, (std::vector<std::string>{"success", "success"}));
  EXPECT_EQ(pack.VisibleName(), "250");
  const auto money = trace.Named("money");
  // Two entries for each purchase, the price first and the reward after it.
  ASSERT_EQ(money.size(), 4u);
  EXPECT_EQ(money[0].Int("delta"), -100);
  EXPECT_EQ(money[0].Text("reason"), "shop");
  EXPECT_EQ(money[1].Int("delta"), 250);
  EXPECT_EQ(trace.Count("purchase"), 2u);
}

TEST_F(ShopTest, ASecondRequestForABoughtItemSelectsItInsteadOfBuying) {
  SkinProduct& red = Skin("red", 40, 100.0f, 2);
  MakeShop({&red});
  // Would pay for the skin three times, so the 200 left shows that the second request charged
  // nothing.
  SetWallet(300);
  Buy(red);
  Buy(red);
  EXPECT_EQ(truck->GlobalMoneyCount(), 200);
  EXPECT_TRUE(red.IsSelected);
  EXPECT_EQ(shop->SelectedProducts(), (ItemList{&red}));
}

TEST_F(ShopTest, ATrialOwnsTheItemUntilItsRoundedEnd) {
  // At .998 of a second the rounding of the duration decides the stored
  // whole second: 1000.5 ms rounds to 1000 (end 00:00:01.998, stored
  // 00:00:01), 1001.5 ms to 1002 (end 00:00:02.000).
  struct Case {
    float duration;
    const char* storedEnd;
  };
  const std::vector<Case> cases = {{1000.5f, "2026-01-01T00:00:01Z"},
                                   {1001.5f, "2026-01-01T00:00:02Z"}};
  int id = 50;
  std::vector<OfflineBoostProduct*> items;
  for (const Case& c : cases) {
    // The duration goes through text into the product's fields; 1000.5 and 1001.5 have exact float
    // values, so the tie that decides the rounding survives.
    items.push_back(&Product<OfflineBoostProduct>(
        "OfflineBoostProduct", "trial" + std::to_string(id), id, 10.0f,
        ",\"_trialIsAvaible\": true, \"_trialDuration\": " + std::to_string(c.duration)));
    ++id;
  }
  MakeShop();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Sets the clock back for each case, since the case before left it at its own trial's end.
    SetNow("2026-01-01T00:00:00Z");
    Advance(998);
    SetWallet(100);
    EXPECT_FALSE(items[i]->IsBought());
    Buy(*items[i]);
    EXPECT_EQ(store().GetString(items[i]->Key("_trial_end_date")), cases[i].storedEnd);
    EXPECT_EQ(store().PendingChanges(), 0u);
    // Taken from the stored text, which has whole seconds only: the .998 of the first case is
    // gone, and the trial ends that much earlier.
    const engine::TimePoint end = *engine::ParseUtc(cases[i].storedEnd);
    // For the first case this is 00:00:00, before the purchase at 00:00:00.998. The item still
    // counts as bought, because ownership is judged by the trial's end and not by its start.
    clock().SetFixed(engine::AddMilliseconds(end, -1000));
    EXPECT_TRUE(items[i]->IsBought()) << "a second before the end";
    EXPECT_EQ(items[i]->TrialTimeleft(), 1000);
    // The end itself is no longer part of the trial.
    clock().SetFixed(end);
    EXPECT_FALSE(items[i]->IsBought()) << "at the end";
    EXPECT_EQ(Stored(items[i]->Key("_equiped")), 1) << "the end leaves the equipped flag";
  }
}

TEST_F(ShopTest, ASaleLowersThePriceUntilItsEndAndEndsOnce) {
  OfflineBoostProduct& item =
      Product<OfflineBoostProduct>("OfflineBoostProduct", "boost", 60, 100.0f,
                                   ",\"_priceWithSale\": 80, \"_saleDuration\": 60000");
  MakeShop();
  // A sale price and a duration alone don't start a sale; EnableSale does.
  EXPECT_FALSE(item.SaleIsActive());
  EXPECT_FLOAT_EQ(item.FinalPrice(), 100.0f);
  EXPECT_EQ(item.GetSaleTimeLeft(), 0);

  item.EnableSale();
  EXPECT_TRUE(item.SaleIsActive());
  EXPECT_FLOAT_EQ(item.FinalPrice(), 80.0f);
  EXPECT_EQ(item.GetSaleTimeLeft(), 60000);

  int ends = 0;
  // -1 stays if the callback never runs, which a stored 0 could not show.
  int storedAtEnd = -1;
  // Reads the stored flag at the moment of the call, so the order of switching off and telling can
  // be checked afterwards.
  item.OnSaleEnd.Set([&] {
    ++ends;
    storedAtEnd = Stored(item.Key("_sale_active"));
  });
  Advance(60000);
  EXPECT_FLOAT_EQ(item.FinalPrice(), 100.0f);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(storedAtEnd, 0) << "the sale is switched off before its end is told";
  // Asking for the price again must not tell the end a second time.
  EXPECT_FLOAT_EQ(item.FinalPrice(), 100.0f);
  EXPECT_EQ(ends, 1);
}

TEST_F(ShopTest, TheDefaultSkinIsOwnedAndEquippedWithNothingStored) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 100.0f, 2);
  MakeShop({&standard, &red});
  EXPECT_TRUE(standard.IsBought());
  EXPECT_TRUE(standard.IsEquiped());
  // Ownership and equipping of the default skin come from a rule and not from saved values, so a
  // new player's store has no keys for it.
  EXPECT_FALSE(store().HasKey(standard.Key()));
  EXPECT_FALSE(store().HasKey(standard.Key("_equiped")));
  EXPECT_EQ(shop->EquipedProducts(), (ItemList{&standard}));

  SetWallet(100);
  Buy(red);
  EXPECT_EQ(truck->GlobalMoneyCount(), 0);
  // Since the missing key counts as equipped, taking the default skin off has to write a 0.
  EXPECT_EQ(Stored(standard.Key("_equiped")), 0);
  EXPECT_FALSE(standard.IsEquiped());
  EXPECT_TRUE(standard.IsBought());
  EXPECT_TRUE(red.IsEquiped());
  // The number given to the red skin when it was made, not its product id of 40.
  EXPECT_EQ(Stored("skin_id"), 2);
  EXPECT_EQ(shop->EquipedProducts(), (ItemList{&red}));
}

// One purchase and its result. `overridedPrice` matters only when `overridePrice` is true;
// otherwise the skin's own 100 is asked.
struct PriceCase {
  const char* label;
  std::string fields;  // of a skin priced 100
  int wallet;
  bool overridePrice;
  float overridedPrice;
  int walletAfter;
  bool sold;
};

TEST_F(ShopTest, APurchaseTakesTheRoundedPriceOnlyWhenItCanBePaid) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Halves go to the even neighbour, so 2.5 costs 2 and 3.5 costs 4. An override of 0 is a valid
  // price, while negative, NaN and infinite ones are refused. 1e30 doesn't fit an int and becomes
  // a huge price that the wallet can't pay.
  const std::vector<PriceCase> cases = {
      {"short wallet", "", 99, false, 0.0f, 99, false},
      {"exact wallet", "", 100, false, 0.0f, 0, true},
      {"diamonds", ",\"_priceType\": \"diamonds\"", 1000, false, 0.0f, 1000, false},
      {"override", "", 1000, true, 30.0f, 970, true},
      {"override 0", "", 0, true, 0.0f, 0, true},
      {"2.5 takes 2", "", 10, true, 2.5f, 8, true},
      {"3.5 takes 4", "", 10, true, 3.5f, 6, true},
      {"negative override", "", 10, true, -5.0f, 10, false},
      {"NaN override", "", 10, true, nan, 10, false},
      {"infinite override", "", 10, true, inf, 10, false},
      {"huge override saturates", "", 1000, true, 1e30f, 1000, false},
  };
  std::vector<SkinProduct*> skins;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case gets a skin of its own, because one that was sold stays bought and would only be
    // selected the next time.
    skins.push_back(
        &Skin("skin" + std::to_string(i), 100 + static_cast<int>(i), 100.0f, 1, cases[i].fields));
  }
  MakeShop();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const PriceCase& c = cases[i];
    SetWallet(c.wallet);
    calls.clear();
    std::vector<std::pair<int, float>> told;
    // Added after SetWallet, so that only the purchase is heard. It refers to `told`, which ends
    // with this turn of the loop, and so has to be removed again below.
    const auto id = truck->OnAddGlobalMoney.Add(
        [&told](int total, float duration) { told.emplace_back(total, duration); });
    skins[i]->Buy([this] { calls.push_back("success"); }, c.overridePrice, c.overridedPrice, {});
    truck->OnAddGlobalMoney.Remove(id);
    EXPECT_EQ(truck->GlobalMoneyCount(), c.walletAfter) << c.label;
    EXPECT_EQ(skins[i]->IsBought(), c.sold) << c.label;
    EXPECT_EQ(calls.size(), c.sold ? 1u : 0u) << c.label;
    if (c.sold) {
      // The wallet speaks once for each sale, even at a price of 0, where its total doesn't
      // change.
      ASSERT_EQ(told.size(), 1u) << c.label;
      EXPECT_EQ(told[0], std::make_pair(c.walletAfter, 0.0f)) << c.label;
    }
  }
  // Six of the eleven cases fail, but only three log this error; the others are turned down
  // without it.
  EXPECT_EQ(ErrorsContaining("is not sold").size(), 3u);
}

TEST_F(ShopTest, ASalePriceIsWhatThePurchaseTakes) {
  SkinProduct& red =
      Skin("red", 40, 100.0f, 2, ",\"_priceWithSale\": 80, \"_saleDuration\": 60000");
  MakeShop();
  red.EnableSale();
  // Enough for the sale price but not for the full 100, so a purchase at the wrong price would be
  // refused.
  SetWallet(80);
  Buy(red);
  EXPECT_EQ(truck->GlobalMoneyCount(), 0);
  EXPECT_TRUE(red.IsBought());
}

TEST_F(ShopTest, ARequestWithoutProductOrHandlerEndsQuietly) {
  auto& orphan = Product<ProductBase>("RandomSkinProduct", "orphan", 70, 10.0f);
  MakeShop();
  // Leaves only the handler for dollars, so nobody takes care of the random skin product.
  shop->Handlers = {*dollars};
  SetWallet(100);
  // Called on the shop directly, as there is no product to start from. It must return without
  // running the success callback.
  shop->BuyHandler(
      nullptr, [this] { calls.push_back("success"); }, false, 0.0f);
  Buy(orphan);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(truck->GlobalMoneyCount(), 100);
  EXPECT_EQ(ErrorsContaining("Handler for product orphan not found!").size(), 1u);
}

TEST_F(ShopTest, ARewardedProductIsGrantedAtOnceWithoutPriceOrEquipStep) {
  DollarsProduct& pack = Product<DollarsProduct>("DollarsProduct", "free pack", 30, 100.0f,
                                                 ",\"_isRv\": true, \"_rewardDollarsCount\": 250");
  SkinProduct& gift = Skin("gift", 41, 500.0f, 3, ",\"_isRv\": true");
  MakeShop();
  // An empty wallet shows that the prices of 100 and 500 are not asked for.
  SetWallet(0);
  Buy(pack);
  EXPECT_EQ(truck->GlobalMoneyCount(), 250);
  Buy(gift);
  EXPECT_EQ(truck->GlobalMoneyCount(), 250);
  EXPECT_TRUE(gift.IsBought());
  // The rewarded skin gets no equipped flag and isn't in the shop's list, yet its number is stored
  // as skin_id below: the handler sets it without the equip step.
  EXPECT_FALSE(store().HasKey(gift.Key("_equiped")));
  EXPECT_TRUE(shop->EquipedProducts().empty());
  EXPECT_EQ(Stored("skin_id"), 3);
}

TEST_F(ShopTest, APurchaseChargesGrantsEquipsSucceedsAndTellsInThatOrder) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 100.0f, 2);
  MakeShop({&standard, &red});
  SetWallet(100);
  // The listeners are added after SetWallet, which would otherwise record a "charge" of its own.
  truck->OnAddGlobalMoney.Add([this](int, float) { calls.push_back("charge"); });
  truck->_visualModule.OnSetSkin.Add([this](const PlayerSkin&) { calls.push_back("handle"); });
  shop->OnBuyProduct.Add([this] { calls.push_back("event"); });
  shop->BuyHandler(
      &red,
      [this, &red] {
        // Looks at the stored flag from inside the callback, which is how the equip step is placed
        // before success without an event of its own.
        calls.push_back(Stored(red.Key("_equiped")) == 1 ? "equipped, then success" : "success");
      },
      false, 0.0f);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"charge", "handle", "equipped, then success", "event"}));
}

TEST_F(ShopTest, APurchaseReachesTheStoreInOneFlush) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 100.0f, 2);
  MakeShop({&standard, &red});
  SetWallet(100);
  // Puts the 100 into the file and leaves nothing pending, so what follows is the purchase's work
  // alone.
  store().Flush();
  const std::size_t before = Flushes();
  // What a store opened from the file holds, as after a crash.
  const auto fromFile = [this](const std::string& key) {
    // A context of its own reads the file anew, so changes still held in memory by the first store
    // don't show. A key that isn't in the file gives -1.
    engine::Context other;
    auto& reopened = other.Get<engine::KeyValueStore>();
    reopened.SetDataDirectory(dataDir);
    return reopened.GetInt(key, -1);
  };
  std::vector<int> seenBeforeTheFlush;
  shop->BuyHandler(
      &red,
      [&] {
        // Read during the success step, when the purchase has been made in memory but not yet
        // flushed.
        seenBeforeTheFlush = {fromFile("money"), fromFile(standard.Key("_equiped")),
                              fromFile(red.Key("_equiped")), fromFile("skin_id")};
      },
      false, 0.0f);
  // The file still holds the state before the purchase: the old money and no trace of the skins. A
  // stop at this point would lose the purchase as a whole and not half of it.
  EXPECT_EQ(seenBeforeTheFlush, (std::vector<int>{100, -1, -1, -1}));
  EXPECT_EQ(Flushes() - before, 1u);
  EXPECT_EQ(fromFile("money"), 0);
  EXPECT_EQ(fromFile(standard.Key("_equiped")), 0);
  EXPECT_EQ(fromFile(red.Key("_equiped")), 1);
  EXPECT_EQ(fromFile("skin_id"), 2);

  // Through the product: the success step's flush is the only one.
  SkinProduct& blue = Skin("blue", 42, 0.0f, 3);
  // The starting count for the second purchase, which goes through Buy and so adds the product's
  // own storing of its flag.
  const std::size_t second = Flushes();
  Buy(blue);
  EXPECT_EQ(Flushes() - second, 1u);
  EXPECT_EQ(fromFile(blue.Key()), 1);
  EXPECT_EQ(fromFile(red.Key("_equiped")), 0);
}

TEST_F(ShopTest, SelectingKeepsOneItemPerClassAndTogglesOnlyNonSkins) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 0.0f, 2);
  OfflineBoostProduct& x2 = Product<OfflineBoostProduct>("OfflineBoostProduct", "x2", 60, 0.0f,
                                                         ",\"_offlineProfitMultiplier\": 2");
  MakeShop({&standard, &red}, {&x2});
  Buy(red);
  Buy(x2);
  EXPECT_FLOAT_EQ(OfflineProfitSettings::GetOfflineBoost(ctx), 2.0f);
  EXPECT_TRUE(x2.IsEquiped()) << "a first purchase equips the boost";

  // Red is selected right after, which pushes the default skin out: two skins can't be selected
  // together, while a boost can stand beside one.
  standard.Select(ProductBase::Action{});
  red.Select(ProductBase::Action{});
  red.Select(ProductBase::Action{});
  EXPECT_TRUE(red.IsSelected) << "a skin selected twice stays selected";
  EXPECT_FALSE(standard.IsSelected);
  x2.Select(ProductBase::Action{});
  EXPECT_TRUE(x2.IsSelected);
  x2.Select(ProductBase::Action{});
  EXPECT_FALSE(x2.IsSelected) << "the boost toggles";
  // x2 is still in the list though its IsSelected is false: the toggle changes the flag and not
  // the list.
  EXPECT_EQ(shop->SelectedProducts(), (ItemList{&red, &x2}));

  // Equipping toggles the boost and sets the multiplier at every request.
  OfflineProfitSettings::SetOfflineBoost(ctx, 1.0f);
  x2.Equip();
  EXPECT_FALSE(x2.IsEquiped());
  EXPECT_FLOAT_EQ(OfflineProfitSettings::GetOfflineBoost(ctx), 2.0f);
  // The same holds for equipping: x2 was switched off but keeps its place in the list.
  EXPECT_EQ(shop->EquipedProducts(), (ItemList{&red, &x2}));
}

TEST_F(ShopTest, TheSkinEventCountsBoughtSkinsWhenTheHandlerRuns) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 100.0f, 2);
  SkinProduct& gift = Skin("gift", 41, 0.0f, 3, ",\"_isRv\": true");
  MakeShop({&standard, &red, &gift});
  SetWallet(100);
  Buy(red);
  Buy(gift);
  const auto& sent = ctx.Get<engine::Analytics>().Sent();
  std::vector<int> counts;
  std::vector<std::string> names;
  for (const auto& s : sent) {
    // Other events are sent as well; only the skin event's item name and its count are compared.
    if (s.event.name() != "skin_purchase") continue;
    counts.push_back(*s.event.ints().at(1));
    names.push_back(*s.event.strings().at(0));
  }
  // Red is counted before it is marked as bought, so only the default skin is there: 1. The
  // rewarded gift is marked first and then counted with the default skin and red: 3.
  EXPECT_EQ(counts, (std::vector<int>{1, 3}));
  EXPECT_EQ(names, (std::vector<std::string>{"red", "gift"}));
}

TEST_F(ShopTest, TheUnlockControlsGoAFrameAfterTheLastSkinToWinIsBought) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 10.0f, 2);
  // Hidden while it isn't bought, so it doesn't count as a skin to win and red is the last one.
  SkinProduct& hidden = Skin("hidden", 43, 10.0f, 3, ",\"_hideIfNotBought\": true");
  MakeShop({&standard, &red, &hidden});
  Frames(2);
  EXPECT_TRUE(unlockControls->activeSelf());
  SetWallet(10);
  Buy(red);
  // Still on directly after the purchase: the controls are switched in a frame, not by the
  // purchase.
  EXPECT_TRUE(unlockControls->activeSelf());
  Frames(1);
  EXPECT_FALSE(unlockControls->activeSelf());
}

TEST_F(ShopTest, ALaterShopDestroysItselfAndTakesNoPart) {
  // Has to exist before MakeShop, which passes it to the first shop through BeforeShopAwakes.
  freeMoney = &Make("free money").AddComponent<FreeMoneyButton>();
  MakeShop();
  ShopBase* first = shop;
  engine::GameObject& again = Make("shop 2");
  // Off while the fields are filled, so the second shop awakes with the same truck and button as
  // the first and could do the same work.
  again.SetActive(false);
  auto& second = again.AddComponent<ShopBase>();
  second._player = truck;
  second.freeMoneyButton = freeMoney;
  again.SetActive(true);
  RunEventLog trace(ctx);
  SetWallet(0);
  // Had both shops subscribed to this button, the wallet would hold 500.
  freeMoney->OnTakeMoney.Invoke(250, 1.0f);
  EXPECT_EQ(truck->GlobalMoneyCount(), 250) << "the free money is paid once";
  ASSERT_EQ(trace.Count("money"), 1u);
  EXPECT_EQ(trace.Named("money")[0].Text("reason"), "free");
  EXPECT_EQ(ShopBase::Instance(ctx), first);
  EXPECT_TRUE(second.IsDestroyed());
  // The second one subscribed nothing to the wallet.
  EXPECT_EQ(truck->OnAddGlobalMoney.Count(), 1u);
}

}  // namespace
}  // namespace towline
