// The player's wallet and the level money, with the level-money counter over
// the truck.
//
// The wallet is read once from "money" at `Init` and written there at every
// change; it is never flushed here. The level money starts at 0 with every
// level and is not stored.
//
// Choices and mends:
//  - Sums are taken in 64 bits and saturated to the 32-bit range, so a huge
//    gain or loss never wraps; the wallet may still go negative.
//  - `AddCount` never takes the level money below 0: it applies
//    max(count, -MoneyCount) and the counter runs to the value applied.
//  - Each non-zero change is reported: `level_money {delta, total}` and
//    `money {delta, total, reason}`, with the change actually applied.
//  - A text tween is not stopped by a later change; it dies with its counter.
#pragma once

#include <string_view>

#include "engine/core/GameObject.h"
#include "game/truck/MechanicType.h"
#include "game/truck/PlayerCounter.h"

namespace towline {

class PlayerMoneyModule {
 public:
  static constexpr const char* kMoneyKey = "money";

  int MoneyCount() const { return _moneyCount; }
  int GlobalCount() const { return _globalCount; }
  PlayerMoneyCounter* CurrentCounter() const { return _currentCounter.Get(); }

  // Reads the wallet; `owner` (the truck) gives the context for the store
  // and the reports.
  void Init(engine::Component& owner);
  void StartSetup(MechanicType mechanicType);
  // Returns the change applied to the level money.
  int AddCount(int count, float duration);
  // Returns the change applied to the wallet.
  int AddGlobalCount(int count, std::string_view reason = "other");
  void SetText(int prevValue, float duration);

  template <class V>
  void Visit(V& v) {
    v.Field("_counterGroup", _counterGroup);
  }

  PlayerCounterGroup<PlayerMoneyCounter> _counterGroup;

 private:
  engine::Context* Ctx() const;

  int _moneyCount = 0;
  int _globalCount = 0;
  engine::Ref<PlayerMoneyCounter> _currentCounter;
  engine::Ref<engine::Component> _owner;
};

// a + b in 64 bits, saturated to the 32-bit range.
int SaturatedSum(int a, int b);

}  // namespace towline
