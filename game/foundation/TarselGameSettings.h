// The player's two local switches, sound and vibration, kept in the
// key-value store under "sound" and "taptic" (1 on, anything else off; a
// missing key reads on). Both read off until Init. The setters write the
// store at once and never flush it.
//
// `SetEnableSound(value, false)` and `SetEnableTaptic(value, false)` change
// the switch for the run without touching the store: the ads front mutes
// through them, so a game that ends during an ad finds the player's own
// choice stored at the next start.
//
// The switches live in an engine context (a fresh context starts with both
// off and no subscribers). Each operation takes the context, or, without
// one, resolves through the running context (see Statics.h): with none
// running the switches read off, setters do nothing and the callbacks are
// inert lists.
#pragma once

#include "engine/core/Context.h"
#include "game/foundation/CallbackList.h"

namespace towline {

class TarselGameSettings {
 public:
  static bool IsEnableTaptic(engine::Context& context);
  static bool IsEnableSound(engine::Context& context);
  // Raised on every SetEnableSound(true) / SetEnableSound(false), changed or
  // not, after the new value is set and written.
  static CallbackList<>& OnEnableSound(engine::Context& context);
  static CallbackList<>& OnDisableSound(engine::Context& context);

  // Reads both switches from the store; raises nothing.
  static void Init(engine::Context& context);
  static void SetEnableTaptic(engine::Context& context, bool isEnable, bool save = true);
  static void SetEnableSound(engine::Context& context, bool isEnable, bool save = true);

  static bool IsEnableTaptic();
  static bool IsEnableSound();
  static CallbackList<>& OnEnableSound();
  static CallbackList<>& OnDisableSound();
  static void Init();
  static void SetEnableTaptic(bool isEnable, bool save = true);
  static void SetEnableSound(bool isEnable, bool save = true);
};

}  // namespace towline
