// Stand-in for the core game mode's use of its canvas, until the game modes
// take it over; placed only in the screens test scene.
//
// At its start it sets the canvas up with the shared touch surface and
// overlay, shows the wallet and arms the start screen with a row of
// `groupSize` level icons (the levels won ticked). When the canvas allows
// the start it shows the in-level display (the level's number, the wallet at
// once, the drive's share of the road polled); `finishDelay` seconds later
// it hands the finish screen the wallet and the level's `levelMoney`, shows
// it (a win or a loss), flies `levelMoney` coins to the counter and counts
// them in when the first lands; an extra won on the win screen's wheel goes
// into its wallet. When the finish screen has closed it hides
// the display, moves to the next level after a win and arms the start
// screen again.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/interface/BaseMechanicCanvas.h"
#include "game/interface/CanvasController.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/truck/PlayerController.h"

namespace towline {

class ScreensFixture : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<MechanicCanvas> canvas;
  engine::Ref<CanvasController> canvases;
  engine::Ref<FlyMoneyAnimator> coins;
  engine::Ref<PlayerController> drive;
  float finishDelay = 3.0f;
  int levelMoney = 70;
  int wallet = 0;
  bool isWin = true;
  int groupSize = 5;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("canvas", canvas);
    v.Field("canvases", canvases);
    v.Field("coins", coins);
    v.Field("drive", drive);
    v.Field("finishDelay", finishDelay);
    v.Field("levelMoney", levelMoney);
    v.Field("wallet", wallet);
    v.Field("isWin", isWin);
    v.Field("groupSize", groupSize);
  }

 private:
  void StartLevel();
  engine::Routine PlayLevel();
  void EndLevel();
  void Closed();
  void ShowStart();

  int level_ = 1;
};

}  // namespace towline
