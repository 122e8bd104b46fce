#include "game/truck/SkinSettings.h"

namespace towline {

SkinSettings SkinSettings::Applied(const SkinSettings& defaults) const {
  SkinSettings out = *this;
  const SkinSettings& left = changeLeftTrigger ? *this : defaults;
  out.leftCollectTriggerPosition = left.leftCollectTriggerPosition;
  out.leftCollectTriggerScale = left.leftCollectTriggerScale;
  const SkinSettings& right = changeRightTrigger ? *this : defaults;
  out.rightCollectTriggerPosition = right.rightCollectTriggerPosition;
  out.rightCollectTriggerScale = right.rightCollectTriggerScale;
  const SkinSettings& front = changeFrontTrigger ? *this : defaults;
  out.frontTriggerPosition = front.frontTriggerPosition;
  out.frontTriggerScale = front.frontTriggerScale;
  const SkinSettings& side = changeSideTrigger ? *this : defaults;
  out.sideTriggerPosition = side.sideTriggerPosition;
  out.sideTriggerScale = side.sideTriggerScale;
  const SkinSettings& back = changeBackTrigger ? *this : defaults;
  out.backTriggerPosition = back.backTriggerPosition;
  out.backTriggerScale = back.backTriggerScale;
  out.jointAncor = (changeJoint ? *this : defaults).jointAncor;
  out.jointColliderCenter = (changeJointCollider ? *this : defaults).jointColliderCenter;
  out.popupsPosition = (changePopups ? *this : defaults).popupsPosition;
  const SkinSettings& sounds = changeSounds ? *this : defaults;
  out.moveSound = sounds.moveSound;
  out.stopMoveSound = sounds.stopMoveSound;
  return out;
}

}  // namespace towline
