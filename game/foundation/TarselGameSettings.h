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
// The switches live in the current engine context (a fresh context starts
// with both off and no subscribers).
#pragma once

#include "engine/core/Event.h"

namespace towline {

class TarselGameSettings {
 public:
  static bool IsEnableTaptic();
  static bool IsEnableSound();
  // Raised on every SetEnableSound(true) / SetEnableSound(false), changed or
  // not, after the new value is set and written.
  static engine::Event<>& OnEnableSound();
  static engine::Event<>& OnDisableSound();

  // Reads both switches from the store; raises nothing.
  static void Init();
  static void SetEnableTaptic(bool isEnable, bool save = true);
  static void SetEnableSound(bool isEnable, bool save = true);
};

}  // namespace towline
