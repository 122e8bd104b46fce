/*
 * Runs the hints as a chain of one-shot steps, EnableCar, AskForPress and Close, each started by a
 * finger event or a timer. Every step carries the number that Activate took after its Cancel; once
 * Cancel has raised the counter, a leftover step returns at its first line.
 */
#include "game/interface/TapTutorialScreen.h"

namespace towline {

void TapTutorialScreen::Activate(TutorialCar* tutorialCar) {
  Cancel();
  const std::uint64_t activation = activation_;
  _tutorialCar = tutorialCar;
  BaseScreen::SetActive(true);
  TouchController* touch = _touchController.Get();
  if (touch == nullptr || !touch->IsTouch()) {
    EnableCar(activation);
    return;
  }
  SetObject(_upFingerScreen, true);
  // The reset drops the old handlers along with arming the event, so it has to come before the
  // Add.
  touch->ResetFirstUp();
  touch->OnFirstUp.Add(*this, [this, activation] { EnableCar(activation); });
}

void TapTutorialScreen::SetActive(bool isActive) {
  if (!isActive) Cancel();
  BaseScreen::SetActive(isActive);
}

void TapTutorialScreen::Cancel() {
  ++activation_;
  delay_.Kill(false);
  SetObject(_upFingerScreen, false);
  SetObject(_downFingerScreen, false);
  if (!surfaceHidden_) return;
  // The flag records that this screen hid the surface; without it Cancel would show a surface that
  // it had not hidden.
  surfaceHidden_ = false;
  if (TouchController* touch = _touchController.Get()) touch->SetActive(true);
}

void TapTutorialScreen::EnableCar(std::uint64_t activation) {
  if (activation != activation_) return;
  SetObject(_upFingerScreen, false);
  if (TutorialCar* car = _tutorialCar.Get()) car->SetActiveCarTrigger(true);
  if (TouchController* touch = _touchController.Get()) {
    touch->SetActive(false);
    surfaceHidden_ = true;
  }
  delay_ = engine::TweenManager::Of(Ctx()).MakeSequence();
  delay_.AppendInterval(_activateDownFingerScreenDelay)
      .AppendCallback([this, activation] { AskForPress(activation); })
      .SetTarget(*this);
}

void TapTutorialScreen::AskForPress(std::uint64_t activation) {
  if (activation != activation_) return;
  SetObject(_downFingerScreen, true);
  TouchController* touch = _touchController.Get();
  if (touch == nullptr) return;
  surfaceHidden_ = false;
  // Showing the surface before arming the press lets its finger count restart at 0, so the next
  // finger down is a first one.
  touch->SetActive(true);
  touch->ResetFirstTouch();
  touch->OnFirstTouch.Add(*this, [this, activation] { Close(activation); });
}

void TapTutorialScreen::Close(std::uint64_t activation) {
  if (activation != activation_) return;
  SetObject(_downFingerScreen, false);
  // This goes through Cancel and retires the activation before OnDeactivate runs, so a handler may
  // call Activate again at once.
  SetActive(false);
  OnDeactivate.Invoke();
}

void TapTutorialScreen::SetObject(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* target = object.Get()) target->SetActive(shown);
}

}  // namespace towline
