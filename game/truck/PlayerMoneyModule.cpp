/*
 * Keeps two integer balances: the level money, shown by a counter, and the wallet, written to the
 * key-value store. Init loads the wallet, so it has to run before AddGlobalCount; StartSetup picks
 * the counter that later AddCount calls animate. Both adders work out the applied change from the
 * balance before and after.
 */
#include "game/truck/PlayerMoneyModule.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/data/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/RunEvents.h"

namespace towline {

int SaturatedSum(int a, int b) {
  // One operand is widened first, so the addition itself is done in 64 bits: 2147483647 + 1 gives
  // 2147483648, which is then clamped to 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

engine::Context* PlayerMoneyModule::Ctx() const {
  engine::Component* owner = _owner.Get();
  return owner != nullptr ? &owner->Ctx() : nullptr;
}

void PlayerMoneyModule::Init(engine::Component& owner) {
  _owner = &owner;
  _globalCount = owner.Ctx().Get<engine::KeyValueStore>().GetInt(kMoneyKey, 0);
}

void PlayerMoneyModule::StartSetup(MechanicType mechanicType) {
  _currentCounter = _counterGroup.GetCurrentCounter(mechanicType);
  _moneyCount = 0;
  SetText(0, 0.0f);
}

int PlayerMoneyModule::AddCount(int count, float duration) {
  const int prevValue = _moneyCount;
  _moneyCount = std::max(SaturatedSum(_moneyCount, count), 0);
  // With 30 held and a count of -50, the sum of -20 is raised to 0 and the applied change is -30.
  const int applied = _moneyCount - prevValue;
  SetText(prevValue, duration);
  if (applied != 0 && Ctx() != nullptr) {
    RunEvents::Report(*Ctx(), "level_money", {{"delta", applied}, {"total", _moneyCount}});
  }
  return applied;
}

int PlayerMoneyModule::AddGlobalCount(int count, std::string_view reason) {
  const int prevValue = _globalCount;
  _globalCount = SaturatedSum(_globalCount, count);
  const int applied = _globalCount - prevValue;
  engine::Context* context = Ctx();
  // Without an owner the wallet changes in memory only and is neither stored nor reported.
  if (context == nullptr) return applied;
  context->Get<engine::KeyValueStore>().SetInt(kMoneyKey, _globalCount);
  if (applied != 0) {
    RunEvents::Report(*context, "money",
                      {{"delta", applied}, {"total", _globalCount}, {"reason", reason}});
  }
  return applied;
}

void PlayerMoneyModule::SetText(int prevValue, float duration) {
  PlayerMoneyCounter* counter = _currentCounter.Get();
  if (counter == nullptr) return;
  engine::Ref<PlayerMoneyCounter> target(counter);
  engine::TweenManager& tweens = engine::TweenManager::Of(counter->Ctx());
  // The end value is _moneyCount, so callers update it before calling SetText.
  tweens.To<int>(
      *counter, [prevValue] { return prevValue; },
      [target](const int& value) {
        if (PlayerMoneyCounter* c = target.Get()) c->SetText(value);
      },
      _moneyCount, duration);
}

}  // namespace towline
