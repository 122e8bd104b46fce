/*
 * Turns SDL events into plain input events and feeds queued ones to the Input service. The
 * translator appends events to the caller's list and remembers in held_ which fingers are down, so
 * that mouse motion becomes finger moves only during a press. The source keeps events in the order
 * they were pushed until Pump replays them, turning SDL keys into engine key codes on the way.
 */
#include "engine/window/WindowInput.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_mouse.h>

namespace engine {
namespace {

// SDL's button to the engine's: 0 left, 1 right, 2 middle; -1 others.
int MouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

// With a scale of 2, the window point (100, 50) becomes the pixel (200, 100).
Vector2 WindowInputTranslator::Position(int x, int y) const {
  return {static_cast<float>(x) * scale_.x, static_cast<float>(y) * scale_.y};
}

void WindowInputTranslator::Translate(const SDL_Event& event, std::vector<WindowInputEvent>& out) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also makes mouse events out of touches; those are dropped here and in the motion case.
      if (event.button.which == SDL_TOUCH_MOUSEID) {
        return;
      }
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const int button = MouseButton(event.button.button);
      if (button < 0) {
        return;
      }
      WindowInputEvent e;
      e.position = Position(event.button.x, event.button.y);
      e.type = down ? WindowInputType::MouseDown : WindowInputType::MouseUp;
      e.mouseButton = button;
      // The mouse event goes out first, then the same struct is changed into the finger event. A
      // left press therefore gives MouseDown with button 0, then FingerDown with finger 0.
      out.push_back(e);
      // The middle button is mouse only; a finger goes down once.
      if (button > 1 || held_[button] == down) {
        return;
      }
      held_[button] = down;
      e.type = down ? WindowInputType::FingerDown : WindowInputType::FingerUp;
      e.mouseButton = -1;
      e.finger = button;
      out.push_back(e);
      return;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) {
        return;
      }
      WindowInputEvent e;
      e.type = WindowInputType::MouseMove;
      e.position = Position(event.motion.x, event.motion.y);
      out.push_back(e);
      // One motion gives up to three events: with both buttons held, a MouseMove and a FingerMove
      // for each of fingers 0 and 1.
      for (int finger = 0; finger < 2; ++finger) {
        if (held_[finger]) {
          e.type = WindowInputType::FingerMove;
          e.finger = finger;
          out.push_back(e);
        }
      }
      return;
    }
    case SDL_MOUSEWHEEL: {
      WindowInputEvent e;
      e.type = WindowInputType::MouseWheel;
      e.wheel = Vector2(event.wheel.preciseX, event.wheel.preciseY);
      out.push_back(e);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      WindowInputEvent e;
      e.type = event.type == SDL_KEYDOWN ? WindowInputType::KeyDown : WindowInputType::KeyUp;
      e.keyCode = event.key.keysym.sym;
      e.keyName = SDL_GetKeyName(event.key.keysym.sym);
      e.repeat = event.key.repeat != 0;
      out.push_back(e);
      return;
    }
    default:
      return;
  }
}

// SDL's letter codes are the lower-case characters whether Shift is down or not. Of the paired
// modifier keys only the left ones are mapped; the right ones give None.
KeyCode KeyCodeFromSdl(int sdlKey) {
  // Letters, digits and the control characters share their codes.
  if ((sdlKey >= SDLK_a && sdlKey <= SDLK_z) || (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)) {
    return static_cast<KeyCode>(sdlKey);
  }
  switch (sdlKey) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_F1:
      return KeyCode::F1;
    case SDLK_F2:
      return KeyCode::F2;
    case SDLK_F3:
      return KeyCode::F3;
    case SDLK_F4:
      return KeyCode::F4;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    default:
      return KeyCode::None;
  }
}

void WindowInputSource::Pump(Input& input) {
  // The queue is taken out before anything is handed on, so an event pushed during the loop waits
  // for the next pump. A moved-from vector has no promised content, hence the clear.
  const auto events = std::move(pending_);
  pending_.clear();
  for (const WindowInputEvent& e : events) {
    switch (e.type) {
      case WindowInputType::FingerDown:
        input.PointerDown(e.finger, e.position);
        break;
      case WindowInputType::FingerMove:
        input.PointerMove(e.finger, e.position);
        break;
      case WindowInputType::FingerUp:
        input.PointerUp(e.finger, e.position);
        break;
      // The left button reaches the mouse path through finger 0.
      case WindowInputType::MouseDown:
        // The right button arrives both ways: as finger 1 through its finger event and as mouse
        // button 1 here.
        if (e.mouseButton != 0) input.MouseButtonDown(e.mouseButton, e.position);
        break;
      case WindowInputType::MouseUp:
        if (e.mouseButton != 0) input.MouseButtonUp(e.mouseButton, e.position);
        break;
      case WindowInputType::MouseMove:
        // Sent for each motion, also while a finger is held; the finger's own move follows it in
        // the queue.
        input.MouseMove(e.position);
        break;
      case WindowInputType::KeyDown:
      case WindowInputType::KeyUp: {
        const KeyCode key = KeyCodeFromSdl(e.keyCode);
        // A held key reaches the game as one press, however often SDL repeats it. A key without an
        // engine code, such as F5, ends here.
        if (key == KeyCode::None || e.repeat) break;
        if (e.type == WindowInputType::KeyDown) {
          input.KeyDown(key);
        } else {
          input.KeyUp(key);
        }
        break;
      }
      // The wheel is not passed to Input; an input sink set on the window host still receives it.
      case WindowInputType::MouseWheel:
        break;
    }
  }
}

}  // namespace engine
