// Upgrades on a fresh store of their own, with the ads front (outcomes
// scripted per placement), a settings document the test fills, a fixed
// wall clock and a wallet the test holds.
#pragma once

#include <memory>
#include <string>

#include "engine/data/Clock.h"
#include "engine/services/Ads.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/AdController.h"
#include "game/foundation/GameSettings.h"
#include "game/interface/Upgradable.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline::testing {

class UpgradeFixture : public FoundationFixture {
 protected:
  UpgradeFixture() {
    ads = &Make("ads").AddComponent<AdController>();
    ctx.Get<engine::Clock>().SetFixed(*engine::ParseUtc("2026-01-01T00:00:00Z"));
  }

  // Makes `doc` the current settings document.
  void UseSettings(const ProjectGameSettings& document) {
    ctx.Get<engine::RemoteSettings>().SetDefaultDocument(
        std::make_unique<ProjectGameSettings>(document));
  }

  // A component of type T on a new object, keyed `key`, with the curve
  // (start price, growth, period, rise) in its scene record.
  template <class T>
  T& MakeUpgrade(const std::string& key, int startPrice = 100, float priceX = 0.2f, int period = 5,
                 float rise = 0.1f) {
    T& u = Make(key).AddComponent<T>();
    u._saveKey = key;
    u._settings.StartPrice = startPrice;
    u._settings.PriceX = priceX;
    u._settings._increaseXAdditionPeriod = period;
    u._settings.IncreaseXAdditionValue = rise;
    u._settings.UpgradeName = key;
    return u;
  }

  void LoadWithWallet(Upgradable& u) {
    u.Load([this] { return wallet; }, [this] { return gameLevel; });
  }

  void ScriptVideo(const std::string& placement, engine::AdOutcome outcome) {
    ctx.Get<engine::Ads>().Script(placement, outcome);
  }
  // Long enough for any scripted ad to answer.
  void AnswerAds() { Frames(6); }

  AdController* ads = nullptr;
  int wallet = 0;
  int gameLevel = 0;
};

}  // namespace towline::testing
