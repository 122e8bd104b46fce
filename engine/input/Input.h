// Input state, polled per frame: touches, the mouse and keys.
//
// Sources (the window, a scripted source for headless runs and tests, the
// game binary's input script) feed raw events at any time; the Input hook
// turns the events queued since the last frame into this frame's state. A
// finger changes phase at most once per frame: an up queued in the frame of
// its down (a tap inside one frame) is held over to the next frame, so every
// touch is seen as began, then ended, one frame apart at least. Events wait
// in one queue per finger, button or key, consumed in arrival order: a frame
// takes from each queue what it can apply, so a long backlog costs each frame
// only what that frame applies. OnTouch is raised, in that frame, for every
// finger that went down or up (a down for a finger already down, or an up
// for one that is not, changes nothing and raises nothing).
//
// Finger 0 is also the left mouse button (button 0) and moves the mouse
// position, as the left button is finger 0 in a window. Positions are screen
// pixels, origin top left, y down. Holding a pointer is not lifted by pause or
// focus changes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0.0f};
  Vector2 deltaPosition{0.0f};
  Vector2 pressPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// Key codes (the letters and digits are their lower-case characters).
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow,
  RightArrow,
  LeftArrow,
  F1 = 282,
  F2,
  F3,
  F4,
  LeftShift = 304,
  LeftControl = 306,
  Mouse0 = 323,
  Mouse1,
  Mouse2,
};

class Input;

// Something that feeds input events each frame, before the state is built.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Pump(Input& input) = 0;
};

class Input : public Service {
 public:
  static constexpr int kMouseButtons = 3;

  explicit Input(Context& context);
  ~Input() override;

  // This frame's touches, in the order their fingers went down.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_[static_cast<std::size_t>(index)]; }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* FindTouch(int fingerId) const;

  Vector2 mousePosition() const { return mouse_; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const { return !keysHeld_.empty(); }

  // Raw events, queued for the next Input hook.
  void PointerDown(int finger, Vector2 position);
  void PointerMove(int finger, Vector2 position);
  void PointerUp(int finger, Vector2 position);
  void MouseButtonDown(int button, Vector2 position);
  void MouseButtonUp(int button, Vector2 position);
  void MouseMove(Vector2 position);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);

  // Sources pumped at each Input hook, in the order added. The input owns
  // them.
  template <class S, class... Args>
  S& AddSource(Args&&... args) {
    auto owned = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *owned;
    sources_.push_back(std::move(owned));
    return ref;
  }

  // Builds this frame's state (the Input hook calls it).
  void Update();
  // Raw events queued and not applied yet.
  std::size_t pendingCount() const { return pending_; }

  // A finger went down (phase Began) or up (Ended) in this frame's state.
  Event<const Touch&> OnTouch;

 private:
  enum class Channel { Finger, Button, Key };
  enum class Kind { Down, Move, Up };
  struct Raw {
    Channel channel;
    int id;
    Kind kind;
    Vector2 position;
    std::uint64_t order = 0;
  };
  void Queue(Raw raw);
  // This frame's share of every queue, in arrival order.
  void TakeReady(std::vector<Raw>& ready);
  void Apply(const Raw& raw);
  void ApplyFinger(const Raw& raw);

  Context& context_;
  int hook_ = 0;
  std::vector<std::unique_ptr<InputSource>> sources_;
  std::map<std::pair<Channel, int>, std::deque<Raw>> queues_;
  std::uint64_t arrivals_ = 0;
  std::size_t pending_ = 0;
  std::vector<Raw> ready_;
  std::vector<Touch> touches_;
  Vector2 mouse_{0.0f};
  bool held_[kMouseButtons] = {};
  bool down_[kMouseButtons] = {};
  bool up_[kMouseButtons] = {};
  std::vector<KeyCode> keysHeld_;
  std::vector<KeyCode> keysDown_;
  std::vector<KeyCode> keysUp_;
};

// A timed list of pointer and key events for headless runs and tests, on
// the unscaled clock (seconds since the context started), so a time scale of
// 0 does not hold input back. A tap is a down and an up one frame apart.
class ScriptedInput final : public InputSource {
 public:
  explicit ScriptedInput(Context& context) : context_(context) {}

  void Down(double t, Vector2 position, int finger = 0);
  void Up(double t, Vector2 position, int finger = 0);
  void Move(double t, Vector2 position, int finger = 0);
  void Tap(double t, Vector2 position, int finger = 0);
  void Key(double t, KeyCode key, bool down);

  bool Finished() const { return next_ >= steps_.size() && pendingUps_.empty(); }
  void Pump(Input& input) override;

 private:
  enum class Action { Down, Up, Move, Tap, KeyDown, KeyUp };
  struct Step {
    double t;
    Action action;
    Vector2 position;
    int id;
  };
  void Add(Step step);

  Context& context_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<Step> pendingUps_;
};

}  // namespace engine
