#include "game/foundation/TarselGameSettings.h"

#include "engine/data/KeyValueStore.h"
#include "game/foundation/Statics.h"

namespace towline {
namespace {

struct SwitchState : engine::Service {
  SwitchState() = default;
  explicit SwitchState(engine::Context&) {}
  bool taptic = false;
  bool sound = false;
  engine::Event<> onEnableSound;
  engine::Event<> onDisableSound;
};

// Events outlive no context: without one, a spare (never raised) is handed out.
SwitchState& Spare() {
  static SwitchState spare;
  return spare;
}

SwitchState& State() {
  SwitchState* s = StaticState<SwitchState>();
  return s != nullptr ? *s : Spare();
}

void Store(const char* key, bool on) {
  if (engine::Context* context = CurrentContext()) {
    context->Get<engine::KeyValueStore>().SetInt(key, on ? 1 : 0);
  }
}

}  // namespace

bool TarselGameSettings::IsEnableTaptic() {
  const SwitchState* s = StaticState<SwitchState>();
  return s != nullptr && s->taptic;
}

bool TarselGameSettings::IsEnableSound() {
  const SwitchState* s = StaticState<SwitchState>();
  return s != nullptr && s->sound;
}

engine::Event<>& TarselGameSettings::OnEnableSound() { return State().onEnableSound; }
engine::Event<>& TarselGameSettings::OnDisableSound() { return State().onDisableSound; }

void TarselGameSettings::Init() {
  engine::Context* context = CurrentContext();
  if (context == nullptr) {
    return;
  }
  auto& store = context->Get<engine::KeyValueStore>();
  SwitchState& s = State();
  s.taptic = store.GetInt("taptic", 1) == 1;
  s.sound = store.GetInt("sound", 1) == 1;
}

void TarselGameSettings::SetEnableTaptic(bool isEnable, bool save) {
  State().taptic = isEnable;
  if (save) {
    Store("taptic", isEnable);
  }
}

void TarselGameSettings::SetEnableSound(bool isEnable, bool save) {
  SwitchState& s = State();
  s.sound = isEnable;
  if (save) {
    Store("sound", isEnable);
  }
  if (isEnable) {
    s.onEnableSound.Invoke();
  } else {
    s.onDisableSound.Invoke();
  }
}

}  // namespace towline
