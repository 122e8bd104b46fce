/*
 * Runs a state machine whose states play clips. Advance moves the state's time, samples the pose,
 * sends the events passed, then picks at most one transition and enters its target. Values and
 * state are built from the controller on first use by EnsureReady, which the parameter calls and
 * Play go through as well. Event handlers may call back into the animator, so `generation_` goes
 * up whenever the state is replaced, and code that has sent events compares it before going on.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationData.h"
#include "engine/anim/AnimationSystem.h"

namespace engine {

namespace {
const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}
}  // namespace

ClipRef AnimatorStateData::Clip() const {
  if (clip) return clip;
  return clipAsset ? clipAsset->clip() : nullptr;
}

void Animator::Awake() {
  TakeControllerFromData();
  Ctx().Get<AnimationSystem>().Track(*this);
}

void Animator::TakeControllerFromData() {
  // Once: code may clear the controller later.
  if (dataControllerTaken_) return;
  dataControllerTaken_ = true;
  if (controllerAsset_ && !controller) {
    controller = controllerAsset_->controller();
  }
}

bool Animator::EnsureReady() {
  TakeControllerFromData();
  // A new controller resets parameters, state and time; assigning the same one again changes
  // nothing. `held_` keeps the built controller alive, so a new one cannot turn up at the same
  // address and pass for it.
  if (controller.get() != built_) {
    held_ = controller;
    built_ = controller.get();
    values_.clear();
    current_.clear();
    time_ = 0.0;
    ++generation_;
    if (held_) {
      for (const AnimatorParameter& p : held_->parameters) {
        values_.push_back({p.name, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
      }
      if (!held_->states.empty()) {
        // An empty or unknown default state falls back to the first. StateData looks in `held_`,
        // which must therefore be set by now.
        current_ = StateData(held_->defaultState) != nullptr ? held_->defaultState
                                                             : held_->states.front().name;
        // Makes the next Advance include events lying exactly at the start time, which its range
        // would otherwise leave out.
        fresh_ = true;
      }
    }
  }
  return held_ != nullptr && !current_.empty();
}

void Animator::WarnOnce(std::string_view name, std::string_view why) {
  const std::string key = std::string(name) + "|" + std::string(why);
  if (warned_.insert(key).second) {
    Ctx().log().Warning("animator on '" + gameObject().name() + "': parameter '" +
                        std::string(name) + "' " + std::string(why));
  }
}

Animator::Value* Animator::FindValue(std::string_view name, AnimatorParameterType type,
                                     bool anyNumber) {
  // Builds the values first; otherwise a parameter set before the first step would be wiped when
  // that step builds them. The returned pointer lasts until the next rebuild.
  EnsureReady();
  for (Value& v : values_) {
    if (v.name != name) continue;
    const bool numeric =
        v.type == AnimatorParameterType::Float || v.type == AnimatorParameterType::Int;
    if (v.type == type || (anyNumber && numeric)) return &v;
    WarnOnce(name, std::string("is not a ") + TypeName(type));
    return nullptr;
  }
  WarnOnce(name, "does not exist");
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Value* v = FindValue(name, AnimatorParameterType::Float)) v->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Value* v = FindValue(name, AnimatorParameterType::Int)) v->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Value* v = FindValue(name, AnimatorParameterType::Bool)) v->b = value;
}
void Animator::SetTrigger(std::string_view name) {
  // Triggers share the bool field, so If and IfNot test both kinds alike.
  if (Value* v = FindValue(name, AnimatorParameterType::Trigger)) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Value* v = FindValue(name, AnimatorParameterType::Trigger)) v->b = false;
}
float Animator::GetFloat(std::string_view name) {
  const Value* v = FindValue(name, AnimatorParameterType::Float);
  return v != nullptr ? v->f : 0.0f;
}
int Animator::GetInteger(std::string_view name) {
  const Value* v = FindValue(name, AnimatorParameterType::Int);
  return v != nullptr ? v->i : 0;
}
bool Animator::GetBool(std::string_view name) {
  const Value* v = FindValue(name, AnimatorParameterType::Bool);
  return v != nullptr && v->b;
}
bool Animator::HasParameter(std::string_view name) {
  EnsureReady();
  return std::any_of(values_.begin(), values_.end(),
                     [name](const Value& v) { return v.name == name; });
}

const AnimatorStateData* Animator::StateData(std::string_view name) const {
  if (!held_) {
    return nullptr;
  }
  for (const AnimatorStateData& s : held_->states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

float Animator::StateLength(const AnimatorStateData& s) const {
  const ClipRef c = s.Clip();
  // Never 0, so the divisions by it are sound; a clip of no length counts as one second, like a
  // missing one.
  return c && c->length > 0.0f ? c->length : 1.0f;
}

std::string Animator::currentStateName() {
  EnsureReady();
  return current_;
}

float Animator::normalizedTime() {
  const AnimatorStateData* s = EnsureReady() ? StateData(current_) : nullptr;
  return s != nullptr ? static_cast<float>(time_ / StateLength(*s)) : 0.0f;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
  EnsureReady();
  const AnimatorStateData* s = StateData(state);
  if (s == nullptr) {
    Ctx().log().Warning("animator on '" + gameObject().name() + "': no state '" +
                        std::string(state) + "'");
    return false;
  }
  current_ = s->name;
  // Half of a 2 second state starts at 1.0, and a negative start counts as 0. Nothing is sampled
  // here: pose and start events come with the next Advance.
  time_ = std::max(0.0f, normalizedTime) * static_cast<double>(StateLength(*s));
  fresh_ = true;
  ++generation_;
  return true;
}

bool Animator::Holds(const AnimatorCondition& c) {
  const auto it = std::find_if(values_.begin(), values_.end(),
                               [&c](const Value& v) { return v.name == c.parameter; });
  if (it == values_.end()) {
    WarnOnce(c.parameter, "does not exist");
    return false;
  }
  // Bools and triggers read as 1 or 0 in the number comparisons. Equals and NotEqual compare
  // exactly, without a tolerance.
  const float number = it->type == AnimatorParameterType::Float ? it->f
                       : it->type == AnimatorParameterType::Int ? static_cast<float>(it->i)
                                                                : (it->b ? 1.0f : 0.0f);
  switch (c.mode) {
    case ConditionMode::If:
      return it->b;
    case ConditionMode::IfNot:
      return !it->b;
    case ConditionMode::Greater:
      return number > c.threshold;
    case ConditionMode::Less:
      return number < c.threshold;
    case ConditionMode::Equals:
      return number == c.threshold;
    case ConditionMode::NotEqual:
      return number != c.threshold;
  }
  return false;
}

bool Animator::Ready(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    if (!Holds(c)) return false;
  }
  // Normalised time does not wrap in a looping state, so an exit time once reached stays reached,
  // and one above 1 waits for several loops: 2.5 on a 2 second clip means 5 seconds.
  if (t.hasExitTime || t.conditions.empty()) {
    const float exit = t.hasExitTime ? t.exitTime : 1.0f;
    return normalizedTime() >= exit;
  }
  return true;
}

const AnimatorTransition* Animator::PickTransition() {
  for (const AnimatorTransition& t : held_->transitions) {
    // Without the test against `current_`, a condition that stays true would restart the state on
    // every step. A transition that names its own state in `from` may still return to it.
    if (t.from.empty() && t.to != current_ && Ready(t)) return &t;
  }
  for (const AnimatorTransition& t : held_->transitions) {
    if (t.from == current_ && Ready(t)) return &t;
  }
  return nullptr;
}

// Sends the events of the state's clip passed between two times; false when
// an event replaced the state or destroyed the animator.
bool Animator::SendEvents(const AnimatorStateData& state, double from, double to,
                          bool includeFrom) {
  // This reference keeps the clip alive while handlers run, since the events walked below are
  // pointers into it.
  const ClipRef clip = state.Clip();
  if (!clip) {
    return true;
  }
  // Comparing the counter rather than the state's name also catches a handler that plays the same
  // state again.
  const std::uint64_t generation = generation_;
  const AnimationWrapMode mode =
      clip->wrapMode == AnimationWrapMode::Once ? AnimationWrapMode::ClampForever : clip->wrapMode;
  for (const AnimationEvent* e : clip->EventsBetween(from, to, includeFrom, mode)) {
    // Tested before each event, so the rest of the old state's events are dropped once a handler
    // has changed the state. The test after the loop covers the last handler.
    if (!IsAlive() || generation_ != generation) return false;
    if (!DispatchAnimationEvent(gameObject(), *e)) {
      WarnOnce(e->functionName, "(an event) has no receiver");
    }
  }
  return IsAlive() && generation_ == generation;
}

void Animator::Enter(const AnimatorStateData& state, double time) {
  current_ = state.name;
  time_ = time;
  // Enter sends the start events itself; left set, the flag would make the next Advance send them
  // again.
  fresh_ = false;
  // Raised before the events below go out, so that SendEvents records the new number and any outer
  // one sees that its state is gone.
  ++generation_;
  if (const ClipRef clip = state.Clip()) {
    const AnimationWrapMode mode = clip->wrapMode == AnimationWrapMode::Once
                                       ? AnimationWrapMode::ClampForever
                                       : clip->wrapMode;
    Ctx().Get<AnimationBindings>().Sample(gameObject(), *clip, clip->WrapTime(time, mode));
  }
  // An empty range with its start included passes just the events at `time`.
  SendEvents(state, time, time, true);
}

void Animator::Advance(float deltaTime) {
  if (!EnsureReady()) {
    return;
  }
  const auto keep = held_;  // events may swap the controller
  const AnimatorStateData* state = StateData(current_);
  if (state == nullptr) {
    return;
  }
  // A state speed of 1, an animator speed of 2 and a parameter of 0.5 give a rate of 1. A negative
  // product is held at 0 below, so time never runs backwards.
  float rate = state->speed * speed;
  if (!state->speedParameter.empty()) {
    rate *= GetFloat(state->speedParameter);
  }
  const double from = time_;
  const double to = from + static_cast<double>(deltaTime) * std::max(0.0f, rate);
  // Flag and time are settled before any event goes out. A handler that calls Play sets both anew,
  // and writing them afterwards would undo its jump.
  const bool fresh = fresh_;
  fresh_ = false;
  time_ = to;
  if (const ClipRef clip = state->Clip()) {
    const AnimationWrapMode mode = clip->wrapMode == AnimationWrapMode::Once
                                       ? AnimationWrapMode::ClampForever
                                       : clip->wrapMode;
    Ctx().Get<AnimationBindings>().Sample(gameObject(), *clip, clip->WrapTime(to, mode));
  }
  // Stops when a handler replaced the state, destroyed the animator or had another controller
  // built, as `state` then no longer describes what is playing.
  if (!SendEvents(*state, from, to, fresh) || held_ != keep) {
    return;
  }
  const AnimatorTransition* t = PickTransition();
  if (t == nullptr) {
    return;
  }
  // Clears only triggers that the chosen transition tests; others stay set. This comes before
  // Enter, so a trigger set again by the new state's start events survives. It also comes before
  // the target is looked up, so a transition to an unknown state uses up its triggers too.
  for (const AnimatorCondition& c : t->conditions) {
    for (Value& v : values_) {
      if (v.name == c.parameter && v.type == AnimatorParameterType::Trigger) v.b = false;
    }
  }
  const AnimatorStateData* next = StateData(t->to);
  if (next == nullptr) {
    Ctx().log().Warning("animator on '" + gameObject().name() +
                        "': a transition goes to no state '" + t->to + "'");
    return;
  }
  // Time beyond the exit point is not carried over: a state left at 1.03 seconds hands over at 0.
  Enter(*next, 0.0);
}

}  // namespace engine
