// Money earned while the game was away: the offline-income upgrade turns the
// time since the last save into an amount (its level sets the income per
// generation interval, the remote settings the interval and the longest time
// that counts, the shop's stored boost multiplies it), and pays it on a
// claim, plain or tripled by a rewarded video.
//
// Choices and mends:
//  - "last_game_date" holds the engine clock's UTC text; a value that cannot
//    be read counts as now (nothing earned). A clock set back earns nothing.
//  - An interval of 0 or less or a negative duration pays nothing, with a
//    warning (the amount would divide by 0 or run backwards).
//  - Amounts become ints rounded half to even and saturate at the int range.
//  - One claim pays per start: it also moves "last_game_date" to now
//    (stored, not flushed), so whatever flushes next keeps the stretch from
//    being paid again after a kill. A video claim after a paid one asks for
//    no video.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/foundation/CallbackList.h"
#include "game/interface/Upgradable.h"

namespace engine {
class Context;
}

namespace towline {

class OfflineProfitSettings {
 public:
  static constexpr const char* kBoostKey = "offline_boost";
  static void SetOfflineBoost(engine::Context& context, float boost);
  static float GetOfflineBoost(engine::Context& context);
  static void SetOfflineBoost(float boost);
  static float GetOfflineBoost();
};

class OfflineProfit : public Upgradable {
 public:
  using Upgradable::Upgradable;
  static constexpr const char* kLastGameDateKey = "last_game_date";

  void Save() override;
  void Load(IntFunction playerMoneyCount, IntFunction currentGameLevel) override;
  void LoadGameSettings() override;

  // The amount earned for the time away, before the boost.
  int GetTotalMoneyCount();
  int CurrentOfflineProfit() const;
  // What the plain claim pays (and the screen shows), and the video claim.
  int PlainAward();
  int VideoAward();
  float OfflineProfitMultiplicator() const { return _offlineProfitMultiplicator; }
  bool AwardPaid() const { return awardPaid_; }

  void GetOfflineAward();
  // `onPaid` runs after the award, only when the video paid it.
  void GetRvOfflineAward(std::function<void()> onPaid = {});

  template <class V>
  void Visit(V& v) {
    Upgradable::Visit(v);
    v.Field("GenerationInterval", GenerationInterval);
    v.Field("GenerationDuration", GenerationDuration);
    v.Field("_offlineProfitMultiplicator", _offlineProfitMultiplicator);
  }

  float GenerationInterval = 0.0f;  // milliseconds
  float GenerationDuration = 0.0f;  // milliseconds
  // Milliseconds since the last save, fixed at Load.
  std::int64_t OfflineTimeSpan = 0;
  float _offlineProfitMultiplicator = 3.0f;
  CallbackList<int> OnGetOfflineAward;

 private:
  void Pay(int award);

  bool awardPaid_ = false;
  bool warned_ = false;
};

}  // namespace towline
