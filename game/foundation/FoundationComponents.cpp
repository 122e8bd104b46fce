/*
 * Makes game components usable from data by binding string names to C++ types and calls. The
 * function takes two services from the context: the component registry, which receives a name for
 * each component type, and the operations table, which receives small lambdas that forward a named
 * call to a method on a component. The lambdas capture nothing, so they hold no state and act only
 * on the component passed to them.
 */
#include "game/foundation/FoundationComponents.h"

#include <string>
#include <variant>

#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "game/foundation/AdController.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/AnimationHelpers.h"
#include "game/foundation/AppComponents.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/foundation/ScreenMessageController.h"
#include "game/foundation/Sound.h"
#include "game/foundation/Taptic.h"

namespace towline {
namespace {

// An argument holding some other type gives an empty string here, because get_if returns null on a
// mismatch where std::get would throw.
std::string TextOf(const engine::Argument& a) {
  const std::string* s = std::get_if<std::string>(&a);
  return s != nullptr ? *s : std::string();
}

}  // namespace

void RegisterFoundationComponents(engine::Context& context) {
  // Data finds a component by the string, not the C++ type, so renaming a class must leave its
  // string unchanged or existing data stops matching.
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<ApplicationController>("ApplicationController");
  registry.Register<DebugEnable>("DebugEnable");
  registry.Register<PatternPositions>("PatternPositions");
  registry.Register<CustomEditorTimer>("CustomEditorTimer");
  registry.Register<DontDestroy>("DontDestroy");
  registry.Register<TapticController>("TapticController");
  registry.Register<SoundController>("SoundController");
  registry.Register<LocalSoundPlayer>("LocalSoundPlayer");
  registry.Register<GiftSound>("GiftSound");
  registry.Register<SoundTrigger>("SoundTrigger");
  registry.Register<AdController>("AdController");
  registry.Register<AnalyticsEvents>("AnalyticsEvents");
  registry.Register<GAManager>("GAManager");
  registry.Register<ProjectServerInterface>("ProjectServerInterface");
  registry.Register<ProjectGameSettingsInterface>("ProjectGameSettingsInterface");
  registry.Register<ScreenMessageController>("ScreenMessageController");
  registry.Register<AnimationActivator>("AnimationActivator");
  registry.Register<AnimatedButton>("AnimatedButton");
  registry.Register<AnimationConfigurater>("AnimationConfigurater");

  // An operation is registered for one component type under one name. Lambdas with an unnamed
  // argument ignore whatever value the caller supplies.
  auto& ops = context.Get<engine::Operations>();
  ops.Register<AnimationActivator>(
      "PlayAnimation", [](AnimationActivator& a, const engine::Argument&) { a.PlayAnimation(); });
  ops.Register<AnimatedButton>("Click",
                               [](AnimatedButton& b, const engine::Argument&) { b.Click(); });
  ops.Register<AnimationConfigurater>(
      "StartDefaultAnim",
      [](AnimationConfigurater& a, const engine::Argument&) { a.StartDefaultAnim(); });
  // The one operation here that uses its argument: the text goes on to StartCustomAnim, and a
  // non-text argument arrives there as an empty string.
  ops.Register<AnimationConfigurater>("StartCustomAnim",
                                      [](AnimationConfigurater& a, const engine::Argument& arg) {
                                        a.StartCustomAnim(TextOf(arg));
                                      });
  ops.Register<LocalSoundPlayer>("Play",
                                 [](LocalSoundPlayer& p, const engine::Argument&) { p.Play(); });
  ops.Register<SoundTrigger>("Deactivate",
                             [](SoundTrigger& t, const engine::Argument&) { t.Deactivate(); });
  ops.Register<SoundController>(
      "ContinueSounds", [](SoundController& s, const engine::Argument&) { s.ContinueSounds(); });
}

}  // namespace towline
