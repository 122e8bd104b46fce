/*
 * Runs a looping sequence that reads the needle's angle, picks a multiplier from the sectors and
 * shows the resulting money. Select ends the loop and passes the last result on; Setup or
 * ContinueAnimation starts it again.
 */
#include "game/interface/WheelMultiplierChose.h"

#include <cmath>
#include <limits>

#include "engine/tween/TweenManager.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/RunEvents.h"

namespace towline {
namespace {

int TruncatedToInt(float value) {
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // 2^31 is exact in float; every float below it fits the cast.
  constexpr float kLimit = 2147483648.0f;
  if (value >= kLimit) return std::numeric_limits<int>::max();
  if (value <= -kLimit) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

void WheelMultiplierChose::Setup(int currentMoneyCount) {
  CurrentMoneyCount = currentMoneyCount;
  if (SelectorAnim) Extansions::SafePlay(SelectorAnim);
  // Setup also runs as a restart, so the old loop must go first or two would update the
  // multiplier.
  UpdateMultiplierSequence.Kill(false);
  UpdateMultiplierSequence = engine::TweenManager::Of(Ctx()).MakeSequence();
  UpdateMultiplierSequence.AppendCallback([this] { UpdateMultiplier(); })
      .SetLoops(-1)
      .SetTarget(*this);
}

void WheelMultiplierChose::UpdateMultiplier() {
  const engine::Transform* needle = Selector.Get();
  if (needle == nullptr) return;
  const float z = needle->localEulerAngles().z;
  // Sectors may share an edge: with 0..45 at 2 and 45..90 at 3, an angle of 45 gives 2 when the
  // first is listed first.
  for (const MultiplierSelectionRange& range : Ranges) {
    if (!range.InRange(z)) continue;
    CurrentMultiplier = range.Multiplier();
    WriteText();
    return;
  }
}

int WheelMultiplierChose::MultipliedMoney() const {
  const float product = CurrentMultiplier * static_cast<float>(CurrentMoneyCount);
  return TruncatedToInt(product);
}

void WheelMultiplierChose::WriteText() const {
  if (engine::Text* text = MoneyCountWithMultiplierText.Get()) {
    text->text = Extansions::ToShortNumberName(MultipliedMoney());
  }
}

void WheelMultiplierChose::Select() {
  // The loop ends before anything is read, so the text, the report and the handler all get the
  // same multiplier.
  UpdateMultiplierSequence.Kill(false);
  Extansions::SafeStop(SelectorAnim);
  WriteText();
  const int money = MultipliedMoney();
  RunEvents::Report(*this, "wheel", {{"multiplier", CurrentMultiplier}, {"money", money}});
  OnSelect.Invoke(money);
}

void WheelMultiplierChose::ContinueAnimation() { Setup(CurrentMoneyCount); }

void WheelMultiplierChose::OnDestroy() { UpdateMultiplierSequence.Kill(false); }

}  // namespace towline
