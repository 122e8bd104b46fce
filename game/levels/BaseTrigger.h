// The base of the road's trigger volumes: the engine's trigger calls become
// the multicast `OnEnter` / `OnExit`, each with the other collider. The
// passenger stops are thin triggers whose operations forward to their
// passenger minigame; a stop without one does nothing.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace towline {

class NPCMinigame;
class DialoguePanel;

// The road object behind a trigger contact: the component T on the other
// collider's object when that object carries `tag`, else null. A collider
// tagged for an object it does not hold (or no longer holds, like a crashed
// obstacle) gives null, so the contact raises nothing.
template <class T>
T* FindRoadObject(const engine::Collider& other, std::string_view tag) {
  return other.CompareTag(tag) ? other.GetComponent<T>() : nullptr;
}

class BaseTrigger : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Event<engine::Collider&> OnEnter;
  engine::Event<engine::Collider&> OnExit;

  void OnTriggerEnter(engine::Collider& other) override { OnEnter.Invoke(other); }
  void OnTriggerExit(engine::Collider& other) override { OnExit.Invoke(other); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

// A passenger stop and its minigame (whose header a reader of the stop's
// fields includes).
class NPCTrigger : public BaseTrigger {
 public:
  using BaseTrigger::BaseTrigger;

  engine::Ref<NPCMinigame> Npc;

  template <class V>
  void Visit(V& v) {
    BaseTrigger::Visit(v);
    v.Field("Npc", Npc);
  }
};

class NPCPickupTrigger : public NPCTrigger {
 public:
  using NPCTrigger::NPCTrigger;
  using Action = std::function<void()>;

  int Reward() const;
  DialoguePanel* IgnoreDialoguePanel() const;
  void ShowOffer(Action onApply, Action onDeny, int showCount, Action onCloseWindow);
  void IgnoreNpc();
};

class NPCDropTrigger : public NPCTrigger {
 public:
  using NPCTrigger::NPCTrigger;

  DialoguePanel* DropDialoguePanel() const;
  void DropNpc();
};

}  // namespace towline
