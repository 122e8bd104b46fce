/*
 * Keeps one state per known clip and steps the playing one, posing the object and sending the
 * clip's events. Lookups by name go through SyncStates first, so clips put straight into the
 * public fields gain a state on first use. Play calls end in PlayState, which marks one state as
 * playing and registers the player with AnimationSystem; Advance then moves its time. A generation
 * counter, raised by each start and effective stop, lets Advance notice that an event handler
 * changed playback under it.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimationData.h"
#include "engine/anim/AnimationSystem.h"

namespace engine {

// Time is not wrapped, so 3 s into a 2 s clip gives 1.5. A missing or zero-length clip gives 0
// instead of dividing by zero.
float AnimationState::normalizedTime() const {
  const float l = length();
  return l > 0.0f ? static_cast<float>(time / l) : 0.0f;
}

// The pointer goes into states_, so it holds only until a state is added.
AnimationState* Animation::FindState(std::string_view name) {
  for (AnimationState& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

void Animation::SyncStates() {
  TakeClipsFromData();
  // Clips set straight into the fields (scene data, or code replacing the
  // default clip) get their states here.
  auto add = [this](const ClipRef& c) {
    if (!c) return;
    for (const AnimationState& s : states_) {
      if (s.clip == c) return;
    }
    // A state of the same name is rebound to the new clip and keeps its speed.
    if (AnimationState* s = FindState(c->name)) {
      if (s->playing) return;  // a clip of the same name is in use
      s->clip = c;
      s->wrapMode = c->wrapMode;
      return;
    }
    states_.push_back({c->name, c, 1.0f, c->wrapMode, 0.0, false});
  };
  add(clip);
  for (const ClipRef& c : clips) add(c);
}

AnimationState* Animation::Find(std::string_view name) {
  SyncStates();
  return FindState(name);
}

// Const lookups may still add states, hence the cast.
const AnimationState* Animation::Find(std::string_view name) const {
  return const_cast<Animation*>(this)->Find(name);
}

AnimationState* Animation::GetState(std::string_view name) { return Find(name); }

void Animation::AddClip(ClipRef c, std::string name) {
  if (!c) {
    return;
  }
  if (name.empty()) {
    name = c->name;
  }
  if (AnimationState* s = Find(name)) {
    s->clip = c;
    s->wrapMode = c->wrapMode;
    return;
  }
  clips.push_back(c);
  // Storing the clip with its state stops a later SyncStates from adding it again under its own
  // name.
  states_.push_back({std::move(name), c, 1.0f, c->wrapMode, 0.0, false});
}

int Animation::GetClipCount() const {
  const_cast<Animation*>(this)->SyncStates();
  return static_cast<int>(states_.size());
}

void Animation::PlayState(AnimationState& state) {
  if (state.playing) {
    return;
  }
  for (AnimationState& s : states_) {
    s.playing = false;
    s.time = 0.0;
  }
  state.playing = true;
  state.time = 0.0;
  // Tells the next Advance to include events at the clip's very start.
  fresh_ = true;
  ++generation_;
  Ctx().Get<AnimationSystem>().Track(*this);
}

bool Animation::Play() {
  TakeClipsFromData();
  if (!clip) {
    return false;
  }
  SyncStates();
  // Matches by clip, not name, because AddClip can register a clip under another name.
  for (AnimationState& s : states_) {
    if (s.clip == clip) {
      PlayState(s);
      return true;
    }
  }
  return Play(clip->name);
}

bool Animation::Play(std::string_view name) {
  AnimationState* state = Find(name);
  if (state == nullptr) {
    Ctx().log().Warning("animation: '" + gameObject().name() + "' has no clip named '" +
                        std::string(name) + "'");
    return false;
  }
  PlayState(*state);
  return true;
}

void Animation::Stop() {
  for (AnimationState& s : states_) {
    s.playing = false;
    s.time = 0.0;
  }
  ++generation_;
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = Find(name); s != nullptr && s->playing) {
    s->playing = false;
    s->time = 0.0;
    ++generation_;
  }
}

// Needs no sync: states that SyncStates adds start out not playing.
bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(),
                     [](const AnimationState& s) { return s.playing; });
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationState* s = Find(name);
  return s != nullptr && s->playing;
}

float Animation::GetClipLength(std::string_view name) const {
  const AnimationState* s = Find(name);
  return s != nullptr ? s->length() : 0.0f;
}

// Leaves the state's time and playing flag alone, so a playing clip poses over this at its next
// step.
void Animation::Sample(std::string_view name, float time) {
  if (const AnimationState* s = Find(name); s != nullptr && s->clip) {
    Ctx().Get<AnimationBindings>().Sample(gameObject(), *s->clip,
                                          s->clip->WrapTime(time, s->wrapMode));
  }
}

void Animation::TakeClipsFromData() {
  // Once: code may clear the default clip later.
  if (dataClipsTaken_) return;
  dataClipsTaken_ = true;
  // A default clip already set in code wins over the one from data.
  if (clipAsset_ && !clip) {
    clip = clipAsset_->clip();
  }
  for (const auto& asset : clipAssets_) {
    if (!asset) continue;
    ClipRef c = asset->clip();
    if (std::find(clips.begin(), clips.end(), c) == clips.end()) clips.push_back(std::move(c));
  }
}

void Animation::Awake() { TakeClipsFromData(); }

void Animation::OnEnable() {
  // A default clip still playing from before goes on, as PlayState returns early for it.
  if (playAutomatically && clip) {
    Play();
  }
}

void Animation::Advance(float deltaTime) {
  auto it = std::find_if(states_.begin(), states_.end(),
                         [](const AnimationState& s) { return s.playing; });
  if (it == states_.end()) {
    return;
  }
  AnimationState& state = *it;
  const ClipRef clipHeld = state.clip;  // the state list may change in an event
  const std::uint64_t generation = generation_;
  const bool fresh = fresh_;
  fresh_ = false;
  const double from = state.time;
  // With speed 2, a step of 0.5 s moves the clip 1 s.
  const double to = from + static_cast<double>(deltaTime) * std::max(0.0f, state.speed);
  state.time = to;
  const AnimationWrapMode mode = state.wrapMode;
  Ctx().Get<AnimationBindings>().Sample(gameObject(), *clipHeld, clipHeld->WrapTime(to, mode));
  for (const AnimationEvent* e : clipHeld->EventsBetween(from, to, fresh, mode)) {
    if (!IsAlive() || generation_ != generation) {
      return;
    }
    // The insert runs only when nobody received the event, so each function name warns once per
    // player.
    if (!DispatchAnimationEvent(gameObject(), *e) && unheard_.insert(e->functionName).second) {
      Ctx().log().Warning("animation: event '" + e->functionName + "' of clip '" + clipHeld->name +
                          "' has no receiver on '" + gameObject().name() + "'");
    }
  }
  // The check in the loop runs before each event, so the last event's effects are caught here.
  if (!IsAlive() || generation_ != generation) {
    return;
  }
  AnimationState* again = Find(clipHeld->name);
  if (mode == AnimationWrapMode::Once && again != nullptr && to >= clipHeld->length) {
    again->playing = false;
    again->time = 0.0;
  }
}

}  // namespace engine
