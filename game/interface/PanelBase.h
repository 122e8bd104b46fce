// The animated panel every pop-up derives from. A show kills a pending
// switch-off, stops the hide clips, switches the visual on and plays the
// show clips; a hide stops the show clips, plays the hide clips and switches
// the visual off once their lengths have run (at once when they add up to
// 0). So a show during a hide keeps the panel on, and the last call wins.
// The panel stays clickable while it hides.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/core/Operations.h"
#include "engine/tween/Tween.h"

namespace towline {

// One clip of a panel: `name` on `animation`, or its default clip when the
// name is empty. A missing animation plays nothing and lasts 0.
struct AnimationPlayer {
  engine::Ref<engine::Animation> animation;
  std::string name;

  float ClipLength() const;
  void Play() const;
  // Stops the named clip, or every clip when the name is empty.
  void Stop() const;

  template <class V>
  void Visit(V& v) {
    v.Field("animation", animation);
    v.Field("name", name);
  }
};

class PanelBase : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  std::vector<AnimationPlayer> ShowAnimations;
  std::vector<AnimationPlayer> HideAnimations;
  engine::Ref<engine::GameObject> Visual;
  engine::Event<> OnShow;
  engine::Event<> OnHide;
  engine::EventList OnShowEvent;
  engine::EventList OnHideEvent;

  virtual void Show();
  virtual void Hide();
  virtual void EnableVisual();
  virtual void DisableVisual();

  bool IsActive() const { return VisualObject().activeSelf(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("ShowAnimations", ShowAnimations);
    v.Field("HideAnimations", HideAnimations);
    v.Field("Visual", Visual);
    v.Field("OnShowEvent", OnShowEvent);
    v.Field("OnHideEvent", OnHideEvent);
  }

 protected:
  // The steps Show and Hide run, for subclasses that override them.
  void ShowStep();
  void HideStep();
  // A caller's handler into a slot, owned by `owner` when it is set; an
  // empty handler clears the slot.
  template <class... Args>
  static void SetHandler(engine::Callback<Args...>& slot, std::function<void(Args...)> handler,
                         const engine::Object* owner) {
    if (!handler) {
      slot.Clear();
    } else if (owner != nullptr) {
      slot.Set(*owner, std::move(handler));
    } else {
      slot.Set(std::move(handler));
    }
  }

 private:
  engine::GameObject& VisualObject() const;

  engine::Sequence _closeSequence;
};

}  // namespace towline
