/*
 * Turns a tap mode into a call on the engine's haptics service, either once or as an endless
 * tap-and-wait sequence. Single taps go from the module through the player's vibration switch to
 * the controller, which drops modes without a tap and maps the rest. The handle of the repeating
 * sequence sits in a per-context service, so all modules of one context share a single repeating
 * vibration, and starting another one replaces it. The overloads without a context only look up
 * the running one and forward to their context-taking twins.
 */
#include "game/foundation/Taptic.h"

#include <string>

#include "engine/haptics/Haptics.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/Statics.h"
#include "game/foundation/TarselGameSettings.h"

namespace towline {
namespace {

// Kept per context, so the controller's static operations need no controller instance.
// `longVibrateTween` starts as an empty handle and is replaced on each start that has a tap to
// play.
struct TapticState : engine::Service {
  explicit TapticState(engine::Context&) {}
  bool isInitialize = false;
  engine::TweenRef longVibrateTween;
};

// Relies on the order of the enum: everything from Warning (1) to Selection (9) has a tap, so None
// (0) or a cast value such as 12 gives false. A mode added outside these bounds stays silent until
// the bounds move.
bool HasTap(TapticMode mode) {
  return static_cast<int>(mode) >= static_cast<int>(TapticMode::Warning) &&
         static_cast<int>(mode) <= static_cast<int>(TapticMode::Selection);
}

engine::HapticType PackageTap(TapticMode mode) {
  switch (mode) {
    case TapticMode::Warning:
      return engine::HapticType::Warning;
    case TapticMode::Failure:
      return engine::HapticType::Failure;
    case TapticMode::Success:
      return engine::HapticType::Success;
    case TapticMode::Light:
      return engine::HapticType::LightImpact;
    case TapticMode::Medium:
      return engine::HapticType::MediumImpact;
    case TapticMode::Heavy:
      return engine::HapticType::HeavyImpact;
    case TapticMode::Vibrate:
      return engine::HapticType::Vibrate;
    case TapticMode::Selection:
      return engine::HapticType::Selection;
    // `TapticMode::Default` (7) has no case of its own and lands here. Values outside the modes
    // would too, but `TriggerTaptic` filters them with `HasTap` first.
    default:
      return engine::HapticType::Default;
  }
}

}  // namespace

// Searches the reflection table, so a mode added to the enum also needs an entry there, or it is
// logged as "Unknown".
std::string_view TapticModeName(TapticMode mode) {
  for (const auto& entry : engine::EnumNames<TapticMode>::values) {
    if (entry.value == mode) return entry.name;
  }
  return "Unknown";
}

// The player's switch is read on each call, so a change takes effect at the next tap.
// `TriggerTaptic` itself does not consult it.
void TapticModule::Tap(engine::Context& context) const {
  if (!TarselGameSettings::IsEnableTaptic(context)) {
    return;
  }
  TapticController::TriggerTaptic(context, tapticMode);
  DebugX::ColorMessage(context, "TapticModule:: " + std::string(TapticModeName(tapticMode)),
                       engine::Color::Cyan());
}

// `OnRunning` calls the lambda before it returns, so the captured `this` is not kept beyond the
// call.
void TapticModule::Tap() const {
  OnRunning("TapticModule::Tap", [this](engine::Context& c) { Tap(c); });
}

bool TapticController::IsInitialize(engine::Context& context) {
  return context.Get<TapticState>().isInitialize;
}

engine::TweenRef TapticController::longVibrateTween(engine::Context& context) {
  return context.Get<TapticState>().longVibrateTween;
}

void TapticController::TriggerTaptic(engine::Context& context, TapticMode type) {
  if (HasTap(type)) {
    context.Get<engine::Haptics>().Play(PackageTap(type));
  }
}

void TapticController::StartLongVibrate(engine::Context& context, TapticMode type, float interval) {
  // Stops before the mode check, so a start with None still ends the running vibration. Without
  // the stop, the old endless sequence would lose its only stored handle and `StopLongVibrate`
  // could no longer reach it.
  StopLongVibrate(context);
  if (!HasTap(type)) {
    return;
  }
  // The sequence belongs to the context's tween manager, so it never runs
  // after the context is gone.
  engine::Sequence sequence = engine::TweenManager::Of(context).MakeSequence();
  // The tap comes before the wait, so the first one is not delayed: with an interval of 0.05 the
  // taps fall at about 0, 0.05 and 0.1 seconds.
  sequence.AppendCallback([&context, type] { TriggerTaptic(context, type); });
  sequence.AppendInterval(interval);
  sequence.SetLoops(-1);
  context.Get<TapticState>().longVibrateTween = sequence;
}

// Also runs at the very first start, when the stored handle is still the empty default.
void TapticController::StopLongVibrate(engine::Context& context) {
  context.Get<TapticState>().longVibrateTween.Kill();
}

void TapticController::SetTapticEnabled(engine::Context& context, bool enable) {
  context.Get<engine::Haptics>().SetHapticsActive(enable);
}

bool TapticController::IsInitialize() {
  return OnRunning("TapticController::IsInitialize",
                   [](engine::Context& c) { return IsInitialize(c); });
}
engine::TweenRef TapticController::longVibrateTween() {
  return OnRunning("TapticController::longVibrateTween",
                   [](engine::Context& c) { return longVibrateTween(c); });
}
void TapticController::TriggerTaptic(TapticMode type) {
  OnRunning("TapticController::TriggerTaptic",
            [type](engine::Context& c) { TriggerTaptic(c, type); });
}
void TapticController::StartLongVibrate(TapticMode type, float interval) {
  OnRunning("TapticController::StartLongVibrate",
            [=](engine::Context& c) { StartLongVibrate(c, type, interval); });
}
void TapticController::StopLongVibrate() {
  OnRunning("TapticController::StopLongVibrate", [](engine::Context& c) { StopLongVibrate(c); });
}
void TapticController::SetTapticEnabled(bool enable) {
  OnRunning("TapticController::SetTapticEnabled",
            [enable](engine::Context& c) { SetTapticEnabled(c, enable); });
}

void TapticController::Start() { StartRoutine(MarkInitialized()); }

// The flag stays false for the rest of the frame in which `Start` ran. It belongs to the context
// and not to this controller, and nothing here sets it back.
engine::Routine TapticController::MarkInitialized() {
  co_await engine::NextFrame();
  Ctx().Get<TapticState>().isInitialize = true;
}

// `isVibrating` is this module's own record of the request, checked so that a repeated start does
// not restart the rhythm of the running sequence.
void LongTapticModule::StartVibrate(engine::Context& context) {
  if (isVibrating) {
    DebugX::ColorMessage(context, "LongTapticModule:: already vibrating", engine::Color::Green());
    return;
  }
  isVibrating = true;
  TapticController::StartLongVibrate(context, tapticMode, taptickInterval);
}

void LongTapticModule::StopVibrate(engine::Context& context) {
  if (!isVibrating) {
    DebugX::ColorMessage(context, "LongTapticModule:: vibration cancelled twice",
                         engine::Color::Green());
    return;
  }
  isVibrating = false;
  TapticController::StopLongVibrate(context);
}

// The interval is built into the sequence when it is made, so a running one has to be replaced to
// change pace. The new value is stored first because `StartVibrate` reads it. If nothing was
// running, the stop only logs its message and the start goes ahead.
void LongTapticModule::ChangeInterval(engine::Context& context, float newInterval) {
  taptickInterval = newInterval;
  StopVibrate(context);
  StartVibrate(context);
}

void LongTapticModule::StartVibrate() {
  OnRunning("LongTapticModule::StartVibrate", [this](engine::Context& c) { StartVibrate(c); });
}
void LongTapticModule::StopVibrate() {
  OnRunning("LongTapticModule::StopVibrate", [this](engine::Context& c) { StopVibrate(c); });
}
void LongTapticModule::ChangeInterval(float newInterval) {
  OnRunning("LongTapticModule::ChangeInterval",
            [this, newInterval](engine::Context& c) { ChangeInterval(c, newInterval); });
}

}  // namespace towline
