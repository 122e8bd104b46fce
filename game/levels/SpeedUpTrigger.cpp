/*
 * Replaces a speed zone's scene factor with the one from the game settings when the zone starts,
 * and falls back to the scene factor when that value cannot be used.
 */
#include "game/levels/SpeedUpTrigger.h"

#include <cmath>
#include <string>

#include "engine/core/Context.h"
#include "game/foundation/GameSettings.h"

namespace towline {

void SpeedUpTrigger::Start() {
  // This type reads no setting and so never warns; its factor stays as the scene set it.
  if (SpeedChangeType == SpeedUpTriggerType::returnToDefault) {
    return;
  }
  const bool up = SpeedChangeType == SpeedUpTriggerType::speedUp;
  const char* key = up ? "speed.accelerationDownHill" : "speed.decelerationUpHill";
  const ProjectGameSettings* settings = ProjectGameSettings::Current(Ctx());
  if (settings == nullptr) {
    Ctx().log().Warning("SpeedUpTrigger " + gameObject().name() +
                        ": no game settings; the zone keeps its factor");
    return;
  }
  const auto& speed = settings->gameplaySettings.speed;
  const float remote = up ? speed.accelerationDownHill : speed.decelerationUpHill;
  // The negated comparison catches NaN as well as 0 and negatives; isfinite is still needed for
  // infinity, which is above 0.
  if (!(remote > 0.0f) || !std::isfinite(remote)) {
    Ctx().log().Warning("SpeedUpTrigger " + gameObject().name() + ": " + key + " is " +
                        std::to_string(remote) + "; the zone keeps its factor");
    return;
  }
  _speedMultiplicator = remote;
}

}  // namespace towline
