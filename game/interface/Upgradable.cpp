/*
 * Keeps one upgradable stat: its saved level, the price of the next upgrade and the looks that go
 * with the level. Load reads the tuning and the level, then rebuilds the price by replaying the
 * curve, since the price itself is not saved. Upgrade goes through the wallet or a video, and both
 * paths meet in UpgradeWithPrice, which announces the price through OnUpgrade and subtracts no
 * money itself. The stat classes at the end supply the tuning and turn the level into a value.
 */
#include "game/interface/Upgradable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/data/KeyValueStore.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/AdController.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/Interval.h"
#include "game/foundation/RunEvents.h"

namespace towline {
namespace {

constexpr const char* kFreeUpgradePlacement = "reward_free_upgrade";

// A whole-number curve step: the period count i / p, truncated.
float PeriodsPassed(int level, int period) {
  // Level 7 with period 3 gives 2, so the addition grows in jumps, once per full period.
  return std::trunc(static_cast<float>(level) / static_cast<float>(period));
}

int SaturatingSum(int a, int b) {
  // The sum is taken in 64 bits because an int overflow would be undefined before the clamp could
  // act.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

// Copies field by field, so a setting added to the class has to be added here too, or clones keep
// its default.
std::unique_ptr<UpgradeStageSettings> UpgradeStageSettings::GetClone() const {
  auto clone = std::make_unique<UpgradeStageSettings>();
  clone->UpgradeStatValueStep = UpgradeStatValueStep;
  clone->PriceX = PriceX;
  clone->_increaseXAdditionPeriod = _increaseXAdditionPeriod;
  clone->IncreaseXAdditionValue = IncreaseXAdditionValue;
  clone->UpgradeName = UpgradeName;
  clone->StartPrice = StartPrice;
  clone->UpgradeColor = UpgradeColor;
  clone->UpgradeSprite = UpgradeSprite;
  for (const auto& particles : Particles) clone->Particles.push_back(particles);
  clone->NameForGrouping = NameForGrouping;
  return clone;
}

// Fills the price part of the settings; UpgradeStatValueStep is not in the curve, and the callers
// set it themselves.
void UpgradeStageSettings::ReadPriceCurve(const GameSettings::PriceCurve& curve) {
  SetIncreaseXAdditionPeriod(TruncateToInt(curve.increaseAdditionPeriod));
  IncreaseXAdditionValue = curve.increaseAdditionValue;
  PriceX = curve.price;
  StartPrice = curve.startPrice;
}

// Grows the previous price by a share of itself. Price 100 at level 10, with period 5, addition
// 0.1 and PriceX 0.2, has coef 2 * 0.1 + 0.2 = 0.4 and becomes 140. Each price depends on the one
// before, so a level's price can't be computed without walking the chain.
int NextUpgradePrice(int price, int level, const UpgradeStageSettings& settings, int maxPrice) {
  const float coef =
      PeriodsPassed(level, settings.IncreaseXAdditionPeriod()) * settings.IncreaseXAdditionValue +
      settings.PriceX;
  const float p = static_cast<float>(price);
  const float next = p + coef * p;
  // NaN fails each comparison and would pass through the min and max below, so it is caught first.
  if (std::isnan(next)) return 0;
  // The clamp comes before the rounding to keep a huge float from reaching the int conversion
  // unbounded. A negative maxPrice counts as 0.
  const float clamped = std::min(std::max(next, 0.0f), static_cast<float>(std::max(maxPrice, 0)));
  return RoundToInt(clamped);
}

// ---- Upgradable ------------------------------------------------------------

void Upgradable::Save() {
  auto& store = Ctx().Get<engine::KeyValueStore>();
  store.SetInt(_saveKey, _currentLevel);
  store.Flush();
}

void Upgradable::Load(IntFunction playerMoneyCount, IntFunction currentGameLevel) {
  upgradeSound.Init(*this);
  // Settings come before the price, because GetPriceOnLoad replays the curve from them and needs
  // the level read on the next line. A missing or lower saved level becomes 1.
  LoadGameSettings();
  _currentLevel = std::max(1, Ctx().Get<engine::KeyValueStore>().GetInt(_saveKey, 1));
  _currentPrice = GetPriceOnLoad();
  PlayerMoneyCount = std::move(playerMoneyCount);
  CurrentGameLevel = std::move(currentGameLevel);
  ShowLevelLooks();
}

void Upgradable::ShowLevelLooks() {
  const int n = static_cast<int>(_activateObjects.size());
  if (n > 0) {
    // A level past the list shows the last object: level 7 with four objects shows index 3 and
    // hides 0 to 2. Objects above k are not touched and keep their scene state.
    const int k = std::clamp(_currentLevel, 0, n - 1);
    for (int j = 0; j <= k; ++j) {
      if (engine::GameObject* object = _activateObjects[static_cast<std::size_t>(j)].Get())
        object->SetActive(j == k);
    }
  }
  const int m = static_cast<int>(_levelColors.size());
  if (m > 0) {
    const int last = std::clamp(_currentLevel, 0, m - 1);
    // The colours go on in ascending order over the same meshes, so the one at last is what
    // remains.
    for (int j = 0; j <= last; ++j) SetMeshesColor(_levelColors[static_cast<std::size_t>(j)]);
  }
}

// Repeats the steps that play would have taken: UpgradeWithPrice raises the level and then prices
// with the new one, so the loop starts at 2 and level 1 costs StartPrice. With StartPrice 100,
// PriceX 0.5, no addition and a high MaxPrice, level 3 goes 100, 150, 225.
int Upgradable::GetPriceOnLoad() {
  int price = _settings.StartPrice;
  int last = 1;
  for (int i = 2; i <= _currentLevel && price < MaxPrice; ++i) {
    const int next = NextUpgradePrice(price, i, _settings, MaxPrice);
    last = i;
    // Ends a long replay once the price can no longer move: 0 stays 0, and without an addition the
    // same step repeats. With an addition it must go on, since a price of 1 that rounds back to 1
    // now may grow when a later period raises coef.
    const bool stuck = next == price && (price == 0 || _settings.IncreaseXAdditionValue == 0.0f);
    price = next;
    DebugX::ColorMessage(Ctx(), "Upgradable:: " + std::to_string(price) + "   " + std::to_string(i),
                         engine::Color::White());
    if (stuck) break;
    // At the highest int the loop's ++i would overflow.
    if (i == std::numeric_limits<int>::max()) break;
  }
  _currentPrice = price;
  LogPrice(last);
  return price;
}

// Advances the stored price by one step and returns it, so it is not a plain getter. It must run
// once per level gained; an extra call would move the price ahead of what GetPriceOnLoad rebuilds.
int Upgradable::GetCurrentLevelPrice() {
  if (_currentPrice >= MaxPrice) return _currentPrice;
  _currentPrice = NextUpgradePrice(_currentPrice, _currentLevel, _settings, MaxPrice);
  LogPrice(_currentLevel);
  return _currentPrice;
}

void Upgradable::LogPrice(int level) {
  const int period = _settings.IncreaseXAdditionPeriod();
  const float addition = PeriodsPassed(level, period) * _settings.IncreaseXAdditionValue;
  const std::string gap = "     ";
  DebugX::ColorMessage(
      Ctx(),
      "Upgradable:: currentLevel = " + std::to_string(level) + gap +
          "IncreaseXAdditionPeriod = " + std::to_string(period) + gap +
          "IncreaseXAdditionValue = " + Extansions::FloatText(_settings.IncreaseXAdditionValue) +
          gap + "xAddition = " + Extansions::FloatText(addition),
      engine::Color::White());
  DebugX::ColorMessage(Ctx(),
                       "Upgradable:: currentPrice = " + std::to_string(_currentPrice) + gap +
                           "PriceX = " + Extansions::FloatText(_settings.PriceX) + gap +
                           "MaxPrice = " + std::to_string(MaxPrice) + gap +
                           "xAddition = " + Extansions::FloatText(addition),
                       engine::Color::White());
}

bool Upgradable::WalletShort() const {
  // Without a wallet function nothing counts as short, so before Load supplies one the upgrade
  // passes as affordable.
  return PlayerMoneyCount && PlayerMoneyCount() < _currentPrice;
}

bool Upgradable::AbleToUpgrade() const { return !WalletShort() || RvIsAvaible(); }

// The video is offered in place of money, not beside it: a wallet that can pay, or a stat still at
// level 1, gets no video.
bool Upgradable::RvIsAvaible() const {
  return WalletShort() && RVUpgradesLeft > 0 && _currentLevel > 1;
}

void Upgradable::Upgrade() {
  if (_currentLevel == std::numeric_limits<int>::max()) {
    Ctx().log().Warning("Upgradable:: " + UpgradeName() + " is at its highest level");
    return;
  }
  const int price = _currentPrice;
  if (RvIsAvaible()) {
    RequestVideo(kFreeUpgradePlacement, [this] {
      // The count drops in the callback, not at the request, so a video that never reaches it uses
      // up no free upgrade.
      RVUpgradesLeft -= 1;
      UpgradeWithPrice(0);
    });
    return;
  }
  if (WalletShort()) return;  // never charge a wallet that cannot pay
  UpgradeWithPrice(price);
}

// The price passed in is what this upgrade cost, 0 after a video; _currentPrice moves on to the
// next level's price before OnUpgrade runs, so handlers that read it see the new one.
void Upgradable::UpgradeWithPrice(int price) {
  _currentLevel += 1;
  const int level = _currentLevel;
  GetCurrentLevelPrice();
  OnUpgrade.Invoke(price);
  const int n = static_cast<int>(_activateObjects.size());
  // Past the end of the list the last object stays on: with four objects, level 3 swaps index 2
  // for 3 and level 4 changes nothing.
  if (n > 0 && level < n) {
    if (n > 1) {
      if (engine::GameObject* previous =
              _activateObjects[static_cast<std::size_t>(level - 1)].Get())
        previous->SetActive(false);
    }
    if (engine::GameObject* next = _activateObjects[static_cast<std::size_t>(level)].Get())
      next->SetActive(true);
  }
  const int m = static_cast<int>(_levelColors.size());
  if (m > 0 && level < m) SetMeshesColor(_levelColors[static_cast<std::size_t>(level)]);
  for (const auto& particles : UpgradeParticles) Extansions::SafePlay(particles);
  onUpgrade.Invoke(Ctx());
  Save();
  upgradeSound.PlayOnce();
  // Read after the OnUpgrade handlers, so the reported balance includes whatever they did to the
  // wallet.
  const int balance = PlayerMoneyCount ? PlayerMoneyCount() : 0;
  const int gameLevel = CurrentGameLevel ? CurrentGameLevel() : 0;
  if (AnalyticsEvents* analytics = AnalyticsEvents::Instance(Ctx()))
    analytics->UpgradeEvent(gameLevel, AnalyticsId, level, price, balance);
  RunEvents::Report(*this, "upgrade",
                    {{"name", UpgradeName()}, {"level", level}, {"price", price}});
}

void Upgradable::RequestVideo(const std::string& placement, std::function<void()> onFinish) {
  AdController* ads = AdController::Instance(Ctx());
  // Without an ads front onFinish is dropped and the upgrade does not happen.
  if (ads == nullptr) {
    Ctx().log().Warning("Upgradable:: no ads front for the video " + placement);
    return;
  }
  ads->RewardAd(placement, std::move(onFinish), {}, this);
}

void Upgradable::SetMeshesColor(const engine::Color& color) {
  for (const auto& mesh : ColorableMeshes) {
    if (engine::Renderer* renderer = mesh.Get()) renderer->SetColor(color);
  }
}

// Returns null when no document is present; each LoadGameSettings then leaves its fields alone.
const GameSettings::GameplaySettings* Upgradable::RemoteGameplay() {
  const ProjectGameSettings* document = ProjectGameSettings::Current(Ctx());
  if (document == nullptr) {
    Ctx().log().Warning("Upgradable:: no game settings document; " + UpgradeName() +
                        " keeps its scene values");
    return nullptr;
  }
  return &document->gameplaySettings;
}

// ---- the stats ---------------------------------------------------------------

void Speed::LoadGameSettings() {
  const GameSettings::GameplaySettings* g = RemoteGameplay();
  if (g == nullptr) return;
  StartSpeed = g->speed.upgradeSpeed.startSpeed;
  _settings.UpgradeStatValueStep = g->speed.upgradeSpeed.upgradeStatValueStep;
  _settings.ReadPriceCurve(g->speed.upgradeSpeedPrice);
}

float Speed::CurrentSpeed() const {
  // The level starts at 1, so the first level already includes a step: start 5 and step 0.5 give
  // 5.5.
  return StartSpeed + _settings.UpgradeStatValueStep * static_cast<float>(_currentLevel);
}

void Capacity::LoadGameSettings() {
  const GameSettings::GameplaySettings* g = RemoteGameplay();
  if (g == nullptr) return;
  StartCapacity = g->strenght.startStrenght;
  _settings.UpgradeStatValueStep = static_cast<float>(g->strenght.upgradeStatValueStep);
  _settings.ReadPriceCurve(g->strenght.upgradeStrenghtPrice);
}

int Capacity::CurrentCapacity() const {
  // Start 10 and step 3 at level 4 give 22; a sum beyond the int range stays at its limit instead
  // of wrapping to a negative capacity.
  return SaturatingSum(StartCapacity, TruncateToInt(_settings.UpgradeStatValueStep *
                                                    static_cast<float>(_currentLevel)));
}

void TowSpeed::LoadGameSettings() {
  const GameSettings::GameplaySettings* g = RemoteGameplay();
  if (g == nullptr) return;
  const auto& tow = g->towSpeed.upgradeTowSpeed;
  StartSpeed = tow.startTowSpeed;
  limitDefaultSpeed = tow.limitTowSpeed;
  _settings.UpgradeStatValueStep = tow.upgradeStatValueTowSpeedStep;
  _settings.ReadPriceCurve(g->towSpeed.upgradeTowSpeedPrice);
}

float TowSpeed::CurrentSpeed() const {
  const float speed =
      StartSpeed + _settings.UpgradeStatValueStep * static_cast<float>(_currentLevel);
  // Start 2 and step 0.5 reach 7 at level 10, which a limit of 6 cuts to 6. The limit is applied
  // last, so it wins over the floor of 0.
  return std::min(std::max(speed, 0.0f), limitDefaultSpeed);
}

}  // namespace towline
