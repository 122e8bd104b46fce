// A truck skin's placement of the truck's own parts: the collect, front,
// side and back triggers, the joint, its collider, the pop-ups and the
// engine clips. Each group has a change flag; a clear flag means the
// truck's own (captured) value stands for that group.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/data/Reflection.h"

namespace towline {

struct SkinSettings {
  bool changeLeftTrigger = false;
  engine::Vector3 leftCollectTriggerPosition{0.0f};
  engine::Vector3 leftCollectTriggerScale{1.0f};
  bool changeRightTrigger = false;
  engine::Vector3 rightCollectTriggerPosition{0.0f};
  engine::Vector3 rightCollectTriggerScale{1.0f};
  bool changeFrontTrigger = false;
  engine::Vector3 frontTriggerPosition{0.0f};
  engine::Vector3 frontTriggerScale{1.0f};
  bool changeSideTrigger = false;
  engine::Vector3 sideTriggerPosition{0.0f};
  engine::Vector3 sideTriggerScale{1.0f};
  bool changeBackTrigger = false;
  engine::Vector3 backTriggerPosition{0.0f};
  engine::Vector3 backTriggerScale{1.0f};
  bool changeJoint = false;
  engine::Vector3 jointAncor{0.0f};
  bool changeJointCollider = false;
  engine::Vector3 jointColliderCenter{0.0f};
  bool changePopups = false;
  engine::Vector3 popupsPosition{0.0f};
  bool changeSounds = false;
  engine::AssetRef<engine::AudioClip> moveSound;
  engine::AssetRef<engine::AudioClip> stopMoveSound;

  // The values in force: each group from this record where its flag is set,
  // else from `defaults`. Flags read as this record's.
  SkinSettings Applied(const SkinSettings& defaults) const;

  template <class V>
  void Visit(V& v) {
    v.Field("changeLeftTrigger", changeLeftTrigger);
    v.Field("leftCollectTriggerPosition", leftCollectTriggerPosition);
    v.Field("leftCollectTriggerScale", leftCollectTriggerScale);
    v.Field("changeRightTrigger", changeRightTrigger);
    v.Field("rightCollectTriggerPosition", rightCollectTriggerPosition);
    v.Field("rightCollectTriggerScale", rightCollectTriggerScale);
    v.Field("changeFrontTrigger", changeFrontTrigger);
    v.Field("frontTriggerPosition", frontTriggerPosition);
    v.Field("frontTriggerScale", frontTriggerScale);
    v.Field("changeSideTrigger", changeSideTrigger);
    v.Field("sideTriggerPosition", sideTriggerPosition);
    v.Field("sideTriggerScale", sideTriggerScale);
    v.Field("changeBackTrigger", changeBackTrigger);
    v.Field("backTriggerPosition", backTriggerPosition);
    v.Field("backTriggerScale", backTriggerScale);
    v.Field("changeJoint", changeJoint);
    v.Field("jointAncor", jointAncor);
    v.Field("changeJointCollider", changeJointCollider);
    v.Field("jointColliderCenter", jointColliderCenter);
    v.Field("changePopups", changePopups);
    v.Field("popupsPosition", popupsPosition);
    v.Field("changeSounds", changeSounds);
    v.Field("moveSound", moveSound);
    v.Field("stopMoveSound", stopMoveSound);
  }
};

}  // namespace towline
