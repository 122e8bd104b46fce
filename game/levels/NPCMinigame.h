// The passenger stop: a person waits at a pick-up point, an offer screen
// shows the fare, accepting (free the first time, after a rewarded video
// later) lets the person walk off and opens the drop-off point, where a
// second figure gets out. The truck's remark controller chats during the ride.
//
// Mends:
//  - The first answer to an offer holds: a video finishing after a decline,
//    or a decline after the accept, does nothing.
//  - Starting the ride remarks stops the routine held before.
//  - A person asked for a Christmas look it lacks keeps the standard one.
//  - A panel whose object is inactive shows nothing (its hide could not run).
//  - An empty animator parameter name sets nothing.
//  - The offer screen's button labels are interface texts (the screen lives
//    on a canvas); the speech panels' are texts in the scene.
//
// Reports "passenger" (state, reward, count) at offer, accepted, declined,
// ignored and dropped, and "remark" (panel, key) at every remark shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/levels/BaseTrigger.h"

namespace towline {

class DialoguePanel : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::TextMesh> DiaulogueText;
  engine::Ref<engine::GameObject> Visual;

  // False when the panel could not show (no visual, inactive object).
  bool Show(const std::string& text, float duration);
  void Hide();
  bool Shown() const;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("DiaulogueText", DiaulogueText);
    v.Field("Visual", Visual);
  }

 private:
  engine::Routine HideRoutine(float duration);
};

class NpcVisual : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Animator> selfAnimator;
  engine::Ref<DialoguePanel> dialoguePanel;

  engine::Animator* SelfAnimator() const { return selfAnimator.Get(); }
  DialoguePanel* GetDialoguePanel() const { return dialoguePanel.Get(); }
  void SetActive(bool active) { gameObject().SetActive(active); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("selfAnimator", selfAnimator);
    v.Field("dialoguePanel", dialoguePanel);
  }
};

class NpcController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<NpcVisual> standartVisual;
  engine::Ref<NpcVisual> christmasVisual;

  // Switches the looks by the theme and returns the one in use.
  NpcVisual* GetVisual();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("standartVisual", standartVisual);
    v.Field("christmasVisual", christmasVisual);
  }
};

class NPCScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;
  using Action = std::function<void()>;

  Action OnApply;
  Action OnDeny;
  engine::Ref<engine::Text> ButtonWithAdRewardText;
  engine::Ref<engine::Text> ButtonWithoutAdRewardText;
  std::string RewardTextFormat = "+${0}";
  engine::Ref<engine::GameObject> ButtonWithAd;
  engine::Ref<engine::GameObject> ButtonWithoutAd;

  void UpdateText(int rewardSize, bool withAd);
  void Apply();
  void Deny();

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("ButtonWithAdRewardText", ButtonWithAdRewardText);
    v.Field("ButtonWithoutAdRewardText", ButtonWithoutAdRewardText);
    v.Field("RewardTextFormat", RewardTextFormat);
    v.Field("ButtonWithAd", ButtonWithAd);
    v.Field("ButtonWithoutAd", ButtonWithoutAd);
  }
};

class NPCDialogueController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Keys = std::vector<std::string>;

  Keys PickupDialoguesKeys;
  Keys RideDialoguesKeys;
  Keys CrashDialoguesKeys;
  Keys DropDialoguesKeys;
  Keys IgnoreDialoguesKeys;
  engine::Ref<DialoguePanel> PickupDialoguePanel;
  engine::Ref<DialoguePanel> RideDialoguePanel;
  engine::Ref<DialoguePanel> CrashDialoguePanel;
  float DelayBetweenRideDialogues = 15.0f;
  float RideDialogueDuration = 1.0f;
  float CrashDialogueDuration = 1.0f;
  float PickupDialogueDuration = 1.0f;
  float DropDialogueDuration = 1.0f;
  float IgnoreDialogueDuration = 1.0f;

  static constexpr const char* kEmptyList = "-dialogue list is empty-";

  void PickupDialogue();
  void CrashDialogue();
  void DropDialogue(DialoguePanel* panel);
  void IgnoreDialogue(DialoguePanel* panel);
  void StartRideDialogues();
  void StopRideDialogues();
  bool RidesRemarks() const { return RideDialogueCoroutine.IsRunning(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("PickupDialoguesKeys", PickupDialoguesKeys);
    v.Field("RideDialoguesKeys", RideDialoguesKeys);
    v.Field("CrashDialoguesKeys", CrashDialoguesKeys);
    v.Field("DropDialoguesKeys", DropDialoguesKeys);
    v.Field("IgnoreDialoguesKeys", IgnoreDialoguesKeys);
    v.Field("PickupDialoguePanel", PickupDialoguePanel);
    v.Field("RideDialoguePanel", RideDialoguePanel);
    v.Field("CrashDialoguePanel", CrashDialoguePanel);
    v.Field("DelayBetweenRideDialogues", DelayBetweenRideDialogues);
    v.Field("RideDialogueDuration", RideDialogueDuration);
    v.Field("CrashDialogueDuration", CrashDialogueDuration);
    v.Field("PickupDialogueDuration", PickupDialogueDuration);
    v.Field("DropDialogueDuration", DropDialogueDuration);
    v.Field("IgnoreDialogueDuration", IgnoreDialogueDuration);
  }

 private:
  void Remark(DialoguePanel* panel, const Keys& keys, float duration);
  engine::Routine RideRoutine();

  engine::RoutineHandle RideDialogueCoroutine;
};

class NPCMinigame : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;

  engine::Ref<NPCScreen> RVScreen;
  engine::Ref<engine::VirtualCamera> FirstCamera;
  engine::Ref<engine::VirtualCamera> SecondCamera;
  float WalkAnimDelay = 1.0f;
  engine::Ref<NpcController> NpcPickup;
  engine::Ref<engine::Transform> PickupNpcTransform;
  engine::Ref<engine::GameObject> PickupNpcVisual;
  engine::Ref<engine::Transform> PickupNpcMovePoint;
  float PickupNPCWalkSpeed = 0.0f;
  engine::Ref<NpcController> NpcDrop;
  engine::Ref<engine::Transform> DropNpcTransform;
  engine::Ref<engine::GameObject> DropNpcVisual;
  engine::Ref<engine::Transform> DropNpcMovePoint;
  float DropNPCWalkSpeed = 0.0f;
  std::string WalkAnimBool;
  std::string StopAnimTrigger;
  std::string IgnoreAnimTrigger = "leave";
  float DisablePickupAnimCharacterDelay = 0.0f;
  engine::Ref<engine::Behaviour> PickupBarrierTrigger;
  engine::Ref<engine::Behaviour> DropBarrierTrigger;
  int _reward = 0;
  engine::Ref<NPCPickupTrigger> PickupNPCTrigger;
  engine::Ref<NPCDropTrigger> DropNPCTrigger;
  engine::Ref<engine::ParticleSystem> ParticlesOnPickupCharacterDisappear;
  int GameSettingIndex = 0;
  engine::Ref<FlyMoneyAnimator> _flyMoneyAnim;
  engine::Ref<engine::Transform> _flyMoneyAnimTarget;

  static constexpr const char* kPaygate = "reward_paygate";

  int Reward() const { return _reward; }
  DialoguePanel* DropDialoguePanel() const;
  DialoguePanel* IgnoreDialoguePanel() const;

  void ShowOffer(Action onApply, Action onDeny, int showCount, Action onCloseWindow);
  void DropNpc();
  void IgnoreNpc();
  void SetActive(bool active) { gameObject().SetActive(active); }

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("RVScreen", RVScreen);
    v.Field("FirstCamera", FirstCamera);
    v.Field("SecondCamera", SecondCamera);
    v.Field("WalkAnimDelay", WalkAnimDelay);
    v.Field("NpcPickup", NpcPickup);
    v.Field("PickupNpcTransform", PickupNpcTransform);
    v.Field("PickupNpcVisual", PickupNpcVisual);
    v.Field("PickupNpcMovePoint", PickupNpcMovePoint);
    v.Field("PickupNPCWalkSpeed", PickupNPCWalkSpeed);
    v.Field("NpcDrop", NpcDrop);
    v.Field("DropNpcTransform", DropNpcTransform);
    v.Field("DropNpcVisual", DropNpcVisual);
    v.Field("DropNpcMovePoint", DropNpcMovePoint);
    v.Field("DropNPCWalkSpeed", DropNPCWalkSpeed);
    v.Field("WalkAnimBool", WalkAnimBool);
    v.Field("StopAnimTrigger", StopAnimTrigger);
    v.Field("IgnoreAnimTrigger", IgnoreAnimTrigger);
    v.Field("DisablePickupAnimCharacterDelay", DisablePickupAnimCharacterDelay);
    v.Field("PickupBarrierTrigger", PickupBarrierTrigger);
    v.Field("DropBarrierTrigger", DropBarrierTrigger);
    v.Field("_reward", _reward);
    v.Field("PickupNPCTrigger", PickupNPCTrigger);
    v.Field("DropNPCTrigger", DropNPCTrigger);
    v.Field("ParticlesOnPickupCharacterDisappear", ParticlesOnPickupCharacterDisappear);
    v.Field("GameSettingIndex", GameSettingIndex);
    v.Field("_flyMoneyAnim", _flyMoneyAnim);
    v.Field("_flyMoneyAnimTarget", _flyMoneyAnimTarget);
  }

 private:
  void ReadReward();
  void Accept(Action onApply, int showCount, Action onCloseWindow, int offer);
  void Apply(Action onApply);
  void Decline(Action onDeny, Action onCloseWindow, int offer);
  bool Answer(int offer);
  engine::Routine ApplyRoutine(Action onApply);
  engine::Routine EndRoutine(Action onApply);
  void Walk(engine::Transform* who, engine::Transform* to, float speed, NpcVisual* look,
            std::function<void()> onArrive);
  void Report(const char* state, int count) const;

  engine::Ref<NpcVisual> _npcDrop;
  engine::Ref<NpcVisual> _npcPickup;
  int offer_ = 0;
  bool answered_ = true;
};

}  // namespace towline
