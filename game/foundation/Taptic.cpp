#include "game/foundation/Taptic.h"

#include <string>

#include "engine/haptics/Haptics.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/Statics.h"
#include "game/foundation/TarselGameSettings.h"

namespace towline {
namespace {

struct TapticState : engine::Service {
  explicit TapticState(engine::Context&) {}
  bool isInitialize = false;
  engine::TweenRef longVibrateTween;
};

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
    default:
      return engine::HapticType::Default;
  }
}

}  // namespace

std::string_view TapticModeName(TapticMode mode) {
  for (const auto& entry : engine::EnumNames<TapticMode>::values) {
    if (entry.value == mode) return entry.name;
  }
  return "Unknown";
}

void TapticModule::Tap() const {
  if (!TarselGameSettings::IsEnableTaptic()) {
    return;
  }
  TapticController::TriggerTaptic(tapticMode);
  DebugX::ColorMessage("TapticModule:: " + std::string(TapticModeName(tapticMode)),
                       engine::Color::Cyan());
}

bool TapticController::IsInitialize() {
  const TapticState* s = StaticState<TapticState>();
  return s != nullptr && s->isInitialize;
}

engine::TweenRef TapticController::longVibrateTween() {
  const TapticState* s = StaticState<TapticState>();
  return s != nullptr ? s->longVibrateTween : engine::TweenRef();
}

void TapticController::TriggerTaptic(TapticMode type) {
  engine::Context* context = CurrentContext();
  if (context == nullptr || !HasTap(type)) {
    return;
  }
  context->Get<engine::Haptics>().Play(PackageTap(type));
}

void TapticController::StartLongVibrate(TapticMode type, float interval) {
  StopLongVibrate();
  TapticState* s = StaticState<TapticState>();
  if (s == nullptr || !HasTap(type)) {
    return;
  }
  engine::Sequence sequence = engine::TweenManager::Of(*CurrentContext()).MakeSequence();
  sequence.AppendCallback([type] { TriggerTaptic(type); });
  sequence.AppendInterval(interval);
  sequence.SetLoops(-1);
  s->longVibrateTween = sequence;
}

void TapticController::StopLongVibrate() {
  if (TapticState* s = StaticState<TapticState>()) {
    s->longVibrateTween.Kill();
  }
}

void TapticController::SetTapticEnabled(bool enable) {
  if (engine::Context* context = CurrentContext()) {
    context->Get<engine::Haptics>().SetHapticsActive(enable);
  }
}

void TapticController::Start() { StartRoutine(MarkInitialized()); }

engine::Routine TapticController::MarkInitialized() {
  co_await engine::NextFrame();
  if (TapticState* s = StaticState<TapticState>()) {
    s->isInitialize = true;
  }
}

void LongTapticModule::StartVibrate() {
  if (isVibrating) {
    DebugX::ColorMessage("LongTapticModule:: already vibrating", engine::Color::Green());
    return;
  }
  isVibrating = true;
  TapticController::StartLongVibrate(tapticMode, taptickInterval);
}

void LongTapticModule::StopVibrate() {
  if (!isVibrating) {
    DebugX::ColorMessage("LongTapticModule:: vibration cancelled twice", engine::Color::Green());
    return;
  }
  isVibrating = false;
  TapticController::StopLongVibrate();
}

void LongTapticModule::ChangeInterval(float newInterval) {
  taptickInterval = newInterval;
  StopVibrate();
  StartVibrate();
}

}  // namespace towline
