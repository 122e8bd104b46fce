/*
 * Carries the random unlock from the button's price check to the purchase of the chosen item. The
 * button compares the wallet with the price on every Update and refuses requests while the screen
 * is busy. BuyRandom picks at once when the screen is hidden; otherwise a highlight steps along
 * the unbought buttons, the last one blinks and is then bought. RandomBuyRunning links the two
 * halves by covering both the walk and the blinking.
 */
#include "game/interface/ShopRandomUnlock.h"

#include <algorithm>
#include <memory>

#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/foundation/Interval.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/ShopScreens.h"

namespace towline {

// ---- UnlockRandomButton ---------------------------------------------------------

void UnlockRandomButton::SetScreen(ItemsShopScreen* screen) { screen_ = screen; }

bool UnlockRandomButton::WalkRunning() const {
  const ItemsShopScreen* screen = screen_.Get();
  return screen != nullptr && screen->RandomBuyRunning();
}

void UnlockRandomButton::Buy() {
  if (!_isActive || WalkRunning()) return;
  ItemShopButton::Buy();
}

void UnlockRandomButton::ClickRequest() {
  if (WalkRunning()) return;
  ItemShopButton::ClickRequest();
}

void UnlockRandomButton::Update() { CheckLock(); }

void UnlockRandomButton::CheckLock() {
  ProductBase* product = Product();
  if (product == nullptr || !_playerMoneyCount) return;
  const int wallet = _playerMoneyCount();
  // A price of 100.5 rounds to 100, so a wallet of 100 is enough, while 101.5 needs 102. The
  // branches below act only on a change of state, so a clip is not started again on every frame.
  const bool affordable = RoundToInt(product->FinalPrice()) <= wallet;
  if (!affordable && _isActive) {
    _isActive = false;
    StartRoutine(PlayAfterCurrentClip(_buttonAnimation, inactiveAnimation));
  } else if (affordable && !_isActive) {
    _isActive = true;
    StartRoutine(PlayAfterCurrentClip(_buttonAnimation, activeAnimation));
  }
}

// ---- the walk (ItemsShopScreen) ---------------------------------------------------

std::vector<ItemShopButton*> ItemsShopScreen::GetButtonWithNotBoughtItems() const {
  std::vector<ItemShopButton*> out;
  for (const auto& button : Buttons) {
    ItemShopButton* b = button.Get();
    if (b == nullptr || !b->IsAlive()) continue;
    ItemProduct* item = b->TargetProduct();
    // Items hidden until bought are left out, so the walk cannot land on one and they do not count
    // as still to win.
    if (item != nullptr && !item->IsBought() && !item->HideIfNotBought()) out.push_back(b);
  }
  return out;
}

bool ItemsShopScreen::RandomBuyRunning() const {
  if (_randomItemAnimSequence.IsActive()) return true;
  const ItemShopButton* chosen = blinking_.Get();
  return chosen != nullptr && chosen->IsBlinking();
}

void ItemsShopScreen::OnFailRandomBuy() {
  Ctx().log().Warning("Can't buy random item");
  if (PanelBase* panel = RandomFailMessagePanel.Get()) panel->Show();
  if (UnlockRandomButton* random = _randomItemButton.Get()) random->gameObject().SetActive(false);
}

void ItemsShopScreen::BuyRandom(bool overridePrice, float overridedPrice) {
  if (!gameObject().activeInHierarchy()) {
    const auto candidates = GetButtonWithNotBoughtItems();
    if (candidates.empty()) {
      OnFailRandomBuy();
      return;
    }
    // The upper bound has to be exclusive, as pick is used as an index: three candidates give 0, 1
    // or 2.
    const int pick = Ctx().random().Range(0, static_cast<int>(candidates.size()));
    ItemShopButton* chosen = candidates[static_cast<std::size_t>(pick)];
    RunEvents::Report(*this, "unlock",
                      {{"item", chosen->TargetProduct()->NonLocalizedVisibleName()}, {"steps", 0}});
    chosen->Buy(overridePrice, overridedPrice);
    return;
  }
  const int n = static_cast<int>(Buttons.size());
  // n counts all the buttons, bought ones too. With 10 buttons and RandomBuyAnimationCycles 3 the
  // walk takes 20 to 40 steps; a result below 1 still gives one step, because a step is counted
  // before the test.
  const int last = Ctx().random().Range(-n, n + 1) + RandomBuyAnimationCycles * n;
  engine::Ref<ItemsShopScreen> self(this);
  StartRandomButtonAnimation(
      [self, overridePrice, overridedPrice, this](ItemShopButton* chosen) {
        if (self.IsAlive()) BlinkAndBuy(chosen, 0, overridePrice, overridedPrice);
      },
      last,
      [self, this] {
        if (self.IsAlive()) OnFailRandomBuy();
      });
}

void ItemsShopScreen::BlinkAndBuy(ItemShopButton* chosen, int /*steps*/, bool overridePrice,
                                  float overridedPrice) {
  // Set before the blinking starts, so that RandomBuyRunning can cover this phase as well.
  blinking_ = chosen;
  engine::Ref<ItemShopButton> button(chosen);
  chosen->PlayBlinkingAnim(RandomSelectedButtonBlinkingIterations,
                           RandomSelectedButtonBlinkingFrequency,
                           [button, overridePrice, overridedPrice] {
                             if (button.IsAlive()) button->Buy(overridePrice, overridedPrice);
                           });
}

void ItemsShopScreen::ScrollTo(const ItemShopButton& button) {
  engine::ScrollRect* scroll = _scroll.Get();
  const engine::RectTransform* rect = button.Rect();
  if (scroll == nullptr || rect == nullptr) return;
  const float contentWidth = scroll->contentSize().x;
  // With a centred pivot this is the button's left edge as a share of the content: x 500 and width
  // 200 in a content of 2000 give 0.2. A content without width gives 0 and avoids a division by
  // zero.
  const float target =
      contentWidth > 0.0f
          ? std::clamp((rect->anchoredPosition.x - rect->size().x * 0.5f) / contentWidth, 0.0f,
                       1.0f)
          : 0.0f;
  engine::DOHorizontalNormalizedPos(*scroll, target, 0.2f / RandomBuyAnimationSpeed);
}

namespace {

// State of one walk, shared by all runs of the step callback. The candidates are fixed at the
// start, and previous trails current by one place, wrapping at the end.
struct Walk {
  std::vector<engine::Ref<ItemShopButton>> candidates;
  int last = 0;
  int steps = 0;
  std::size_t previous = 0;
  std::size_t current = 0;
};

}  // namespace

void ItemsShopScreen::StartRandomButtonAnimation(std::function<void(ItemShopButton*)> onEndAnim,
                                                 int iterationsBeforeEnd, Action onFailAnim) {
  _randomItemAnimSequence.Kill(false);
  const auto candidates = GetButtonWithNotBoughtItems();
  if (candidates.empty()) {
    if (onFailAnim) onFailAnim();
    return;
  }
  auto walk = std::make_shared<Walk>();
  for (ItemShopButton* b : candidates) walk->candidates.emplace_back(b);
  walk->last = candidates.size() == 1 ? 1 : iterationsBeforeEnd;
  walk->previous = candidates.size() - 1;
  const float interval = 0.1f / RandomBuyAnimationSpeed;
  _randomItemAnimSequence = engine::TweenManager::Of(Ctx()).MakeSequence();
  _randomItemAnimSequence.AppendInterval(interval)
      .AppendCallback([this, walk, onEndAnim = std::move(onEndAnim)] {
        ++walk->steps;
        // Off comes before on: with one candidate, previous and current are the same button, and
        // the other order would leave it dark.
        if (ItemShopButton* before = walk->candidates[walk->previous].Get()) {
          before->EnableHighlight(false);
        }
        ItemShopButton* now = walk->candidates[walk->current].Get();
        if (now != nullptr) {
          now->EnableHighlight(true);
          ScrollTo(*now);
        }
        if (walk->steps < walk->last) {
          const std::size_t count = walk->candidates.size();
          walk->previous = (walk->previous + 1) % count;
          walk->current = (walk->current + 1) % count;
          // The sequence is one interval and one callback, replayed for each further step, which
          // is why auto-kill is off. With 4 candidates, step 20 lands on index 19 % 4 = 3.
          _randomItemAnimSequence.Restart();
          return;
        }
        // The handle is copied because onEndAnim could start another walk and replace the member.
        // The kill comes last, so the walk counts as running until onEndAnim has set up the
        // blinking.
        engine::Sequence done = _randomItemAnimSequence;
        if (now != nullptr) {
          RunEvents::Report(
              *this, "unlock",
              {{"item", now->TargetProduct()->NonLocalizedVisibleName()}, {"steps", walk->steps}});
          onEndAnim(now);
        }
        done.Kill(false);
      })
      .SetAutoKill(false)
      .SetTarget(*this);
}

}  // namespace towline
