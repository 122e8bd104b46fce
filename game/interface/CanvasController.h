// What every game-mode canvas shares: the touch surface and the loading
// overlay (the game controller hands them to the game modes).
#pragma once

#include "engine/core/GameObject.h"
#include "game/interface/Loading.h"
#include "game/interface/TouchController.h"

namespace towline {

class CanvasController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<TouchController> _touchController;
  engine::Ref<Loading> loading;

  TouchController* GetTouchController() const { return _touchController.Get(); }
  Loading* GetLoading() const { return loading.Get(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_touchController", _touchController);
    v.Field("loading", loading);
  }
};

}  // namespace towline
