/*
 * Merges a skin's overrides with the truck's captured values, one flagged group at a time, into a
 * new record; neither input is changed.
 */
#include "game/truck/SkinSettings.h"

namespace towline {
namespace {

using S = SkinSettings;

// Copies one group's fields from `from` into `out`.
template <class... Members>
void TakeGroup(S& out, const S& from, Members... members) {
  ((out.*members = from.*members), ...);
}

}  // namespace

SkinSettings SkinSettings::Applied(const SkinSettings& defaults) const {
  // Starting from a copy keeps this record's flags, since no group below lists one. A field left
  // out of the groups would keep the skin's value even with its flag clear.
  SkinSettings out = *this;
  const auto source = [&](bool flag) -> const S& { return flag ? *this : defaults; };
  TakeGroup(out, source(changeLeftTrigger), &S::leftCollectTriggerPosition,
            &S::leftCollectTriggerScale);
  TakeGroup(out, source(changeRightTrigger), &S::rightCollectTriggerPosition,
            &S::rightCollectTriggerScale);
  TakeGroup(out, source(changeFrontTrigger), &S::frontTriggerPosition, &S::frontTriggerScale);
  TakeGroup(out, source(changeSideTrigger), &S::sideTriggerPosition, &S::sideTriggerScale);
  TakeGroup(out, source(changeBackTrigger), &S::backTriggerPosition, &S::backTriggerScale);
  // A group of one field works the same way, as the fold then makes a single assignment.
  TakeGroup(out, source(changeJoint), &S::jointAncor);
  TakeGroup(out, source(changeJointCollider), &S::jointColliderCenter);
  TakeGroup(out, source(changePopups), &S::popupsPosition);
  TakeGroup(out, source(changeSounds), &S::moveSound, &S::stopMoveSound);
  return out;
}

}  // namespace towline
