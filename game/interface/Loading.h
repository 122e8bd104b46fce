// The black overlay between a level's end and the next start screen: the in
// clip plays and the caller hears back after `_loadingTime` seconds (a tween
// interval, whatever the clip's length); the out clip plays when a start
// screen shows.
#pragma once

#include <functional>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"

namespace towline {

class Loading : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Animation> _selfAnimation;
  std::string _nameInAnimation = "LoadingBlack";
  std::string _nameOutAnimation = "LoadingOutBlack";
  float _loadingTime = 1.0f;

  // The call back dies with the overlay.
  void PlayLoadingIn(std::function<void()> onEndAnim);
  void PlayLoadingOut();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_selfAnimation", _selfAnimation);
    v.Field("_nameInAnimation", _nameInAnimation);
    v.Field("_nameOutAnimation", _nameOutAnimation);
    v.Field("_loadingTime", _loadingTime);
  }
};

}  // namespace towline
