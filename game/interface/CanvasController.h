// What every game-mode canvas shares: the touch surface, the loading overlay
// (the game controller hands both to the game modes) and the offline-income
// screen shown at start-up.
#pragma once

#include "engine/core/GameObject.h"
#include "game/interface/Loading.h"
#include "game/interface/OfflineProfit.h"
#include "game/interface/StartGameScreen.h"
#include "game/interface/TouchController.h"

namespace towline {

class CanvasController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<TouchController> _touchController;
  engine::Ref<StartGameScreen> _startGameScreen;
  engine::Ref<Loading> loading;

  TouchController* GetTouchController() const { return _touchController.Get(); }
  Loading* GetLoading() const { return loading.Get(); }
  StartGameScreen* GetStartGameScreen() const { return _startGameScreen.Get(); }

  // Fills the offline-income screen and shows it when the amount is worth
  // showing; nothing without a screen.
  void TryShowStartGameScreen(OfflineProfit& offlineProfit) {
    if (StartGameScreen* screen = _startGameScreen.Get()) screen->Init(offlineProfit);
  }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_touchController", _touchController);
    v.Field("_startGameScreen", _startGameScreen);
    v.Field("loading", loading);
  }
};

}  // namespace towline
