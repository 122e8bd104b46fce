/*
 * Raw events are stamped and put in queues, and once a frame Update turns a share of them into the
 * state that the getters read. Update pumps the sources, ages last frame's touches and clears the
 * one-frame flags, then applies what TakeReady hands over. The order matters, because Apply builds
 * on the reset state. ScriptedInput is one such source: it replays a time-sorted list of steps
 * through the same public calls.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
template <class T>
bool Contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

Input::Input(Context& context) : context_(context) {
  hook_ = context_.AddHook(
      Phase::Input, [this] { Update(); }, -100);
}

// The hook's lambda captures this, so it must not outlive the object.
Input::~Input() { context_.RemoveHook(hook_); }

const Touch* Input::FindTouch(int fingerId) const {
  // The result points into touches_, which Update erases from and appends to, so don't keep it
  // across frames.
  for (const Touch& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

// The range test comes first, so an unknown button reads as not pressed instead of indexing past
// the array.
bool Input::GetMouseButton(int b) const { return b >= 0 && b < kMouseButtons && held_[b]; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < kMouseButtons && down_[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < kMouseButtons && up_[b]; }
bool Input::GetKey(KeyCode key) const { return Contains(keysHeld_, key); }
bool Input::GetKeyDown(KeyCode key) const { return Contains(keysDown_, key); }
bool Input::GetKeyUp(KeyCode key) const { return Contains(keysUp_, key); }

void Input::PointerDown(int finger, Vector2 p) { Queue({Channel::Finger, finger, Kind::Down, p}); }
void Input::PointerMove(int finger, Vector2 p) { Queue({Channel::Finger, finger, Kind::Move, p}); }
void Input::PointerUp(int finger, Vector2 p) { Queue({Channel::Finger, finger, Kind::Up, p}); }
void Input::MouseButtonDown(int button, Vector2 p) {
  Queue({Channel::Button, button, Kind::Down, p});
}
void Input::MouseButtonUp(int button, Vector2 p) { Queue({Channel::Button, button, Kind::Up, p}); }
// Id -1 gives plain moves a queue of their own; with no phase change in it, a frame takes them
// all.
void Input::MouseMove(Vector2 p) { Queue({Channel::Button, -1, Kind::Move, p}); }
void Input::KeyDown(KeyCode key) {
  Queue({Channel::Key, static_cast<int>(key), Kind::Down, Vector2(0.0f)});
}
void Input::KeyUp(KeyCode key) {
  Queue({Channel::Key, static_cast<int>(key), Kind::Up, Vector2(0.0f)});
}

void Input::Queue(Raw raw) {
  // The stamp lets TakeReady restore the arrival order across queues after draining them one by
  // one.
  raw.order = arrivals_++;
  queues_[{raw.channel, raw.id}].push_back(raw);
  ++pending_;
}

void Input::TakeReady(std::vector<Raw>& ready) {
  ready.clear();
  for (auto it = queues_.begin(); it != queues_.end();) {
    std::deque<Raw>& queue = it->second;
    // Moves go with the phase change before them; a second change waits.
    bool changed = false;
    // With Down, Move, Up, Down queued, the first frame takes Down and Move, the next takes Up,
    // and the third takes the last Down. Moves ahead of the first change are taken too.
    while (!queue.empty() && !(changed && queue.front().kind != Kind::Move)) {
      changed = changed || queue.front().kind != Kind::Move;
      ready.push_back(queue.front());
      queue.pop_front();
    }
    it = queue.empty() ? queues_.erase(it) : std::next(it);
  }
  pending_ -= ready.size();
  // Stamps are unique, so an unstable sort still gives one definite order.
  std::sort(ready.begin(), ready.end(),
            [](const Raw& a, const Raw& b) { return a.order < b.order; });
}

void Input::Update() {
  for (const auto& source : sources_) {
    source->Pump(*this);
  }
  // An ended touch stays readable for the whole frame it ended in and goes here. This must precede
  // the phase reset below, which would turn Ended into Stationary and leave the touch in the list.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2(0.0f);
  }
  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  keysDown_.clear();
  keysUp_.clear();
  // Handlers of OnTouch may queue more input: it waits for the next frame.
  std::vector<Raw> ready = std::move(ready_);
  TakeReady(ready);
  for (const Raw& raw : ready) {
    Apply(raw);
  }
  // Hands the buffer back so that its capacity is reused; TakeReady clears the contents.
  ready_ = std::move(ready);
}

void Input::Apply(const Raw& raw) {
  switch (raw.channel) {
    case Channel::Finger:
      ApplyFinger(raw);
      break;
    case Channel::Button:
      // An id outside the button range still moves the pointer, but must not reach the arrays
      // below.
      if (raw.kind == Kind::Move || raw.id < 0 || raw.id >= kMouseButtons) {
        mouse_ = raw.position;
        break;
      }
      mouse_ = raw.position;
      if (raw.kind == Kind::Down && !held_[raw.id]) {
        held_[raw.id] = down_[raw.id] = true;
      } else if (raw.kind == Kind::Up && held_[raw.id]) {
        held_[raw.id] = false;
        up_[raw.id] = true;
      }
      break;
    case Channel::Key: {
      const auto key = static_cast<KeyCode>(raw.id);
      // A repeated down for a held key is dropped, so key repeat does not report a new press.
      if (raw.kind == Kind::Down && !Contains(keysHeld_, key)) {
        keysHeld_.push_back(key);
        keysDown_.push_back(key);
      } else if (raw.kind == Kind::Up && Contains(keysHeld_, key)) {
        std::erase(keysHeld_, key);
        keysUp_.push_back(key);
      }
      break;
    }
  }
}

void Input::ApplyFinger(const Raw& raw) {
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.fingerId == raw.id; });
  const bool primary = raw.id == 0;
  switch (raw.kind) {
    case Kind::Down:
      if (it != touches_.end()) return;  // already down
      touches_.push_back({raw.id, raw.position, Vector2(0.0f), raw.position, TouchPhase::Began});
      if (primary) {
        mouse_ = raw.position;
        held_[0] = down_[0] = true;
      }
      // Handlers get a copy, so their reference does not point into touches_.
      OnTouch.Invoke(Touch(touches_.back()));
      return;
    case Kind::Move:
      if (it == touches_.end()) return;
      // Update zeroed the delta, so moves within a frame add up: from x 10 to 14 to 20 gives 4 + 6
      // = 10.
      it->deltaPosition += raw.position - it->position;
      it->position = raw.position;
      // A touch that began this frame stays Began even if it also moved, so pollers still see its
      // start.
      if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
      if (primary) mouse_ = raw.position;
      return;
    case Kind::Up:
      if (it == touches_.end()) return;
      it->deltaPosition += raw.position - it->position;
      it->position = raw.position;
      it->phase = TouchPhase::Ended;
      if (primary) {
        mouse_ = raw.position;
        held_[0] = false;
        up_[0] = true;
      }
      OnTouch.Invoke(Touch(*it));
      return;
  }
}

// ------------------------------------------------------------ scripted input

void ScriptedInput::Add(Step step) {
  // Keeps time order; equal times keep the order they were added in.
  const auto pos =
      std::upper_bound(steps_.begin() + static_cast<std::ptrdiff_t>(next_), steps_.end(), step.t,
                       [](double t, const Step& s) { return t < s.t; });
  // The search starts at next_, so a step added late is still played. With times 0, 1, 3 and next_
  // at 2, a step for 0.5 lands at index 2 and goes out on the next Pump.
  steps_.insert(pos, step);
}

void ScriptedInput::Down(double t, Vector2 p, int finger) { Add({t, Action::Down, p, finger}); }
void ScriptedInput::Up(double t, Vector2 p, int finger) { Add({t, Action::Up, p, finger}); }
void ScriptedInput::Move(double t, Vector2 p, int finger) { Add({t, Action::Move, p, finger}); }
void ScriptedInput::Tap(double t, Vector2 p, int finger) { Add({t, Action::Tap, p, finger}); }
void ScriptedInput::Key(double t, KeyCode key, bool down) {
  Add({t, down ? Action::KeyDown : Action::KeyUp, Vector2(0.0f), static_cast<int>(key)});
}

void ScriptedInput::Pump(Input& input) {
  // Releases the taps sent by the previous Pump. They go before the new steps, so a finger tapped
  // again is lifted before it goes down.
  for (const Step& up : pendingUps_) {
    input.PointerUp(up.id, up.position);
  }
  pendingUps_.clear();
  const double now = context_.time().unscaledTime();
  // The small tolerance keeps rounding in the clock from delaying a due step by a frame. After a
  // long frame, all overdue steps are sent at once.
  while (next_ < steps_.size() && steps_[next_].t <= now + 1e-9) {
    const Step& s = steps_[next_++];
    switch (s.action) {
      case Action::Down:
        input.PointerDown(s.id, s.position);
        break;
      case Action::Up:
        input.PointerUp(s.id, s.position);
        break;
      case Action::Move:
        input.PointerMove(s.id, s.position);
        break;
      case Action::Tap:
        input.PointerDown(s.id, s.position);
        pendingUps_.push_back(s);
        break;
      case Action::KeyDown:
        input.KeyDown(static_cast<KeyCode>(s.id));
        break;
      case Action::KeyUp:
        input.KeyUp(static_cast<KeyCode>(s.id));
        break;
    }
  }
}

}  // namespace engine
