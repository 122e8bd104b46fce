/*
 * Runs the passenger stops as a chain of deferred steps: entering a pick-up starts a routine that
 * waits for the truck to stand, the full ring leads to OnFull, and the answer to the offer leads
 * to Accept or Decline. The drop-off fills the same ring without that wait. Deferred steps go
 * through Guarded and hold their stop by Ref, so they can tell when the truck or the stop is gone.
 * Init must come first: without an owner no pick-up starts and Save stores nothing.
 */
#include "game/truck/InteractionWithNpsModule.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/data/KeyValueStore.h"
#include "game/truck/PlayerController.h"

namespace towline {

void InteractionWithNpsModule::Init(PlayerController& owner) {
  _owner = engine::Ref<PlayerController>(&owner);
  NPCPickupCount = owner.Ctx().Get<engine::KeyValueStore>().GetInt(kCountKey, 0);
}

void InteractionWithNpsModule::Save() {
  PlayerController* owner = _owner.Get();
  if (owner == nullptr) return;
  owner->Ctx().Get<engine::KeyValueStore>().SetInt(kCountKey, NPCPickupCount);
}

InteractionWithNpsModule::Action InteractionWithNpsModule::Guarded(
    std::function<void(InteractionWithNpsModule&)> step) {
  // The closure keeps a Ref to the truck instead of `this`. The module is fetched again through
  // PassengerModule() when the step runs, so a late callback from the ring or the offer does
  // nothing once the truck is destroyed or has no module.
  engine::Ref<PlayerController> owner = _owner;
  return [owner, step = std::move(step)] {
    PlayerController* truck = owner.Get();
    if (truck == nullptr || truck->IsDestroyed()) return;
    if (InteractionWithNpsModule* self = truck->PassengerModule()) step(*self);
  };
}

// ---- pick-up ----

void InteractionWithNpsModule::EnterNPCPickup(NPCPickupTrigger* trigger, Action onShowOfferWindow,
                                              Action onCloseWindow) {
  PlayerController* owner = _owner.Get();
  if (trigger == nullptr || owner == nullptr) return;
  owner->StopRoutine(_enrerNpcRoutine);
  _enrerNpcRoutine =
      owner->StartRoutine(PickupRoutine(engine::Ref<NPCPickupTrigger>(trigger),
                                        std::move(onShowOfferWindow), std::move(onCloseWindow)));
}

engine::Routine InteractionWithNpsModule::PickupRoutine(engine::Ref<NPCPickupTrigger> trigger,
                                                        Action onShowOfferWindow,
                                                        Action onCloseWindow) {
  // Only `this` in the wait: a capture with a destructor inside a co_await
  // expression is destroyed twice by this compiler.
  co_await engine::WaitWhile([this] { return OwnerMoves(); });
  PassBarrierProgress* ring = NPCPickupProgress.Get();
  auto full = Guarded([trigger, onShowOfferWindow, onCloseWindow](InteractionWithNpsModule& m) {
    if (NPCPickupTrigger* stop = trigger.Get()) m.OnFull(*stop, onShowOfferWindow, onCloseWindow);
  });
  if (ring == nullptr) {
    full();
    co_return;
  }
  ring->FillProgress(std::move(full));
}

bool InteractionWithNpsModule::OwnerMoves() const {
  const PlayerController* owner = _owner.Get();
  // A missing owner counts as standing still, so the wait ends instead of holding the routine; the
  // guarded step then finds no truck and does nothing.
  return owner != nullptr && owner->IsMove();
}

void InteractionWithNpsModule::OnFull(NPCPickupTrigger& trigger, Action onShowOfferWindow,
                                      Action onCloseWindow) {
  engine::Ref<NPCPickupTrigger> stop(&trigger);
  auto accept = Guarded([stop](InteractionWithNpsModule& m) {
    if (NPCPickupTrigger* t = stop.Get()) m.Accept(*t);
  });
  auto decline = Guarded([stop](InteractionWithNpsModule& m) {
    if (NPCPickupTrigger* t = stop.Get()) m.Decline(*t);
  });
  // The count goes in as it stands before this offer is answered: with 2 so far the stop gets 2,
  // and Accept raises it to 3 afterwards.
  trigger.ShowOffer(std::move(accept), std::move(decline), NPCPickupCount,
                    std::move(onCloseWindow));
  if (onShowOfferWindow) onShowOfferWindow();
}

void InteractionWithNpsModule::Accept(NPCPickupTrigger& trigger) {
  OnPickUpNpc.Invoke(trigger.Reward());
  PickedNPC = true;
  if (NPCDialogueController* remarks = DialogueController.Get()) {
    remarks->PickupDialogue();
    remarks->StartRideDialogues();
  }
  ++NPCPickupCount;
}

void InteractionWithNpsModule::Decline(NPCPickupTrigger& trigger) {
  OnDenyPickUpNpc.Invoke();
  // With the flag set a refusal counts like a pick-up, so the number passed to the next offer
  // grows either way.
  if (CountNpcPickupOnDeny) ++NPCPickupCount;
  Ignore(trigger);
}

void InteractionWithNpsModule::Ignore(NPCPickupTrigger& trigger) {
  trigger.IgnoreNpc();
  if (NPCDialogueController* remarks = DialogueController.Get())
    remarks->IgnoreDialogue(trigger.IgnoreDialoguePanel());
}

void InteractionWithNpsModule::ExitNPCPickup(NPCPickupTrigger* trigger, bool ignoreNpc) {
  if (trigger == nullptr) return;
  if (PlayerController* owner = _owner.Get()) owner->StopRoutine(_enrerNpcRoutine);
  Drain();
  // PickedNPC keeps a passenger who has just boarded from being treated as ignored when the truck
  // leaves the stop.
  if (ignoreNpc && !PickedNPC) Ignore(*trigger);
}

void InteractionWithNpsModule::Drain() {
  if (PassBarrierProgress* ring = NPCPickupProgress.Get()) ring->EmptyProgress(false);
}

// ---- drop-off ----

void InteractionWithNpsModule::EnterNPCDrop(NPCDropTrigger* trigger) {
  if (trigger == nullptr) return;
  engine::Ref<NPCDropTrigger> stop(trigger);
  auto full = Guarded([stop](InteractionWithNpsModule& m) {
    m.OnDropNpc.Invoke();
    NPCDropTrigger* t = stop.Get();
    // A stop that is gone skips only its own DropNpc; the remark then gets a null panel, and the
    // riding flag is still cleared.
    if (t != nullptr) t->DropNpc();
    if (NPCDialogueController* remarks = m.DialogueController.Get()) {
      remarks->DropDialogue(t != nullptr ? t->DropDialoguePanel() : nullptr);
      remarks->StopRideDialogues();
    }
    m.PickedNPC = false;
  });
  PassBarrierProgress* ring = NPCPickupProgress.Get();
  if (ring == nullptr) {
    full();
    return;
  }
  ring->FillProgress(std::move(full));
}

void InteractionWithNpsModule::ExitNPCDrop(NPCDropTrigger* trigger) {
  if (trigger != nullptr) Drain();
}

void InteractionWithNpsModule::CrashDialogue() {
  // The crash remark needs a riding passenger, but the ring is emptied either way, here with true
  // where Drain passes false.
  if (PickedNPC) {
    if (NPCDialogueController* remarks = DialogueController.Get()) remarks->CrashDialogue();
  }
  if (PassBarrierProgress* ring = NPCPickupProgress.Get()) ring->EmptyProgress(true);
}

}  // namespace towline
