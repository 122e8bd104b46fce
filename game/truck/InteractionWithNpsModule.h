// The truck's side of the passenger stops: waits for the truck to stand at a
// pick-up point, fills the passenger ring and asks the stop for its offer;
// turns the answer into the truck's events and the passenger's remarks; runs
// the drop-off fill; keeps the riding flag and the count of passengers taken
// ("NPCPickupCount", stored only by `Save`), which makes later offers ask for
// a video.
//
// Mend: a new pick-up stops the routine of the one before, so a forgotten
// wait can never offer a passenger at a later stop.
#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/levels/NPCMinigame.h"
#include "game/truck/BaseTakeCarProgress.h"

namespace towline {

class PlayerController;

class InteractionWithNpsModule {
 public:
  using Action = std::function<void()>;

  static constexpr const char* kCountKey = "NPCPickupCount";

  engine::Ref<PassBarrierProgress> NPCPickupProgress;
  engine::Ref<NPCDialogueController> DialogueController;
  bool CountNpcPickupOnDeny = false;
  engine::Event<int> OnPickUpNpc;
  engine::Event<> OnDenyPickUpNpc;
  engine::Event<> OnDropNpc;
  int NPCPickupCount = 0;
  bool PickedNPC = false;

  void Init(PlayerController& owner);
  void Save();
  void EnterNPCPickup(NPCPickupTrigger* trigger, Action onShowOfferWindow, Action onCloseWindow);
  void ExitNPCPickup(NPCPickupTrigger* trigger, bool ignoreNpc);
  void EnterNPCDrop(NPCDropTrigger* trigger);
  void ExitNPCDrop(NPCDropTrigger* trigger);
  void CrashDialogue();

  template <class V>
  void Visit(V& v) {
    v.Field("NPCPickupProgress", NPCPickupProgress);
    v.Field("DialogueController", DialogueController);
    v.Field("CountNpcPickupOnDeny", CountNpcPickupOnDeny);
  }

 private:
  engine::Routine PickupRoutine(engine::Ref<NPCPickupTrigger> trigger, Action onShowOfferWindow,
                                Action onCloseWindow);
  void OnFull(NPCPickupTrigger& trigger, Action onShowOfferWindow, Action onCloseWindow);
  void Accept(NPCPickupTrigger& trigger);
  void Decline(NPCPickupTrigger& trigger);
  void Ignore(NPCPickupTrigger& trigger);
  void Drain();
  bool OwnerMoves() const;
  // Runs `step` on this module while its truck lives.
  Action Guarded(std::function<void(InteractionWithNpsModule&)> step);

  engine::RoutineHandle _enrerNpcRoutine;
  engine::Ref<PlayerController> _owner;
};

}  // namespace towline
