/*
 * Finds the current settings document and checks it for values that would stall the game.
 * StallingValues walks the gameplay settings and collects one text line per problem, using two
 * helpers for positive numbers and price curves. ReportStallingValues logs those lines with the
 * name of the document's source. Nothing is corrected or rejected here, so callers go on with the
 * values as loaded.
 */
#include "game/foundation/GameSettings.h"

#include <cmath>

#include "engine/services/RemoteSettings.h"
#include "game/foundation/Statics.h"

namespace towline::GameSettings {
namespace {

void NotPositive(std::vector<std::string>& out, const std::string& key, float value,
                 const std::string& why) {
  // The negated comparison also catches NaN, for which every ordering test is false; isfinite then
  // catches positive infinity. So 0, -1 and NaN are all reported, while 0.01 passes.
  if (!(value > 0.0f) || !std::isfinite(value)) {
    out.push_back(key + " is " + std::to_string(value) + ": " + why);
  }
}

void CheckCurve(std::vector<std::string>& out, const std::string& key, const PriceCurve& c) {
  // A start price of 0 is accepted; only negative ones are reported.
  if (c.startPrice < 0) {
    out.push_back(key + ".startPrice is negative: upgrades would pay the player");
  }
  // One line covers all three floats, so a curve with several bad ones still adds a single entry.
  if (!std::isfinite(c.price) || !std::isfinite(c.increaseAdditionValue) ||
      !std::isfinite(c.increaseAdditionPeriod)) {
    out.push_back(key + " holds a value that is not a finite number");
  }
}

}  // namespace

ProjectGameSettings* ProjectGameSettings::Current(engine::Context& context) {
  return context.Get<engine::RemoteSettings>().GetSettings<ProjectGameSettings>();
}

// Hands the lookup to OnRunning with this function's name, so the context overload remains the one
// place that asks the service.
ProjectGameSettings* ProjectGameSettings::Current() {
  return OnRunning("ProjectGameSettings::Current", [](engine::Context& c) { return Current(c); });
}

std::vector<std::string> ProjectGameSettings::StallingValues() const {
  std::vector<std::string> out;
  const GameplaySettings& g = gameplaySettings;
  // The key texts are written by hand relative to gameplaySettings; a renamed field needs its text
  // changed here as well.
  NotPositive(out, "towSpeed.upgradeTowSpeed.startTowSpeed",
              g.towSpeed.upgradeTowSpeed.startTowSpeed, "the tow ring would never fill");
  NotPositive(out, "towSpeed.upgradeTowSpeed.limitTowSpeed",
              g.towSpeed.upgradeTowSpeed.limitTowSpeed, "the towing speed is clamped to it");
  NotPositive(out, "speed.upgradeSpeed.startSpeed", g.speed.upgradeSpeed.startSpeed,
              "the truck would not move");
  NotPositive(out, "speed.accelerationDownHill", g.speed.accelerationDownHill,
              "a downhill zone would stop the truck");
  NotPositive(out, "speed.decelerationUpHill", g.speed.decelerationUpHill,
              "an uphill zone would stop the truck");
  // Strength and interval are integers, so a plain comparison is enough and no finite check is
  // needed.
  if (g.strenght.startStrenght <= 0) {
    out.push_back("strenght.startStrenght is " + std::to_string(g.strenght.startStrenght) +
                  ": no car could be towed");
  }
  if (g.offlineincome.generationinterval <= 0) {
    out.push_back("offlineincome.generationinterval is " +
                  std::to_string(g.offlineincome.generationinterval) +
                  ": offline income divides by it");
  }
  if (g.levelSubsequence.empty()) {
    out.push_back("levelSubsequence is empty: there is no level to play");
  }
  // Names are level indexes, so 0 is valid. An empty sequence skips this loop and is reported only
  // by the check above. The position in the message counts from zero: a bad second entry reads
  // "levelSubsequence[1]".
  for (std::size_t i = 0; i < g.levelSubsequence.size(); ++i) {
    if (g.levelSubsequence[i].levelName < 0) {
      out.push_back("levelSubsequence[" + std::to_string(i) + "].levelName is negative");
    }
  }
  CheckCurve(out, "speed.upgradeSpeedPrice", g.speed.upgradeSpeedPrice);
  CheckCurve(out, "strenght.upgradeStrenghtPrice", g.strenght.upgradeStrenghtPrice);
  CheckCurve(out, "towSpeed.upgradeTowSpeedPrice", g.towSpeed.upgradeTowSpeedPrice);
  CheckCurve(out, "offlineUpgradeStat.upgradeOfflineProfitPrice",
             g.offlineUpgradeStat.upgradeOfflineProfitPrice);
  return out;
}

int ProjectGameSettings::ReportStallingValues(engine::Context& context,
                                              std::string_view source) const {
  const std::vector<std::string> problems = StallingValues();
  for (const std::string& p : problems) {
    context.log().Warning("game settings (" + std::string(source) + "): " + p);
  }
  // Equals the number of warnings just written, so 0 means that no check found a problem.
  return static_cast<int>(problems.size());
}

}  // namespace towline::GameSettings
