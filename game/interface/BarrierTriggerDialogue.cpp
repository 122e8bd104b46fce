/*
 * Fills the toll dialogue and forwards its two buttons to the handlers given to `Show`, with
 * `decided_` guarding each offer against a second outcome.
 */
#include "game/interface/BarrierTriggerDialogue.h"

#include <utility>

#include "game/interface/TextFormat.h"

namespace towline {
namespace {

void Write(const engine::Ref<engine::Text>& text, std::string_view format, int value) {
  if (engine::Text* live = text.Get()) live->text = FormatText(format, value);
}

}  // namespace

void BarrierTriggerDialogue::Show(Pass onPaidPass, Pass onFreePass, int passPrice, int rewardSize,
                                  const engine::Object* owner) {
  ShowStep();
  // Reopens the offer; without this the buttons would stay dead after the first decision.
  decided_ = false;
  SetHandler(_onPaidPass, std::move(onPaidPass), owner);
  SetHandler(_onFreePass, std::move(onFreePass), owner);
  Write(_passPriceText, _passPriceTextFormat, passPrice);
  Write(_rewardSizeText, _rewardSizeTextFormat, rewardSize);
}

void BarrierTriggerDialogue::PaidPass() {
  if (!TakeDecision()) return;
  _onPaidPass.Invoke();
}

// Only checks the decision and leaves it open, so the toll can still be paid until the caller
// calls `TakeDecision`.
void BarrierTriggerDialogue::FreePass() {
  if (decided_) return;
  _onFreePass.Invoke();
}

bool BarrierTriggerDialogue::TakeDecision() {
  if (decided_) return false;
  decided_ = true;
  return true;
}

}  // namespace towline
