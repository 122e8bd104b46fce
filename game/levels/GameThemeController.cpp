/*
 * Turns the seasonal switches of the project settings into a theme state and lets scene objects
 * react to it. The controller registers itself per context and reads the switches in `Awake`;
 * activators look it up in their own `Awake` and do not look again, so the controller has to be
 * created first. Gifts do not consult the theme: they depend on their own active state and trigger
 * contacts.
 */
#include "game/levels/GameThemeController.h"

#include "engine/core/Context.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/ObjectSwitch.h"

namespace towline {
namespace {

struct ThemeStatics : engine::Service {
  explicit ThemeStatics(engine::Context&) {}
  engine::Ref<GameThemeController> s_InstObj;
};

int Bits(ChristmasType type) { return static_cast<int>(type); }

}  // namespace

GameThemeController* GameThemeController::s_InstObj(engine::Context& context) {
  const ThemeStatics& s = context.Get<ThemeStatics>();
  return s.s_InstObj.IsAlive() ? s.s_InstObj.Get() : nullptr;
}

bool GameThemeController::IsChristmas(engine::Context& context) {
  const GameThemeController* theme = s_InstObj(context);
  return theme != nullptr && theme->Christmas();
}

ChristmasType GameThemeController::TypeOf(engine::Context& context) {
  const GameThemeController* theme = s_InstObj(context);
  return theme != nullptr ? theme->GetChristmasType() : ChristmasType::Nothing;
}

void GameThemeController::Awake() {
  Ctx().Get<ThemeStatics>().s_InstObj = this;
  if (const ProjectGameSettings* settings = ProjectGameSettings::Current(Ctx())) {
    const GameSettings::ChristmasFeatures& features = settings->gameplaySettings.christmasFeatures;
    christmas = features.christmasOnOff;
    // The parts combine as bits: Environment (2) with Car (1) gives 3, which is `All`.
    int type = features.enviromentOnOff ? Bits(ChristmasType::Environment) : 0;
    if (features.xmasCarOnOff) type |= Bits(ChristmasType::Car);
    christmasType = static_cast<ChristmasType>(type);
  } else {
    Ctx().log().Error("GameThemeController: no game settings; no theme");
  }
  RunEvents::Report(*this, "theme", {{"christmas", christmas}, {"type", Bits(GetChristmasType())}});
}

void GameThemeController::OnDestroy() {
  auto& s = Ctx().Get<ThemeStatics>();
  // A newer controller may have registered since; clearing only its own entry keeps that one
  // reachable.
  if (s.s_InstObj.Get() == this) s.s_InstObj.Reset();
}

void ChristmasObjectsActivator::Awake() {
  // Left at -1, the mask test below could not pass, since 3 & -1 is 3, not -1.
  if (Bits(christmasType) == -1) christmasType = ChristmasType::All;
  const GameThemeController* theme = GameThemeController::s_InstObj(Ctx());
  if (theme == nullptr || !theme->Christmas()) return;
  const int wanted = Bits(christmasType);
  // Each wanted part must be on: Car (1) against a wanted `All` (3) gives 1 and stops here, while
  // a wanted `Nothing` (0) passes.
  if ((Bits(theme->RawChristmasType()) & wanted) != wanted) return;
  SetActiveIfSet(christmasObjects, true);
  SetActiveIfSet(notChristmasObjects, false);
}

void ChristmasGift::Awake() {
  const bool active = gameObject().activeInHierarchy();
  if (selfCollider) selfCollider->SetEnabled(active);
  // A gift inactive at this point counts as already burst.
  _deactivated = !active;
}

void ChristmasGift::OnTriggerEnter(engine::Collider& other) {
  if (_deactivated || !other.CompareTag("Press")) return;
  _deactivated = true;
  if (visual) visual->SetEnabled(false);
  Extansions::SafePlay(deactivatePS);
  if (localSoundPlayer) localSoundPlayer->Play();
  RunEvents::Report(*this, "gift", {{"name", name()}});
}

}  // namespace towline
