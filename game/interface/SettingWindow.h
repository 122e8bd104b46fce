// The settings window's two switches, haptics and sound. Each is an
// ImageToggle: a button that flips a boolean, shows a tick while it is on
// and raises a check or an uncheck callback. The window shows the stored
// switches once, at its set-up, and writes every flip back to them (stored,
// not flushed). Opening and closing the window are scene data.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/foundation/CallbackList.h"

namespace towline {

class ImageToggle : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // Sets the state and the tick, then raises OnCheck or OnUncheck.
  void SetStatus(bool active);
  bool Active() const { return active_; }

  // Hooks the flip to the button's clicks.
  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("CheckObject", CheckObject);
    v.Field("CheckButton", CheckButton);
  }

  engine::Ref<engine::GameObject> CheckObject;
  engine::Ref<engine::Button> CheckButton;
  CallbackList<> OnCheck;
  CallbackList<> OnUncheck;

 private:
  bool active_ = false;
};

class SettingWindow : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // Once, at the canvas's set-up: each tick shows its stored switch (raising
  // nothing anyone hears yet), then the flips are subscribed.
  void Init();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_tapticToogle", _tapticToogle);
    v.Field("_soundToogle", _soundToogle);
  }

  engine::Ref<ImageToggle> _tapticToogle;
  engine::Ref<ImageToggle> _soundToogle;

 private:
  using Setter = void (*)(engine::Context&, bool, bool);
  void Bind(ImageToggle* toggle, bool stored, Setter set);
};

}  // namespace towline
