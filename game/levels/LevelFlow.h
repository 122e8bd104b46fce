// What the levels and the game modes read of the game flow: the override of
// the current sequence position and the position counter. The game
// controller is the flow: it derives from `LevelFlow` and registers itself
// when it is created (`Register`), as its single instance. Without a live
// registered flow a reader sees no override and counter 0.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "game/levels/LevelScenesModule.h"

namespace towline {

class LevelFlow {
 public:
  virtual ~LevelFlow() = default;

  virtual LevelOverride CurrentOverride() const = 0;
  // The position counter into the remote level sequence ("levelScene").
  virtual int LevelSceneIndex() const = 0;

  // `owner` is the component that is the flow; the flow reads as absent once
  // it is destroyed. A later registration replaces an earlier one.
  static void Register(engine::Behaviour& owner, LevelFlow& flow);
  static const LevelFlow* Of(engine::Context& context);
  // The override in force: none without a flow.
  static LevelOverride OverrideOf(engine::Context& context);
  static int LevelSceneIndexOf(engine::Context& context);
};

}  // namespace towline
