/*
 * Runs a passenger stop from the offer to the drop-off and shows the speech panels around it. The
 * stop triggers forward to NPCMinigame, whose Awake must first have read the fare and picked the
 * figures' looks. ShowOffer hooks Accept and Decline to the screen, and both claim the offer
 * through Answer, so one outcome runs. Accepting goes through Apply, ApplyRoutine and EndRoutine,
 * where timers, not the figure's arrival, decide when the caller's `onApply` is called. The
 * truck's remarks are a separate path that picks a text by key and shows it on a DialoguePanel.
 */
#include "game/levels/NPCMinigame.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/services/Localization.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/AdController.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/TextFormat.h"
#include "game/levels/GameThemeController.h"

namespace towline {
namespace {

void SetObjectActive(engine::Component* component, bool active) {
  if (component != nullptr) component->gameObject().SetActive(active);
}

void SetCamera(engine::VirtualCamera* camera, bool on) {
  if (camera != nullptr) camera->SetEnabled(on);
}

void SetBool(NpcVisual* look, const std::string& name, bool value) {
  engine::Animator* animator = look != nullptr ? look->SelfAnimator() : nullptr;
  if (animator != nullptr && !name.empty()) animator->SetBool(name, value);
}

void SetTrigger(NpcVisual* look, const std::string& name) {
  engine::Animator* animator = look != nullptr ? look->SelfAnimator() : nullptr;
  if (animator != nullptr && !name.empty()) animator->SetTrigger(name);
}

}  // namespace

// ---- speech panel ----

bool DialoguePanel::Show(const std::string& text, float duration) {
  engine::GameObject* visual = Visual.Get();
  if (visual == nullptr || !gameObject().activeInHierarchy()) return false;
  visual->SetActive(true);
  if (engine::TextMesh* label = DiaulogueText.Get()) label->text = text;
  StartRoutine(HideRoutine(duration));
  return true;
}

void DialoguePanel::Hide() {
  if (engine::GameObject* visual = Visual.Get()) visual->SetActive(false);
}

bool DialoguePanel::Shown() const {
  const engine::GameObject* visual = Visual.Get();
  return visual != nullptr && visual->activeSelf();
}

engine::Routine DialoguePanel::HideRoutine(float duration) {
  co_await engine::WaitSeconds(duration);
  Hide();
}

// ---- people ----

NpcVisual* NpcController::GetVisual() {
  const ChristmasType type = GameThemeController::TypeOf(Ctx());
  // The theme is a set of bits: the seasonal look needs the Environment bit, whatever other bits
  // are set.
  const bool christmas =
      (static_cast<int>(type) & static_cast<int>(ChristmasType::Environment)) != 0;
  NpcVisual* seasonal = christmasVisual.Get();
  const bool wearSeasonal = christmas && seasonal != nullptr;
  if (NpcVisual* standard = standartVisual.Get()) standard->SetActive(!wearSeasonal);
  if (seasonal != nullptr) seasonal->SetActive(wearSeasonal);
  return wearSeasonal ? seasonal : standartVisual.Get();
}

// ---- offer screen ----

void NPCScreen::UpdateText(int rewardSize, bool withAd) {
  const std::string text = FormatText(RewardTextFormat, rewardSize);
  if (engine::Text* t = ButtonWithAdRewardText.Get()) t->text = text;
  if (engine::Text* t = ButtonWithoutAdRewardText.Get()) t->text = text;
  if (engine::GameObject* b = ButtonWithAd.Get()) b->SetActive(withAd);
  if (engine::GameObject* b = ButtonWithoutAd.Get()) b->SetActive(!withAd);
}

// The hooks stay set after an answer, so a second press still reaches NPCMinigame, which turns the
// answered offer away.
void NPCScreen::Apply() {
  if (OnApply) OnApply();
}

void NPCScreen::Deny() {
  if (OnDeny) OnDeny();
}

// ---- the truck's remarks ----

void NPCDialogueController::Remark(DialoguePanel* panel, const Keys& keys, float duration) {
  if (panel == nullptr) return;
  std::string key;
  std::string text = kEmptyList;
  if (!keys.empty()) {
    key = keys[static_cast<std::size_t>(Ctx().random().Range(0, static_cast<int>(keys.size())))];
    text = Ctx().Get<engine::Localization>().Get(key);
  }
  if (!panel->Show(text, duration)) return;
  RunEvents::Report(*this, "remark", {{"panel", panel->name()}, {"key", key}});
}

void NPCDialogueController::PickupDialogue() {
  Remark(PickupDialoguePanel.Get(), PickupDialoguesKeys, PickupDialogueDuration);
}

void NPCDialogueController::CrashDialogue() {
  Remark(CrashDialoguePanel.Get(), CrashDialoguesKeys, CrashDialogueDuration);
  // Only the panel is hidden; a running ride routine goes on and speaks again after its delay.
  if (DialoguePanel* ride = RideDialoguePanel.Get()) ride->Hide();
}

void NPCDialogueController::DropDialogue(DialoguePanel* panel) {
  Remark(panel, DropDialoguesKeys, DropDialogueDuration);
}

void NPCDialogueController::IgnoreDialogue(DialoguePanel* panel) {
  Remark(panel, IgnoreDialoguesKeys, IgnoreDialogueDuration);
}

void NPCDialogueController::StartRideDialogues() {
  StopRoutine(RideDialogueCoroutine);
  RideDialogueCoroutine = StartRoutine(RideRoutine());
}

void NPCDialogueController::StopRideDialogues() {
  StopRoutine(RideDialogueCoroutine);
  if (DialoguePanel* ride = RideDialoguePanel.Get()) ride->Hide();
  if (DialoguePanel* crash = CrashDialoguePanel.Get()) crash->Hide();
}

engine::Routine NPCDialogueController::RideRoutine() {
  // Waits before speaking, so with a delay of 15 the first remark comes 15 seconds after the start
  // and the next about 15 later. The loop has no end of its own: StopRideDialogues or a new start
  // stops it.
  while (true) {
    co_await engine::WaitSeconds(DelayBetweenRideDialogues);
    Remark(RideDialoguePanel.Get(), RideDialoguesKeys, RideDialogueDuration);
  }
}

// ---- the stops ----

int NPCPickupTrigger::Reward() const { return Npc ? Npc->Reward() : 0; }

DialoguePanel* NPCPickupTrigger::IgnoreDialoguePanel() const {
  return Npc ? Npc->IgnoreDialoguePanel() : nullptr;
}

void NPCPickupTrigger::ShowOffer(Action onApply, Action onDeny, int showCount,
                                 Action onCloseWindow) {
  if (Npc)
    Npc->ShowOffer(std::move(onApply), std::move(onDeny), showCount, std::move(onCloseWindow));
}

void NPCPickupTrigger::IgnoreNpc() {
  if (Npc) Npc->IgnoreNpc();
}

DialoguePanel* NPCDropTrigger::DropDialoguePanel() const {
  return Npc ? Npc->DropDialoguePanel() : nullptr;
}

void NPCDropTrigger::DropNpc() {
  if (Npc) Npc->DropNpc();
}

// ---- the minigame ----

void NPCMinigame::Awake() {
  ReadReward();
  // GetVisual switches the figures' looks as it returns them, so the choice is made once here; a
  // later theme change does not reach the cached looks.
  if (NpcController* drop = NpcDrop.Get()) _npcDrop = drop->GetVisual();
  if (NpcController* pickup = NpcPickup.Get()) _npcPickup = pickup->GetVisual();
}

void NPCMinigame::ReadReward() {
  const ProjectGameSettings* document = ProjectGameSettings::Current(Ctx());
  if (document == nullptr) return;
  const std::vector<int>& rewards = document->gameplaySettings.rewardvideo.personinperil;
  // An index outside the list keeps the `_reward` set in the scene: with three rewards, 0 to 2 are
  // read and 3 changes nothing.
  if (GameSettingIndex < 0 || GameSettingIndex >= static_cast<int>(rewards.size())) return;
  _reward = rewards[static_cast<std::size_t>(GameSettingIndex)];
}

DialoguePanel* NPCMinigame::DropDialoguePanel() const {
  const NpcVisual* look = _npcDrop.Get();
  return look != nullptr ? look->GetDialoguePanel() : nullptr;
}

DialoguePanel* NPCMinigame::IgnoreDialoguePanel() const {
  const NpcVisual* look = _npcPickup.Get();
  return look != nullptr ? look->GetDialoguePanel() : nullptr;
}

void NPCMinigame::Report(const char* state, int count) const {
  RunEvents::Report(*this, "passenger", {{"state", state}, {"reward", _reward}, {"count", count}});
}

void NPCMinigame::ShowOffer(Action onApply, Action onDeny, int showCount, Action onCloseWindow) {
  NPCScreen* screen = RVScreen.Get();
  if (screen != nullptr) {
    screen->SetActive(true);
    // A count above zero means a video comes first; Accept tests the same count, so the button and
    // the path agree.
    screen->UpdateText(_reward, showCount > 0);
  }
  // Stays off until Decline or DropNpc switches it on again.
  SetObjectActive(DropBarrierTrigger.Get(), false);
  SetCamera(FirstCamera.Get(), true);
  if (DialoguePanel* panel = IgnoreDialoguePanel()) panel->Hide();
  // Each offer gets its own number, captured by its callbacks: if a video of offer 1 ends after
  // offer 2 was shown, Answer compares 1 with 2 and refuses.
  const int offer = ++offer_;
  answered_ = false;
  Report("offer", showCount);
  if (screen == nullptr) return;
  engine::Ref<NPCMinigame> self(this);
  screen->OnApply = [self, onApply, showCount, onCloseWindow, offer] {
    if (self) self->Accept(onApply, showCount, onCloseWindow, offer);
  };
  screen->OnDeny = [self, onDeny = std::move(onDeny), onCloseWindow, offer] {
    if (self) self->Decline(onDeny, onCloseWindow, offer);
  };
}

// Claims the answer to `offer`; false when it was already answered.
bool NPCMinigame::Answer(int offer) {
  if (answered_ || offer != offer_) return false;
  answered_ = true;
  return true;
}

void NPCMinigame::Accept(Action onApply, int showCount, Action onCloseWindow, int offer) {
  // Claims the offer first, so a late or repeated call has no effect. The window callback comes
  // before Apply starts the walk-off.
  auto finish = [this, onApply, onCloseWindow, offer, showCount] {
    if (!Answer(offer)) return;
    if (onCloseWindow) onCloseWindow();
    Report("accepted", showCount);
    Apply(onApply);
  };
  if (showCount <= 0) {
    finish();
    return;
  }
  // Only looks, without claiming: the offer stays open while the video runs, so it can still be
  // declined, and `finish` makes the claim. With no ad controller the offer stays open too.
  if (answered_ || offer != offer_) return;
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) return;
  ads->RewardAd(kPaygate, finish, {}, this);
}

void NPCMinigame::Apply(Action onApply) {
  if (NPCScreen* screen = RVScreen.Get()) screen->SetActive(false);
  SetObjectActive(PickupNPCTrigger.Get(), false);
  SetObjectActive(DropNPCTrigger.Get(), true);
  if (FlyMoneyAnimator* coins = _flyMoneyAnim.Get())
    coins->PlayAnimation(_reward, _flyMoneyAnimTarget.Get());
  StartRoutine(ApplyRoutine(std::move(onApply)));
}

// Turns the figure for half a second, then moves it at `speed` units a second: 6 units at speed 2
// take 3 seconds. The target is read once at the start, so a point that moves later is not
// followed. Without a figure or a point nothing moves and `onArrive` is not called.
void NPCMinigame::Walk(engine::Transform* who, engine::Transform* to, float speed, NpcVisual* look,
                       std::function<void()> onArrive) {
  if (who == nullptr || to == nullptr) return;
  engine::Ref<NpcVisual> lookRef(look);
  engine::Ref<engine::Transform> whoRef(who);
  const engine::Vector3 target = to->position();
  engine::Ref<NPCMinigame> self(this);
  engine::DOLookAt(*who, target, 0.5f, engine::AxisConstraint::Y)
      .OnComplete([self, whoRef, lookRef, target, speed, onArrive = std::move(onArrive)] {
        // The turn ends later, when the figure or the minigame may be gone, so both are checked
        // before the move starts.
        engine::Transform* mover = whoRef.Get();
        if (mover == nullptr || !self) return;
        SetBool(lookRef.Get(), self->WalkAnimBool, true);
        engine::DOMove(*mover, target, speed).SetSpeedBased().OnComplete(onArrive);
      });
}

// Hands the view from the first camera to the second around the start of the walk. With delays of
// 1 and 2 seconds, `onApply` runs about 3 seconds after Apply, whether or not the figure has
// arrived.
engine::Routine NPCMinigame::ApplyRoutine(Action onApply) {
  co_await engine::WaitSeconds(WalkAnimDelay);
  SetCamera(FirstCamera.Get(), false);
  Walk(PickupNpcTransform.Get(), PickupNpcMovePoint.Get(), PickupNPCWalkSpeed, _npcPickup.Get(),
       [self = engine::Ref<NPCMinigame>(this)] {
         if (!self) return;
         if (engine::GameObject* look = self->PickupNpcVisual.Get()) look->SetActive(false);
         Extansions::SafePlay(self->ParticlesOnPickupCharacterDisappear);
       });
  SetCamera(SecondCamera.Get(), true);
  // Started as its own routine, so the pick-up barrier below does not wait for the second delay.
  StartRoutine(EndRoutine(std::move(onApply)));
  SetObjectActive(PickupBarrierTrigger.Get(), true);
}

engine::Routine NPCMinigame::EndRoutine(Action onApply) {
  co_await engine::WaitSeconds(DisablePickupAnimCharacterDelay);
  SetCamera(SecondCamera.Get(), false);
  if (onApply) onApply();
}

// Closes both stops and switches both barrier objects on. `onDeny` runs before `onCloseWindow`,
// the reverse of accepting, where the window callback comes first.
void NPCMinigame::Decline(Action onDeny, Action onCloseWindow, int offer) {
  if (!Answer(offer)) return;
  if (NPCScreen* screen = RVScreen.Get()) screen->SetActive(false);
  SetCamera(FirstCamera.Get(), false);
  SetObjectActive(PickupNPCTrigger.Get(), false);
  SetObjectActive(DropNPCTrigger.Get(), false);
  SetObjectActive(PickupBarrierTrigger.Get(), true);
  SetObjectActive(DropBarrierTrigger.Get(), true);
  Report("declined", 0);
  if (onDeny) onDeny();
  if (onCloseWindow) onCloseWindow();
}

void NPCMinigame::DropNpc() {
  if (engine::GameObject* look = DropNpcVisual.Get()) look->SetActive(true);
  engine::Ref<NpcVisual> drop = _npcDrop;
  Walk(DropNpcTransform.Get(), DropNpcMovePoint.Get(), DropNPCWalkSpeed, _npcDrop.Get(),
       [self = engine::Ref<NPCMinigame>(this), drop] {
         if (!self) return;
         // Walk sets this flag but does not clear it, so the arrival has to.
         SetBool(drop.Get(), self->WalkAnimBool, false);
         SetTrigger(drop.Get(), self->StopAnimTrigger);
       });
  // These steps run at once, while the figure is still walking, so "dropped" is reported before it
  // arrives.
  SetObjectActive(DropBarrierTrigger.Get(), true);
  SetObjectActive(DropNPCTrigger.Get(), false);
  Report("dropped", 0);
}

// Only sets the animator trigger; the stops, the barriers and the offer stay as they are.
void NPCMinigame::IgnoreNpc() {
  SetTrigger(_npcPickup.Get(), IgnoreAnimTrigger);
  Report("ignored", 0);
}

}  // namespace towline
