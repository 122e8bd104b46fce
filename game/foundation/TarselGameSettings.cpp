/*
 * Holds the sound and vibration switches in a per-context service and copies them from and to the
 * key-value store. `Init` loads them once, after which the getters read memory only, so a later
 * direct write to the store goes unnoticed until the next `Init`. Sound changes notify
 * subscribers, while vibration changes are silent.
 */
#include "game/foundation/TarselGameSettings.h"

#include "engine/data/KeyValueStore.h"
#include "game/foundation/Statics.h"

namespace towline {
namespace {

struct SwitchState : engine::Service {
  explicit SwitchState(engine::Context&) {}
  bool taptic = false;
  bool sound = false;
  CallbackList<> onEnableSound;
  CallbackList<> onDisableSound;
};

SwitchState& State(engine::Context& context) { return context.Get<SwitchState>(); }

// Writes exactly 1 or 0, since `Init` accepts only 1 as on.
void Store(engine::Context& context, const char* key, bool on) {
  context.Get<engine::KeyValueStore>().SetInt(key, on ? 1 : 0);
}

}  // namespace

bool TarselGameSettings::IsEnableTaptic(engine::Context& context) { return State(context).taptic; }
bool TarselGameSettings::IsEnableSound(engine::Context& context) { return State(context).sound; }

CallbackList<>& TarselGameSettings::OnEnableSound(engine::Context& context) {
  return State(context).onEnableSound;
}
CallbackList<>& TarselGameSettings::OnDisableSound(engine::Context& context) {
  return State(context).onDisableSound;
}

void TarselGameSettings::Init(engine::Context& context) {
  auto& store = context.Get<engine::KeyValueStore>();
  SwitchState& s = State(context);
  // The fallback of 1 makes a first run start with vibration on; a stored 0 compares unequal to 1
  // and reads off.
  s.taptic = store.GetInt("taptic", 1) == 1;
  s.sound = store.GetInt("sound", 1) == 1;
}

// Raises nothing: `TapticModule::Tap` asks for the switch at each tap.
void TarselGameSettings::SetEnableTaptic(engine::Context& context, bool isEnable, bool save) {
  State(context).taptic = isEnable;
  if (save) {
    Store(context, "taptic", isEnable);
  }
}

void TarselGameSettings::SetEnableSound(engine::Context& context, bool isEnable, bool save) {
  SwitchState& s = State(context);
  s.sound = isEnable;
  if (save) {
    Store(context, "sound", isEnable);
  }
  // Raised for unsaved changes too, so a temporary mute with `save` false reaches the listeners
  // while the store keeps the earlier value.
  if (isEnable) {
    s.onEnableSound.Invoke();
  } else {
    s.onDisableSound.Invoke();
  }
}

bool TarselGameSettings::IsEnableTaptic() {
  return OnRunning("TarselGameSettings::IsEnableTaptic",
                   [](engine::Context& c) { return IsEnableTaptic(c); });
}
bool TarselGameSettings::IsEnableSound() {
  return OnRunning("TarselGameSettings::IsEnableSound",
                   [](engine::Context& c) { return IsEnableSound(c); });
}
// The lambda spells out its reference return type; otherwise it would return a copy and
// subscribers would join a temporary list. A reference also has no value-made default, so the
// inert list is passed as the fallback.
CallbackList<>& TarselGameSettings::OnEnableSound() {
  return OnRunning(
      "TarselGameSettings::OnEnableSound",
      [](engine::Context& c) -> CallbackList<>& { return OnEnableSound(c); },
      CallbackList<>::Inert());
}
CallbackList<>& TarselGameSettings::OnDisableSound() {
  return OnRunning(
      "TarselGameSettings::OnDisableSound",
      [](engine::Context& c) -> CallbackList<>& { return OnDisableSound(c); },
      CallbackList<>::Inert());
}
void TarselGameSettings::Init() {
  OnRunning("TarselGameSettings::Init", [](engine::Context& c) { Init(c); });
}
void TarselGameSettings::SetEnableTaptic(bool isEnable, bool save) {
  OnRunning("TarselGameSettings::SetEnableTaptic",
            [=](engine::Context& c) { SetEnableTaptic(c, isEnable, save); });
}
void TarselGameSettings::SetEnableSound(bool isEnable, bool save) {
  OnRunning("TarselGameSettings::SetEnableSound",
            [=](engine::Context& c) { SetEnableSound(c, isEnable, save); });
}

}  // namespace towline
