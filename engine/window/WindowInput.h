// What the window's mouse and keyboard say, as plain events for the input
// module. The left mouse button is finger 0 and the right one finger 1, each
// giving both touch phases (down, moves while held, up) and the mouse path
// (button down / up, position). Positions are screen pixels of the drawable,
// origin at the top left, y down. Losing focus lifts nothing: a finger held
// when the window loses focus stays down until its button is released.
#pragma once

#include <string>
#include <vector>

#include <SDL2/SDL_events.h>

#include "engine/core/Math.h"

namespace engine {

enum class WindowInputType {
  FingerDown,
  FingerMove,
  FingerUp,
  MouseDown,
  MouseUp,
  MouseMove,
  MouseWheel,
  KeyDown,
  KeyUp,
};

struct WindowInputEvent {
  WindowInputType type = WindowInputType::MouseMove;
  int finger = -1;       // finger events
  int mouseButton = -1;  // mouse button events: 0 left, 1 right, 2 middle
  Vector2 position{0.0f};
  Vector2 wheel{0.0f};
  int keyCode = 0;  // SDL key code
  std::string keyName;
  bool repeat = false;
};

// Turns SDL events into input events, remembering which fingers are held.
class WindowInputTranslator {
 public:
  // Window points to drawable pixels (the two differ on high-density
  // screens).
  void SetScale(float x, float y) { scale_ = Vector2(x, y); }
  // Appends the events `event` stands for (none for unrelated events).
  void Translate(const SDL_Event& event, std::vector<WindowInputEvent>& out);
  bool FingerHeld(int finger) const { return finger >= 0 && finger < 2 && held_[finger]; }

 private:
  Vector2 Position(int x, int y) const;

  Vector2 scale_{1.0f};
  bool held_[2] = {false, false};
};

}  // namespace engine
