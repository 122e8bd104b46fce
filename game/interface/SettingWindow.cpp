/*
 * Connects two toggles to the stored settings in both directions. SetStatus is the single path for
 * the initial state and for clicks, so Bind has to apply the stored value before it subscribes, or
 * set-up would write the settings back.
 */
#include "game/interface/SettingWindow.h"

#include "game/foundation/TarselGameSettings.h"

namespace towline {

void ImageToggle::SetStatus(bool active) {
  active_ = active;
  if (engine::GameObject* tick = CheckObject.Get()) tick->SetActive(active);
  // Raised even when the state did not change; active_ is already new, so a handler reads the
  // current value.
  if (active) {
    OnCheck.Invoke();
  } else {
    OnUncheck.Invoke();
  }
}

void ImageToggle::Start() {
  engine::Button* button = CheckButton.Get();
  if (button == nullptr) return;
  button->onClick.AddListener(*this, [this] { SetStatus(!active_); });
}

void SettingWindow::Init() {
  Bind(_tapticToogle.Get(), TarselGameSettings::IsEnableTaptic(Ctx()),
       &TarselGameSettings::SetEnableTaptic);
  Bind(_soundToogle.Get(), TarselGameSettings::IsEnableSound(Ctx()),
       &TarselGameSettings::SetEnableSound);
}

void SettingWindow::Bind(ImageToggle* toggle, bool stored, Setter set) {
  if (toggle == nullptr) return;
  toggle->SetStatus(stored);
  toggle->OnCheck.Add(*this, [this, set] { set(Ctx(), true, true); });
  toggle->OnUncheck.Add(*this, [this, set] { set(Ctx(), false, true); });
}

}  // namespace towline
