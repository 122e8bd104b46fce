// The legacy skin list: what the stored list unlocks, what a click selects,
// buys or ignores, the lines it logs, and what is stored and when.
#include <string>
#include <vector>

#include "engine/data/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/interface/SelectSkinScreen.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

PlayerSkin Skin(int id, bool isFree) {
  PlayerSkin skin;
  skin._id = id;
  skin._isFree = isFree;
  return skin;
}

class SelectSkinScreenTest : public engine::testing::EngineFixture {
 protected:
  // Skin 0 is free and is also the default; 1 and 2 have to be owned. Ids outside these three,
  // such as 42, are unknown to the catalogue.
  SelectSkinScreenTest() {
    catalogue.Skins = {Skin(0, true), Skin(1, false), Skin(2, false)};
    catalogue.DefaultSkin = Skin(0, true);
  }

  engine::KeyValueStore& store() { return ctx.Get<engine::KeyValueStore>(); }

  // A screen over locked buttons of `ids`, made the way a scene makes it.
  SelectSkinScreen& MakeScreen(const std::vector<int>& ids) {
    engine::GameObject& object = Make("skins");
    // Activation is when the screen reads the stored list and unlocks buttons, so the catalogue
    // and the buttons have to be in place first. The buttons begin locked, which makes an unlocked
    // one the screen's doing.
    object.SetActive(false);
    auto& screen = object.AddComponent<SelectSkinScreen>();
    screen.AvaibleSkins = {"skins.json", &catalogue};
    buttons.clear();
    for (int id : ids) {
      auto& button =
          Make("skin " + std::to_string(id), &object.transform()).AddComponent<SelectSkinButton>();
      button._skinId = id;
      button.Locked = true;
      screen.Buttons.emplace_back(&button);
      buttons.push_back(&button);
    }
    screen.OnSelectSkin.Add([this](int id) { selected.push_back(id); });
    object.SetActive(true);
    return screen;
  }

  // The screen logs its click lines at error level, so other levels are filtered out before
  // comparing.
  std::vector<std::string> ErrorLines() {
    std::vector<std::string> out;
    for (const engine::LogEntry& e : ctx.log().Captured()) {
      if (e.level == engine::LogLevel::Error) out.push_back(e.message);
    }
    return out;
  }

  PlayerSkinsSO catalogue{ctx};
  std::vector<SelectSkinButton*> buttons;
  std::vector<int> selected;
};

using Lines = std::vector<std::string>;
using Ids = std::vector<int>;

TEST_F(SelectSkinScreenTest, AClickSelectsBuysOrDoesNothing) {
  // State expected after a click. The selections and lines add up over both clicks, while owned
  // and locked are the values at that moment.
  struct Click {
    Ids selected;
    Lines lines;
    Ids owned;
    bool locked;
  };
  struct Case {
    const char* name;
    std::string stored;
    int id;
    Click first, second;
  };
  // A click on a locked skin buys it: it is selected and owned at once, but logs "Click" without
  // "Select". The second click finds it owned and adds "Select" and "Click", giving three lines in
  // all. Id 42 is ignored both times, though its button is unlocked from the start.
  const std::vector<Case> cases = {
      {"not in the catalogue", "", 42, {{}, {}, {}, false}, {{}, {}, {}, false}},
      {"free",
       "",
       0,
       {{0}, {"Select", "Click"}, {}, false},
       {{0, 0}, {"Select", "Click", "Select", "Click"}, {}, false}},
      {"owned",
       "[1]",
       1,
       {{1}, {"Select", "Click"}, {1}, false},
       {{1, 1}, {"Select", "Click", "Select", "Click"}, {1}, false}},
      {"locked",
       "",
       2,
       {{2}, {"Click"}, {2}, false},
       {{2, 2}, {"Click", "Select", "Click"}, {2}, false}},
      {"locked, another owned",
       "[1]",
       2,
       {{2}, {"Click"}, {1, 2}, false},
       {{2, 2}, {"Click", "Select", "Click"}, {1, 2}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store().DeleteAll();
    if (!c.stored.empty()) store().SetString("bought_skins", c.stored);
    // Flushing sets the pending count to zero, so the zero expected after the clicks shows that
    // buying wrote nothing.
    store().Flush();
    SelectSkinScreen& screen = MakeScreen({c.id});
    // Both records carry over from the row before and would add to this row's totals.
    selected.clear();
    ctx.log().ClearCaptured();
    const Click* steps[] = {&c.first, &c.second};
    for (const Click* step : steps) {
      buttons[0]->Click();
      EXPECT_EQ(selected, step->selected);
      EXPECT_EQ(ErrorLines(), step->lines);
      EXPECT_EQ(screen.BoughtSkins, step->owned);
      EXPECT_EQ(buttons[0]->Locked, step->locked);
    }
    EXPECT_EQ(store().PendingChanges(), 0u);  // a buy stores nothing
    ctx.DestroyAllImmediate();
  }
}

TEST_F(SelectSkinScreenTest, TheStoredListUnlocksFreeAndOwnedSkins) {
  struct Case {
    const char* name;
    const char* stored;  // null: nothing stored
    Ids owned;
    std::vector<bool> locked;  // buttons of skins 0, 1, 2
  };
  // Text that is not a whole list of numbers counts as nothing owned, and no part of it is kept:
  // "[1," does not yield 1. Skin 0 is unlocked in all the rows because it is free.
  const std::vector<Case> cases = {
      {"nothing stored", nullptr, {}, {false, true, true}},
      {"empty text", "", {}, {false, true, true}},
      {"two owned", "[1,2]", {1, 2}, {false, false, false}},
      {"one owned", "[2]", {2}, {false, true, false}},
      {"cut short", "[1,", {}, {false, true, true}},
      {"not a list", "{\"bought\": [1]}", {}, {false, true, true}},
      {"not ids", "[\"1\"]", {}, {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store().DeleteAll();
    if (c.stored != nullptr) store().SetString("bought_skins", c.stored);
    SelectSkinScreen& screen = MakeScreen({0, 1, 2});
    EXPECT_EQ(screen.BoughtSkins, c.owned);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->Locked, c.locked[i]) << "skin " << buttons[i]->SkinId();
    }
    // No button is locked by it.
    buttons[0]->Lock(false);
    buttons[1]->Lock(false);
    // Skin 1 is not free, and in several rows not owned either, yet it stays open after being
    // unlocked by hand: this call opens buttons and leaves the rest as they are.
    screen.UnlockButtons();
    EXPECT_FALSE(buttons[1]->Locked);
    ctx.DestroyAllImmediate();
  }
}

TEST_F(SelectSkinScreenTest, SaveStoresTheOwnedListUnflushedForTheNextScreen) {
  SelectSkinScreen& screen = MakeScreen({2});
  buttons[0]->Click();
  // Clears the pending changes first, so those counted below come from Save alone.
  store().Flush();
  screen.Save();
  EXPECT_EQ(store().GetString("bought_skins"), "[2]");
  EXPECT_GT(store().PendingChanges(), 0u);
  ctx.DestroyAllImmediate();

  // The next screen reads the list from the same store before any flush. It finds skin 2 owned, so
  // the first button, skin 1, stays locked.
  SelectSkinScreen& next = MakeScreen({1, 2});
  EXPECT_EQ(next.BoughtSkins, Ids{2});
  EXPECT_TRUE(buttons[0]->Locked);
  EXPECT_FALSE(buttons[1]->Locked);
}

class LegacySkinsSceneTest : public testing::SceneTest {};

TEST_F(LegacySkinsSceneTest, ItsButtonsSelectAndBuyThroughTheirClickLists) {
  // Ends the test here if the scene does not load, since the lookups below depend on it.
  ASSERT_NO_FATAL_FAILURE(LoadScene("legacy_skins"));
  auto* screen = ctx.FindObjectOfType<SelectSkinScreen>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->Buttons.size(), 4u);
  std::vector<int> ids;
  std::vector<bool> locked;
  for (const auto& b : screen->Buttons) {
    ASSERT_TRUE(b);
    ids.push_back(b->SkinId());
    locked.push_back(b->Locked);
  }
  // Two buttons share id 1, which lets the presses below tell owning a skin apart from unlocking a
  // button.
  EXPECT_EQ(ids, (Ids{0, 1, 1, 42}));
  // The unknown id's lookup gives the free default skin, so it shows unlocked.
  EXPECT_EQ(locked, (std::vector<bool>{false, true, true, false}));
  Ids picked;
  screen->OnSelectSkin.Add([&picked](int id) { picked.push_back(id); });
  // Presses the engine button instead of calling Click, so the call has to travel through the
  // click list stored in the scene.
  const auto press = [&](std::size_t i) {
    screen->Buttons[i]->GetComponent<engine::Button>()->Press();
  };
  // The unknown id comes first and picks nothing. Button 1 then buys skin 1, button 2 selects the
  // same skin as already owned, and button 0 selects the free one, giving 1, 1, 0.
  press(3);
  press(1);
  press(2);
  press(0);
  EXPECT_EQ(picked, (Ids{1, 1, 0}));
  EXPECT_EQ(screen->BoughtSkins, Ids{1});
  EXPECT_FALSE(screen->Buttons[1]->Locked);
  EXPECT_TRUE(screen->Buttons[2]->Locked);  // only the button clicked unlocks
}

}  // namespace
}  // namespace towline
