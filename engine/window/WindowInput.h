// What the window's mouse and keyboard say, as plain events for the input
// module. The left mouse button is finger 0 and the right one finger 1, each
// giving both touch phases (down, moves while held, up) and the mouse path
// (button down / up, position). Positions are screen pixels of the drawable,
// origin at the top left, y down. Losing focus lifts nothing: a finger held
// when the window loses focus stays down until its button is released.
//
// WindowInputSource hands these events to the engine's Input service when
// its Input hook pumps: fingers as pointers (finger 0 is also mouse button 0
// there), the right and middle buttons on the mouse path as well, moves with
// no finger down as mouse moves, and keys by KeyCode (keys without one are
// left out).
#pragma once

#include <string>
#include <vector>

#include <SDL2/SDL_events.h>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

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

// The engine's key code of an SDL key; KeyCode::None when it has none.
KeyCode KeyCodeFromSdl(int sdlKey);

// Window events queued as they arrive, fed to Input at its next pump.
class WindowInputSource final : public InputSource {
 public:
  void Push(const WindowInputEvent& event) { pending_.push_back(event); }
  void Pump(Input& input) override;
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  std::vector<WindowInputEvent> pending_;
};

}  // namespace engine
