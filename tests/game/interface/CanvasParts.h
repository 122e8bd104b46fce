// Parts of a game-mode canvas built in code for tests: a screen made hidden,
// and the finish screen with its win and lose screens.
#pragma once

#include <string>

#include "engine/core/Context.h"
#include "game/interface/FinishScreen.h"
#include "game/interface/WinScreen.h"

namespace towline::testing {

template <class S>
S& HiddenScreen(engine::Context& ctx, const std::string& name,
                engine::GameObject* parent = nullptr) {
  engine::GameObject& object =
      ctx.CreateObject(name, parent != nullptr ? &parent->transform() : nullptr);
  S& screen = object.AddComponent<S>();
  object.SetActive(false);
  return screen;
}

struct FinishParts {
  FinishScreen* finish = nullptr;
  CoreWinScreen* win = nullptr;
  EndGameScreen* lose = nullptr;
};

// A hidden finish screen holding a core win screen and a lose screen.
inline FinishParts MakeFinishScreen(engine::Context& ctx) {
  FinishParts parts;
  engine::GameObject& finishObject = ctx.CreateObject("finish");
  parts.finish = &finishObject.AddComponent<FinishScreen>();
  parts.win = &HiddenScreen<CoreWinScreen>(ctx, "win", &finishObject);
  parts.lose = &HiddenScreen<EndGameScreen>(ctx, "lose", &finishObject);
  parts.finish->_winScreen = parts.win;
  parts.finish->_loseScreen = parts.lose;
  finishObject.SetActive(false);
  return parts;
}

}  // namespace towline::testing
