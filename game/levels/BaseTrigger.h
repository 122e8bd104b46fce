// The base of the road's trigger volumes: the engine's trigger calls become
// the multicast `OnEnter` / `OnExit`, each with the other collider. The
// passenger stops are thin triggers whose operations forward to their
// passenger minigame once that exists.
#pragma once

#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace towline {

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

// A passenger stop; `Npc` is its passenger minigame, typed loosely until the
// minigame's own type exists.
class NPCTrigger : public BaseTrigger {
 public:
  using BaseTrigger::BaseTrigger;

  engine::Ref<engine::Behaviour> Npc;

  template <class V>
  void Visit(V& v) {
    BaseTrigger::Visit(v);
    v.Field("Npc", Npc);
  }
};

class NPCPickupTrigger : public NPCTrigger {
 public:
  using NPCTrigger::NPCTrigger;
};

class NPCDropTrigger : public NPCTrigger {
 public:
  using NPCTrigger::NPCTrigger;
};

}  // namespace towline
