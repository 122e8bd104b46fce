// The shop's buttons, screens and equip button, and the random unlock's
// walk: clicks and their delay, price and sale texts, badges and panels,
// screens built twice, what one equip click equips, the walk's steps on a
// seeded generator, a hidden screen, a click mid-walk and nothing left to
// win.
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Random.h"
#include "game/interface/ShopScreens.h"
#include "tests/game/interface/ShopFixture.h"

namespace towline {
namespace {

// Builds the shop's buttons, item screen, equip button and preview window by hand and drives them
// with clicks, frames and clock steps. A screen is set up in two stages: MakeSkinsScreen makes it
// and remembers its products, then MakeShopWithScreen makes the shop and connects the two.
// MakeSkinsScreen must run first, because BeforeShopAwakes hands its unlock button to the shop. A
// click takes effect only after its animation, so the tests run kClickFrames before they look at
// the wallet or the products. The random unlock tests add six skins and a seeded generator, and
// follow the walk frame by frame.
constexpr int kClickFrames = 31;  // 0.5 s at 60 frames a second, and one

class ShopScreensTest : public testing::ShopFixture {
 protected:
  // A button for `product`, with its texts and panels, made as a scene
  // makes one (fields first, then the object switched on).
  template <class B>
  B& MakeButton(ProductBase* product, const std::string& name = "button") {
    engine::GameObject& object = Make(name);
    object.SetActive(false);
    B& button = object.AddComponent<B>();
    button._name.plain = &Make("name", &object.transform()).AddComponent<engine::Text>();
    button._price.plain = &Make("price", &object.transform()).AddComponent<engine::Text>();
    button._salePercent.plain = &Make("percent", &object.transform()).AddComponent<engine::Text>();
    button._saleTimer.plain = &Make("timer", &object.transform()).AddComponent<engine::Text>();
    button._salePanel = Panel("sale", object, false);
    button._rvPanel = Panel("rv", object, false);
    // The one panel that starts on. Tests of the panels therefore see a real change when a
    // rewarded or bought product turns it off and another panel on.
    button._defaultPricePanel = Panel("price panel", object, true);
    button._boughtPanel = Panel("bought", object, false);
    // Dollars alone get a format, so 80 shows as "80$" while a price in diamonds finds none.
    button.PriceFormats = {{MoneyType::dollars, "{0}$"}};
    // Decided at compile time: for a B that isn't an ItemShopButton the branch is dropped, so that
    // class need not have these three fields.
    if constexpr (std::is_base_of_v<ItemShopButton, B>) {
      button._highlightPanel = Panel("highlight", object, false);
      button._selectionPanel = Panel("selection", object, false);
      button._equippedPanel = Panel("equipped", object, false);
    }
    object.SetActive(true);
    // With a null product the button stays without Init. The screen's template and the unlock
    // button are made this way, as is a button whose text is changed before its first Init.
    if (product != nullptr) button.Init(product, false);
    return button;
  }
  engine::GameObject* Panel(const std::string& name, engine::GameObject& parent, bool on) {
    engine::GameObject& panel = Make(name, &parent.transform());
    panel.SetActive(on);
    return &panel;
  }
  static bool On(const engine::Ref<engine::GameObject>& object) { return object->activeSelf(); }
  // Reads the plain text, the half of the pair that MakeButton fills.
  static std::string TextOf(const TextPair& pair) { return pair.plain->text; }

  // The skins screen with a button template, a scroll view and the unlock
  // button, built by the skin handler from `skins`.
  void MakeSkinsScreen(const std::vector<ProductBase*>& skins, RandomSkinProduct* unlock) {
    engine::GameObject& screenObject = Make("skins screen");
    // Kept off until the fields below are filled, as in MakeButton.
    screenObject.SetActive(false);
    screen = &screenObject.AddComponent<SkinsShopScreen>();
    screen->Visual = &screenObject;
    engine::GameObject& content = Make("content", &screenObject.transform());
    // Twice the viewport's width: six buttons of 200 fill the 1200 and three fit in the 600, so
    // there is something to scroll.
    content.AddComponent<engine::RectTransform>().sizeDelta = {1200.0f, 200.0f};
    engine::GameObject& viewport = Make("viewport", &screenObject.transform());
    viewport.AddComponent<engine::RectTransform>().sizeDelta = {600.0f, 200.0f};
    scroll = &screenObject.AddComponent<engine::ScrollRect>();
    scroll->content = content.GetComponent<engine::RectTransform>();
    scroll->viewport = viewport.GetComponent<engine::RectTransform>();
    screen->_scroll = scroll;
    screen->ButtonsParent = &content.transform();
    // Has no product and no parent, so it isn't one of the content's own buttons.
    ItemShopButton& templateButton = MakeButton<ItemShopButton>(nullptr, "template");
    templateButton.gameObject().AddComponent<engine::RectTransform>();
    templateButton._rect = templateButton.gameObject().GetComponent<engine::RectTransform>();
    screen->ButtonPrefab = &templateButton;
    failPanel = &Make("fail panel").AddComponent<PanelBase>();
    // Starts off, so that a failed unlock can be seen to switch it on.
    failPanel->gameObject().SetActive(false);
    failPanel->Visual = &failPanel->gameObject();
    screen->RandomFailMessagePanel = failPanel;
    if (unlock != nullptr) {
      unlockButton = &MakeButton<UnlockRandomButton>(nullptr, "unlock");
      // Item buttons left at the default refuse to buy, so the permission is given here
      // explicitly.
      unlockButton->canBuy = true;
      unlockButton->_targetProduct = {unlock->path(), unlock};
      screen->_randomItemButton = unlockButton;
    }
    screenObject.SetActive(true);
    // Kept for MakeShopWithScreen, which gives the same list to the shop and to the screen, so
    // buttons and skin handler agree on the products.
    skinScreenProducts = skins;
    pendingScreen = true;
  }
  // Puts the buttons into the shop's fields before it awakes. The unlock button is passed on only
  // if a screen made one; the equip button is made here, so `equip` is null until a test makes its
  // shop.
  void BeforeShopAwakes(ShopBase& s) override {
    if (unlockButton != nullptr) s.unlockRandomButton = unlockButton;
    equip = &Make("equip").AddComponent<EquipButton>();
    s.equipButton = equip;
  }
  // The shop with the skins screen made above as the skin handler's.
  void MakeShopWithScreen(RandomSkinProduct* unlock) {
    // Needs MakeSkinsScreen before it: `screen` is dereferenced below and the product list is read
    // here.
    MakeShop(skinScreenProducts);
    skinHandler->_screenIsNeeded = true;
    skinHandler->Screen = screen;
    // Makes the buttons, one for each product, so it has to come before the loop below that places
    // them.
    screen->Init(skinScreenProducts);
    random->_skinShopScreen = screen;
    if (unlock != nullptr) random->AvaibleProducts.AvaibleProducts = {{unlock->path(), unlock}};
    for (std::size_t i = 0; i < screen->Buttons.size(); ++i) {
      // Places the buttons by hand in a row: six of them stand at x = 100, 300, 500, 700, 900 and
      // 1100, each 200 wide, which spans the 1200 of the content without gaps.
      screen->Buttons[i]->Rect()->anchoredPosition = {100.0f + 200.0f * static_cast<float>(i), 0};
      screen->Buttons[i]->Rect()->sizeDelta = {200.0f, 200.0f};
    }
  }
  // Runs frames until the walk and its blinking are over (at most `limit`).
  std::vector<ItemShopButton*> WalkHighlights(int limit = 600) {
    std::vector<ItemShopButton*> seen;
    // The first frame is run even when no walk is going on, so the call also works right after a
    // request.
    for (int i = 0; i < limit && (screen->RandomBuyRunning() || i == 0); ++i) {
      Frames(1);
      // Highlights seen while the sequence isn't active are left out of the list.
      if (!screen->_randomItemAnimSequence.IsActive()) continue;
      for (const auto& b : screen->Buttons) {
        // A button lit for many frames in a row gives one entry, but a return to it gives another:
        // A, A, B, A is recorded as A, B, A.
        if (b->Highlighted() && (seen.empty() || seen.back() != b.Get())) seen.push_back(b.Get());
      }
    }
    Frames(2);
    return seen;
  }

  SkinsShopScreen* screen = nullptr;
  engine::ScrollRect* scroll = nullptr;
  PanelBase* failPanel = nullptr;
  // Null unless MakeSkinsScreen got an unlock product; BeforeShopAwakes relies on that.
  UnlockRandomButton* unlockButton = nullptr;
  EquipButton* equip = nullptr;
  std::vector<ProductBase*> skinScreenProducts;
  bool pendingScreen = false;
};

// Each sale takes 100 and pays out 250, so one request adds 150: 1000, 1150, 1300.
TEST_F(ShopScreensTest, TwoClicksInHalfASecondMakeOneRequest) {
  DollarsProduct& pack = Product<DollarsProduct>("DollarsProduct", "pack", 30, 100.0f,
                                                 ",\"_rewardDollarsCount\": 250");
  MakeShop();
  auto& button = MakeButton<ConsumableShopButton>(&pack);
  SetWallet(1000);
  button.Buy();
  Frames(10);
  button.Buy();
  // Runs 19 more frames, 29 since the first click, which is just short of the 30 frames that make
  // half a second.
  Frames(kClickFrames - 10 - 2);
  EXPECT_EQ(truck->GlobalMoneyCount(), 1000) << "the request waits for the click animation";
  // Now 60 frames after the first click and 50 after the second. Had the second click made its own
  // request, that would be done too and the wallet would hold 1300.
  Frames(kClickFrames);
  EXPECT_EQ(truck->GlobalMoneyCount(), 1150);
  // The first click has run its course, so this one counts again.
  button.Buy();
  Frames(kClickFrames);
  EXPECT_EQ(truck->GlobalMoneyCount(), 1300);
}

TEST_F(ShopScreensTest, ASaleShowsItsPercentageUntilTheStepAfterItsEnd) {
  SkinProduct& red = Skin("red", 40, 100.0f, 2, ",\"_priceWithSale\": 80, \"_saleDuration\": 2000");
  // Both prices are 0, so working out a percentage from them would divide 0 by 0.
  SkinProduct& free = Skin("free", 41, 0.0f, 3, ",\"_priceWithSale\": 0, \"_saleDuration\": 2000");
  MakeShop();
  // The sales start before the buttons are made, so Init already finds the sale price and "80$" is
  // there without a frame.
  red.EnableSale();
  free.EnableSale();
  auto& button = MakeButton<ItemShopButton>(&red);
  auto& zero = MakeButton<ItemShopButton>(&free, "zero");
  EXPECT_EQ(TextOf(button._price), "80$");
  // The panel, percentage and timer are checked after frames have run, unlike the price. The timer
  // still shows the full two seconds, since frames don't move the clock.
  Frames(3);
  EXPECT_TRUE(On(button._salePanel));
  EXPECT_EQ(TextOf(button._salePercent), "-20%");
  EXPECT_EQ(TextOf(button._saleTimer), "00:00:02");
  EXPECT_EQ(TextOf(zero._salePercent), "-0%") << "a 0 price's percentage is 0";
  // Lands exactly on the end of the sale, which no longer counts as part of it.
  Advance(2000);
  Frames(2);
  EXPECT_FALSE(On(button._salePanel));
  EXPECT_EQ(TextOf(button._price), "100$");
}

TEST_F(ShopScreensTest, APriceWithoutItsCurrencysFormatKeepsItsText) {
  SkinProduct& gem = Skin("gem", 40, 100.0f, 2, ",\"_priceType\": \"diamonds\"");
  MakeShop();
  // Made without a product so that the text can be set before the first Init; otherwise "before"
  // would hide what Init itself wrote.
  auto& button = MakeButton<ItemShopButton>(nullptr);
  button._price.plain->text = "before";
  button.Init(&gem, false);
  EXPECT_EQ(TextOf(button._price), "before");
}

TEST_F(ShopScreensTest, PanelsFollowTheProductEachStep) {
  SkinProduct& red = Skin("red", 40, 100.0f, 2);
  DollarsProduct& gift =
      Product<DollarsProduct>("DollarsProduct", "gift", 30, 0.0f, ",\"_isRv\": true");
  MakeShop({&red});
  auto& button = MakeButton<ItemShopButton>(&red);
  auto& rewarded = MakeButton<ConsumableShopButton>(&gift, "rewarded");
  Frames(2);
  EXPECT_TRUE(On(button._defaultPricePanel));
  EXPECT_FALSE(On(button._boughtPanel));
  EXPECT_TRUE(On(rewarded._rvPanel));
  EXPECT_FALSE(On(rewarded._defaultPricePanel));
  SetWallet(100);
  // Bought through the product and not through the button, so the panels can only change because
  // the button looks at its product in later frames.
  red.Buy({}, false, 0.0f, {});
  Frames(2);
  EXPECT_FALSE(On(button._defaultPricePanel));
  EXPECT_TRUE(On(button._boughtPanel));
  EXPECT_TRUE(On(button._equippedPanel));
  EXPECT_FALSE(On(button._selectionPanel));
}

// Neither button gets canBuy. A click on the unbought skin then does nothing, while the default
// skin, owned from the start, can still be selected.
TEST_F(ShopScreensTest, AnItemButtonThatMayNotBuySelectsOnlyWhatIsBought) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 100.0f, 2);
  MakeShop({&standard, &red});
  auto& redButton = MakeButton<ItemShopButton>(&red);
  auto& standardButton = MakeButton<ItemShopButton>(&standard, "standard");
  // Exactly the price of the red skin, so a lack of money can't be the reason it isn't sold.
  SetWallet(100);
  redButton.Buy();
  Frames(kClickFrames);
  EXPECT_EQ(truck->GlobalMoneyCount(), 100);
  EXPECT_FALSE(red.IsSelected);
  standardButton.Buy();
  Frames(kClickFrames);
  EXPECT_TRUE(standard.IsSelected);
}

TEST_F(ShopScreensTest, AScreenBuiltTwiceHoldsTheSecondButtonsOnly) {
  SkinProduct& a = Skin("a", 40, 10.0f, 1);
  SkinProduct& b = Skin("b", 41, 10.0f, 2);
  SkinProduct& c = Skin("c", 42, 10.0f, 3);
  MakeSkinsScreen({&a, &b}, nullptr);
  MakeShop();
  screen->Init({&a, &b});
  // A copy of the list, because the second Init replaces the screen's own and the old handles are
  // still needed below.
  const auto first = screen->Buttons;
  screen->Init({&c});
  ASSERT_EQ(screen->Buttons.size(), 1u);
  EXPECT_EQ(screen->Buttons[0]->TargetProduct(), &c);
  // The old buttons are looked at a frame later, which leaves time for a destruction that isn't
  // carried out at once.
  Frames(1);
  for (const auto& old : first) EXPECT_FALSE(old.IsAlive());
}

TEST_F(ShopScreensTest, OneEquipClickEquipsWhatWasSelectedAndLeavesWhatIsOn) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 0.0f, 2);
  OfflineBoostProduct& x2 = Product<OfflineBoostProduct>("OfflineBoostProduct", "x2", 60, 0.0f,
                                                         ",\"_offlineProfitMultiplier\": 2");
  MakeShop({&standard, &red}, {&x2});
  // Both cost nothing and are equipped by their purchase, so the test starts with the red skin and
  // the boost on.
  red.Buy({}, false, 0.0f, {});
  x2.Buy({}, false, 0.0f, {});
  standard.Select(ProductBase::Action{});
  Frames(2);
  EXPECT_TRUE(equip->IsActive());
  // Selects a boost that is already equipped. Calling Equip on it would toggle it off, so the
  // click has to leave it alone.
  x2.Select(ProductBase::Action{});
  int refreshed = 0;
  // Selecting a skin again keeps it selected, so this only adds a callback, which has to run once
  // in all.
  standard.Select([&refreshed] { ++refreshed; });
  equip->EquipSelectedProduct_ClickHandler();
  EXPECT_TRUE(standard.IsEquiped());
  EXPECT_EQ(Stored("skin_id"), 0);
  EXPECT_FALSE(red.IsEquiped());
  EXPECT_TRUE(x2.IsEquiped()) << "an equipped boost selected beside a skin stays on";
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(shop->SelectedProducts().empty());
  EXPECT_FALSE(x2.IsSelected);
  // The equip button reacts to the emptied selection in its next frame, not during the click.
  Frames(1);
  EXPECT_FALSE(equip->IsActive());
}

// Each look waits for the clip before it; the waits hold the button's
// animation weakly and let go of it once each (a double release freed it
// under the button).
TEST_F(ShopScreensTest, TheEquipButtonsLooksFollowTheClickAndLetGoOfTheirAnimation) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 0.0f, 2);
  MakeShop({&standard, &red});
  auto& animation = equip->gameObject().AddComponent<engine::Animation>();
  for (const char* name : {"click", "on", "off"}) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    // 0.2 s is 12 frames at 60 a second; the frame counts below are chosen around that.
    clip->length = 0.2f;
    animation.AddClip(clip);
  }
  Frames(1);  // the button turns inactive, with no look yet
  // The button's handle is the only one added below.
  const long held = animation.Anchor().use_count() + 1;
  // Set only after the frame above has passed, so the button's first change to inactive plays no
  // clip and the first look is the "on" that follows.
  equip->selfAnimation = &animation;
  equip->clickAnimation = "click";
  equip->activeAnimation = "on";
  equip->inactiveAnimation = "off";
  red.Buy({}, false, 0.0f, {});
  standard.Select(ProductBase::Action{});
  Frames(2);
  EXPECT_TRUE(animation.IsPlaying("on"));
  // More than the 12 frames of the "on" clip, so the click starts with nothing to wait for.
  Frames(20);
  equip->EquipSelectedProduct_ClickHandler();
  EXPECT_TRUE(animation.IsPlaying("click"));
  // About half of the click clip: the selection is already empty, yet "off" must not cut in.
  Frames(6);
  EXPECT_TRUE(animation.IsPlaying("click")) << "the inactive look waits for the click";
  // 16 frames since the click. The 12 of the click clip are over and "off" has begun, but hasn't
  // run out.
  Frames(10);
  EXPECT_TRUE(animation.IsPlaying("off"));
  // Lets "off" end as well, so that no wait is pending when the handles are counted. A wait that
  // kept its handle would leave the count higher, a double release lower.
  Frames(20);
  EXPECT_EQ(animation.Anchor().use_count(), held);
}

TEST_F(ShopScreensTest, ThePreviewWindowShowsTheEquipFormOnlyForAPreviewedProduct) {
  SkinProduct& red = Skin("red", 40, 0.0f, 2);  // no preview model
  MakeShop({&red});
  engine::GameObject& windowObject = Make("window");
  auto& window = windowObject.AddComponent<PreviewWindow>();
  window._inactiveEquipButton = &Make("inactive");
  window._activeEquipButton = &Make("active");
  // One form starts off and the other stays on, the reverse of what is expected without a
  // previewed product, so both checks need the window to switch them.
  window._inactiveEquipButton->SetActive(false);
  Frames(2);
  EXPECT_TRUE(window._inactiveEquipButton->activeSelf());
  EXPECT_FALSE(window._activeEquipButton->activeSelf());
  window.Preview(&red, false);
  // The product counts as previewed even though there is no model, and the equip form follows the
  // product.
  EXPECT_EQ(window.Model(), nullptr) << "a missing preview model makes nothing";
  Frames(2);
  EXPECT_TRUE(window._activeEquipButton->activeSelf());
  EXPECT_FALSE(window._inactiveEquipButton->activeSelf());
}

TEST_F(ShopScreensTest, ADestroyedButtonIgnoresItsPendingClickAndSaleEnd) {
  SkinProduct& red = Skin("red", 40, 100.0f, 2, ",\"_priceWithSale\": 80, \"_saleDuration\": 1000");
  MakeShop({&red});
  red.EnableSale();
  auto& button = MakeButton<ItemShopButton>(&red);
  // Together with a wallet of 100 against a sale price of 80, this makes the click one that would
  // sell if the button lived.
  button.canBuy = true;
  SetWallet(100);
  button.Buy();
  // Destroyed while the click's half second is still running and while the sale's end is still to
  // come, so both have to cope with a button that is gone.
  ctx.Destroy(button.gameObject());
  Frames(kClickFrames);
  EXPECT_EQ(truck->GlobalMoneyCount(), 100);
  Advance(1000);
  EXPECT_FLOAT_EQ(red.FinalPrice(), 100.0f);  // runs the dead button's refresh slot
}

TEST_F(ShopScreensTest, TheDefaultSkinButtonPreviewsTheTrucksOwnModel) {
  SkinProduct& standard = DefaultSkin();
  MakeShop({&standard});
  auto& window = Make("window").AddComponent<PreviewWindow>();
  window._pointForPreviewPrefab = &Make("point").transform();
  engine::GameObject& full = Make("full preview");
  engine::GameObject& object = Make("default skin");
  object.SetActive(false);
  auto& button = object.AddComponent<DefaultSkinShopButton>();
  button._targetProduct = {standard.path(), &standard};
  button._previewWindow = &window;
  button._fullPreviewParent = &full.transform();
  button._carBodyParentForPreview = &Make("body", &full.transform()).transform();
  button._carWheelsParentPreview = &Make("wheels", &full.transform()).transform();
  // Takes the truck and not a product; the product comes from _targetProduct, which must be set
  // before.
  button.Init(truck);
  object.SetActive(true);
  EXPECT_EQ(button.PreviewModel(), nullptr) << "the button shows no product model";
  EXPECT_EQ(window.Model(), nullptr) << "the preview waits a frame";
  Frames(1);
  EXPECT_EQ(window.Previewing(), &standard);
  ASSERT_NE(window.Model(), nullptr);
  // The copy is made from the parent of body and wheels, so both come along with it.
  EXPECT_EQ(window.Model()->name(), "full preview(Clone)") << "a copy of the whole model";
  EXPECT_EQ(button._currentSkin.ID(), 0);
}

TEST_F(ShopScreensTest, ShowingTheSkinsScreenPreviewsTheEquippedSkin) {
  SkinProduct& standard = DefaultSkin();
  SkinProduct& red = Skin("red", 40, 0.0f, 2);
  MakeSkinsScreen({&standard, &red}, nullptr);
  MakeShopWithScreen(nullptr);
  auto& window = Make("window").AddComponent<PreviewWindow>();
  // The screen made these buttons from its template, which has no preview window, so each gets it
  // here.
  for (const auto& b : screen->Buttons) b->SetPreviewWindow(&window);
  red.Buy({}, false, 0.0f, {});
  screen->Show();
  EXPECT_EQ(window.Previewing(), nullptr) << "only with _setPreviewOnStart";
  screen->_setPreviewOnStart = true;
  // Shown a second time, now with the flag: the preview follows what is equipped, so it is the red
  // skin and not the first button's.
  screen->Show();
  EXPECT_EQ(window.Previewing(), &red);
}

// ---- the random unlock ----------------------------------------------------------

class RandomUnlockTest : public ShopScreensTest {
 protected:
  // Six skins on the screen; `owned` of them already bought.
  void MakeSixSkins(int owned, int seed = 7) {
    // Seeded before anything is made, so each run with the same seed walks the same way.
    ctx.random().Seed(static_cast<std::uint32_t>(seed));
    for (int i = 0; i < 6; ++i) {
      // The last argument is the number stored as skin_id. It repeats after four, so skins 4 and 5
      // get 0 and 1 like the first two; the product ids 40 to 45 stay distinct.
      skins.push_back(&Skin("skin" + std::to_string(i), 40 + i, 10.0f, i % 4));
      // Writes the same flag a purchase would, before the shop exists. With `owned` at 4, skins 4
      // and 5 are left to win.
      if (i < owned) store().SetInt(skins.back()->Key(), 1);
    }
    unlock = &Product<RandomSkinProduct>("RandomSkinProduct", "random", 20, 500.0f);
    MakeSkinsScreen({skins.begin(), skins.end()}, unlock);
    MakeShopWithScreen(unlock);
  }
  // Waits out the click animation, so on return the request has been made and a walk, if any, is
  // under way.
  void ClickUnlock() {
    unlockButton->Buy();
    Frames(kClickFrames);
  }

  std::vector<ProductBase*> skins;
  RandomSkinProduct* unlock = nullptr;
};

TEST_F(RandomUnlockTest, TheWalkAlternatesBetweenTwoCandidatesAndBuysWhereItEnds) {
  for (int seed : {1, 2, 3, 4, 5, 6}) {
    // The list holds pointers into the scene destroyed on the next line. The store is emptied too,
    // or the skin won with the last seed would count as bought and leave fewer candidates.
    skins.clear();
    ctx.DestroyAllImmediate();
    store().DeleteAll();
    unlockButton = nullptr;
    MakeSixSkins(4, seed);
    RunEventLog trace(ctx);
    SetWallet(500);
    ClickUnlock();
    EXPECT_EQ(truck->GlobalMoneyCount(), 0) << seed;
    const auto seen = WalkHighlights();
    const auto unlocks = trace.Named("unlock");
    ASSERT_EQ(unlocks.size(), 1u) << seed;
    const int steps = static_cast<int>(unlocks[0].Int("steps"));
    EXPECT_GE(steps, 12) << seed;
    EXPECT_LE(steps, 24) << seed;
    ASSERT_GE(seen.size(), 2u) << seed;
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << seed;
    const std::vector<ProductBase*> candidates = {skins[4], skins[5]};
    // The walk starts on skin 4 and changes sides with each step, so an odd count ends on 4 and an
    // even one on 5: 13 steps give index 12 % 2 = 0, 12 steps give 11 % 2 = 1.
    ProductBase* won = candidates[static_cast<std::size_t>((steps - 1) % 2)];
    EXPECT_TRUE(won->IsBought()) << seed;
    EXPECT_EQ(unlocks[0].Text("item"), won->NonLocalizedVisibleName()) << seed;
    // The index of the other candidate, which was lit on the way but must not be bought.
    EXPECT_FALSE(candidates[static_cast<std::size_t>(steps % 2)]->IsBought()) << seed;
    EXPECT_EQ(truck->GlobalMoneyCount(), 0) << "the won skin costs nothing";
    EXPECT_TRUE(dynamic_cast<SkinProduct*>(won)->IsEquiped()) << seed;
    EXPECT_GE(scroll->horizontalNormalizedPosition(), 0.0f);
    EXPECT_LE(scroll->horizontalNormalizedPosition(), 1.0f);
  }
}

TEST_F(RandomUnlockTest, WithOneCandidateTheFirstStepChoosesIt) {
  MakeSixSkins(5);
  RunEventLog trace(ctx);
  SetWallet(500);
  ClickUnlock();
  WalkHighlights();
  ASSERT_EQ(trace.Count("unlock"), 1u);
  // With nothing to alternate with, the walk ends after one step instead of the usual 12 to 24.
  EXPECT_EQ(trace.Named("unlock")[0].Int("steps"), 1);
  EXPECT_TRUE(skins[5]->IsBought());
}

TEST_F(RandomUnlockTest, AHiddenScreenBuysACandidateAtOnce) {
  MakeSixSkins(4);
  // The unlock button isn't a child of the screen, so it can still be clicked.
  screen->gameObject().SetActive(false);
  SetWallet(500);
  ClickUnlock();
  // Unequal means exactly one of the two is bought. Which one is left open, since it depends on
  // the generator.
  EXPECT_TRUE(skins[4]->IsBought() != skins[5]->IsBought());
  EXPECT_FALSE(screen->RandomBuyRunning());
  for (const auto& b : screen->Buttons) EXPECT_FALSE(b->Highlighted());
}

TEST_F(RandomUnlockTest, AClickMidWalkChargesNothing) {
  MakeSixSkins(4);
  RunEventLog trace(ctx);
  // Enough for two unlocks, so a second charge would show and not fail for lack of money.
  SetWallet(1000);
  ClickUnlock();
  EXPECT_TRUE(screen->RandomBuyRunning());
  ClickUnlock();
  EXPECT_EQ(truck->GlobalMoneyCount(), 500);
  WalkHighlights();
  EXPECT_EQ(truck->GlobalMoneyCount(), 500);
  EXPECT_EQ(trace.Count("unlock"), 1u);
  // The two flags are added as numbers: 1 means the second click won nothing either.
  EXPECT_EQ(skins[4]->IsBought() + skins[5]->IsBought(), 1);
}

TEST_F(RandomUnlockTest, NothingLeftToWinShowsTheFailureAndSwitchesTheButtonOff) {
  MakeSixSkins(5);
  SetWallet(1000);
  // Wins the last skin and brings the wallet from 1000 to 500, the amount that must still be there
  // at the end.
  ClickUnlock();
  WalkHighlights();
  EXPECT_TRUE(skins[5]->IsBought());
  // All bought now: a request (as the handler makes it) finds nothing.
  unlockButton->gameObject().SetActive(true);
  // Asked of the screen directly, so no click takes a price first; the failure itself must leave
  // the wallet alone.
  screen->BuyRandom(true, 0.0f);
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Warning, "Can't buy random item"));
  EXPECT_TRUE(failPanel->IsActive());
  EXPECT_FALSE(unlockButton->gameObject().activeSelf());
  EXPECT_EQ(truck->GlobalMoneyCount(), 500) << "the price is not given back";
}

TEST_F(RandomUnlockTest, TheButtonIsActiveExactlyWhileTheWalletHoldsThePrice) {
  MakeSixSkins(4);
  SetWallet(500);
  Frames(1);
  EXPECT_TRUE(unlockButton->IsActive());
  // One below the price of 500, to check the edge from the other side.
  SetWallet(499);
  Frames(1);
  EXPECT_FALSE(unlockButton->IsActive());
  // A click on the inactive button is made all the same; it may neither charge nor start a walk.
  ClickUnlock();
  EXPECT_EQ(truck->GlobalMoneyCount(), 499);
  EXPECT_FALSE(screen->RandomBuyRunning());
}

}  // namespace
}  // namespace towline
