// A button: a click list set in scene data and from code, and an
// interactable switch. It can sit on any object; on a canvas element it also
// takes pointer clicks (through the event system). `Press` clicks it from
// code, as other input paths do.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Button : public Behaviour, public IPointerClickHandler {
 public:
  using Behaviour::Behaviour;

  bool interactable = true;
  EventList onClick;

  // Whether a pointer click would be taken now (interactable, active and
  // enabled, and no canvas group above turning interaction off).
  bool IsInteractable() const;
  // Runs the click list (data calls, then code listeners).
  void Press();

  void OnPointerClick(const PointerEventData& event) override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("interactable", interactable);
    v.Field("onClick", onClick);
  }
};

}  // namespace engine
