// Animation starters that buttons and animation events call.
//
// AnimationConfigurater without its animation component logs an error and
// does nothing (rather than failing).
#pragma once

#include <functional>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"

namespace towline {

class AnimationActivator : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  // The default clip when animationName is empty, else the named one.
  void PlayAnimation();
  // The same play, then `onEndAnim` once the played clip's length has passed
  // in scaled time (skipped once `owner`, when given, is destroyed; never
  // after this component is destroyed).
  void PlayAnimation(std::function<void()> onEndAnim, const engine::Object* owner = nullptr);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("animation", animation);
    v.Field("animationName", animationName);
  }

  engine::Ref<engine::Animation> animation;
  std::string animationName;
};

class AnimatedButton : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void Click();
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("ButtonAnimation", ButtonAnimation);
  }
  engine::Ref<engine::Animation> ButtonAnimation;
};

class AnimationConfigurater : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void StartDefaultAnim();
  void StartCustomAnim(const std::string& _name);
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("objectAnimation", objectAnimation);
  }
  engine::Ref<engine::Animation> objectAnimation;
};

}  // namespace towline
