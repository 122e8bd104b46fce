#include "game/interface/InterfaceComponents.h"

#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/ColliderRaycastButton.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/SettingWindow.h"
#include "game/interface/TouchController.h"

namespace towline {
namespace {

bool BoolOf(const engine::Argument& a) {
  const bool* b = std::get_if<bool>(&a);
  return b != nullptr && *b;
}

}  // namespace

void RegisterInterfaceComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<BaseScreen>("BaseScreen");
  registry.Register<TouchController>("TouchController");
  registry.Register<ColliderRaycastButton>("ColliderRaycastButton");
  registry.Register<FlyMoneyAnimator>("FlyMoneyAnimator");
  registry.Register<ImageToggle>("ImageToggle");
  registry.Register<SettingWindow>("SettingWindow");

  auto& ops = context.Get<engine::Operations>();
  ops.Register<BaseScreen>(
      "SetActive", [](BaseScreen& s, const engine::Argument& a) { s.SetActive(BoolOf(a)); });
  ops.Register<TouchController>(
      "ResetFirstTouch", [](TouchController& t, const engine::Argument&) { t.ResetFirstTouch(); });
  ops.Register<TouchController>(
      "ResetFirstUp", [](TouchController& t, const engine::Argument&) { t.ResetFirstUp(); });
  ops.Register<TouchController>(
      "ResetTaches", [](TouchController& t, const engine::Argument&) { t.ResetTaches(); });
  ops.Register<TouchController>(
      "SetActiveOnTouchEvents",
      [](TouchController& t, const engine::Argument& a) { t.SetActiveOnTouchEvents(BoolOf(a)); });
}

}  // namespace towline
