/*
 * Turns the time since the stored date into money. `Load` measures that time once,
 * `GetTotalMoneyCount` limits it and scales it by the level's income, and the two award methods
 * put the boost on top. Both claims end in `Pay`, whose flag blocks any later claim on this
 * object.
 */
#include "game/interface/OfflineProfit.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Clock.h"
#include "engine/data/KeyValueStore.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/Interval.h"
#include "game/foundation/RunEvents.h"
#include "game/foundation/Statics.h"

namespace towline {
namespace {

constexpr const char* kVideoPlacement = "reward_offline_multiplier";

}  // namespace

// ---- OfflineProfitSettings ---------------------------------------------------

void OfflineProfitSettings::SetOfflineBoost(engine::Context& context, float boost) {
  context.Get<engine::KeyValueStore>().SetFloat(kBoostKey, boost);
}

// The default of 1 leaves the award unchanged until a boost is stored.
float OfflineProfitSettings::GetOfflineBoost(engine::Context& context) {
  return context.Get<engine::KeyValueStore>().GetFloat(kBoostKey, 1.0f);
}

void OfflineProfitSettings::SetOfflineBoost(float boost) {
  OnRunning("OfflineProfitSettings::SetOfflineBoost",
            [boost](engine::Context& c) { SetOfflineBoost(c, boost); });
}

float OfflineProfitSettings::GetOfflineBoost() {
  return OnRunning(
      "OfflineProfitSettings::GetOfflineBoost",
      [](engine::Context& c) { return GetOfflineBoost(c); }, 1.0f);
}

// ---- OfflineProfit -------------------------------------------------------------

void OfflineProfit::Save() {
  auto& clock = Ctx().Get<engine::Clock>();
  Ctx().Get<engine::KeyValueStore>().SetString(kLastGameDateKey, clock.NowText());
  Upgradable::Save();
}

void OfflineProfit::Load(IntFunction playerMoneyCount, IntFunction currentGameLevel) {
  Upgradable::Load(std::move(playerMoneyCount), std::move(currentGameLevel));
  auto& clock = Ctx().Get<engine::Clock>();
  const engine::TimePoint now = clock.Now();
  // With no stored date the current time stands in, so a first start counts as no time away.
  const std::string stored =
      Ctx().Get<engine::KeyValueStore>().GetString(kLastGameDateKey, clock.NowText());
  OfflineTimeSpan = engine::MillisecondsBetween(clock.Parse(stored), now);
  RunEvents::Report(*this, "offline_income",
                    {{"away", OfflineTimeSpan / 1000}, {"amount", PlainAward()}});
}

void OfflineProfit::LoadGameSettings() {
  // Without remote settings the values already in the fields stay in use.
  const GameSettings::GameplaySettings* g = RemoteGameplay();
  if (g == nullptr) return;
  const auto& stat = g->offlineUpgradeStat;
  _settings.UpgradeStatValueStep = stat.upgradOfflineProfitIncome.upgradeStatValueStep;
  _settings.ReadPriceCurve(stat.upgradeOfflineProfitPrice);
  GenerationInterval = static_cast<float>(g->offlineincome.generationinterval);
  GenerationDuration = static_cast<float>(g->offlineincome.generationduration);
  Ctx().log().Error("GenerationInterval: " + Extansions::FloatText(GenerationInterval));
  Ctx().log().Error("GenerationDuration: " + Extansions::FloatText(GenerationDuration));
  // The interval may have changed, so a bad one may be warned about again.
  warned_ = false;
}

// The fraction is dropped before time is applied: a step of 1.5 at level 3 earns 4 per interval,
// not 4.5.
int OfflineProfit::CurrentOfflineProfit() const {
  return TruncateToInt(_settings.UpgradeStatValueStep * static_cast<float>(_currentLevel));
}

int OfflineProfit::GetTotalMoneyCount() {
  // The negated tests also catch NaN.
  if (!(GenerationInterval > 0.0f) || !(GenerationDuration >= 0.0f)) {
    if (!warned_) {
      Ctx().log().Warning("OfflineProfit:: generation interval " +
                          Extansions::FloatText(GenerationInterval) + " ms, duration " +
                          Extansions::FloatText(GenerationDuration) + " ms: nothing is earned");
      warned_ = true;
    }
    return 0;
  }
  const float away = static_cast<float>(OfflineTimeSpan);
  // With an interval of 60000, a duration of 7200000 and an income of 4, three hours away
  // (10800000) are cut to 7200000, which is 120 intervals and pays 480.
  const float t = std::min(std::max(away, 0.0f), GenerationDuration);
  const float income = static_cast<float>(CurrentOfflineProfit());
  return RoundToInt(t / GenerationInterval * income);
}

int OfflineProfit::PlainAward() {
  const float boost = OfflineProfitSettings::GetOfflineBoost(Ctx());
  return RoundToInt(boost * static_cast<float>(GetTotalMoneyCount()));
}

// Rounds once, after both factors, so it need not be an exact multiple of the plain award: 5 with
// a boost of 1.25 pays 6 plain, but 18.75 becomes 19 at a multiplier of 3.
int OfflineProfit::VideoAward() {
  const float boost = OfflineProfitSettings::GetOfflineBoost(Ctx());
  return RoundToInt(_offlineProfitMultiplicator * static_cast<float>(GetTotalMoneyCount()) * boost);
}

void OfflineProfit::Pay(int award) {
  // Set before the listeners run, so one that claims again from its callback is not paid twice.
  awardPaid_ = true;
  auto& clock = Ctx().Get<engine::Clock>();
  Ctx().Get<engine::KeyValueStore>().SetString(kLastGameDateKey, clock.NowText());
  OnGetOfflineAward.Invoke(award);
}

void OfflineProfit::GetOfflineAward() {
  // With no listener the claim stays open, as nobody would receive the money.
  if (awardPaid_ || OnGetOfflineAward.Count() == 0) return;
  Pay(PlainAward());
}

void OfflineProfit::GetRvOfflineAward(std::function<void()> onPaid) {
  if (awardPaid_) return;
  RequestVideo(kVideoPlacement, [this, onPaid = std::move(onPaid)] {
    // Checked again because the plain claim may have been paid while the video was playing.
    if (awardPaid_ || OnGetOfflineAward.Count() == 0) return;
    Pay(VideoAward());
    if (onPaid) onPaid();
  });
}

}  // namespace towline
