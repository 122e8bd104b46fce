// The base of the road's trigger volumes: the engine's trigger calls become
// the multicast `OnEnter` / `OnExit`, each with the other collider. The
// passenger stops are thin triggers whose operations forward to their
// passenger minigame once that exists.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace towline {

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

// `Npc` is the stop's passenger minigame; it is typed loosely until the
// minigame's own type exists.
class NPCPickupTrigger : public BaseTrigger {
 public:
  using BaseTrigger::BaseTrigger;

  engine::Ref<engine::Behaviour> Npc;

  template <class V>
  void Visit(V& v) {
    BaseTrigger::Visit(v);
    v.Field("Npc", Npc);
  }
};

class NPCDropTrigger : public BaseTrigger {
 public:
  using BaseTrigger::BaseTrigger;

  engine::Ref<engine::Behaviour> Npc;

  template <class V>
  void Visit(V& v) {
    BaseTrigger::Visit(v);
    v.Field("Npc", Npc);
  }
};

}  // namespace towline
