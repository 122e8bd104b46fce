// The animator: parameters, states with clips, and transitions on parameter
// conditions.
//
// Each frame, when active and enabled, the current state's time advances by
// the frame's scaled time times the state's speed, times the value of its
// speed parameter when it names one, times the animator's `speed` (a product
// below 0 counts as 0, so a speed parameter of 0 freezes the state). The pose
// is sampled and the state clip's events passed are sent to the components of
// the animator's object (see AnimationClip.h). Then the transitions are tested,
// those from any state first, then those from the current state, in list
// order; the first whose conditions all hold (and whose exit time, when it has
// one, is reached) is taken: the triggers it tests are consumed and the new
// state starts at time 0, is sampled and sends its events at time 0 in the
// same frame. One transition per frame; switches are instant (no blending).
//
// Choices:
//  - A clip that does not loop holds its last frame in a state; the state's
//    normalised time keeps growing past 1. A state without a clip counts as
//    one second long.
//  - A transition without conditions and without exit time counts as having an
//    exit time of 1. A transition from any state never goes to the current
//    state.
//  - A trigger stays set until a transition consumes it or it is reset.
//  - Parameters are read from the controller when it is first used; unknown
//    names and wrong types warn once per name and change nothing.
//  - `enabled` false and an inactive object freeze everything but the
//    parameter values; the state is kept for when it goes on.
//  - In data "controller" names a controller asset (see AnimationData.h); it
//    becomes `controller` when the animator wakes or is first used, unless
//    code set one, so parameters set and states played before its object was
//    ever active are kept.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Context.h"
#include "engine/core/Reflect.h"
#include "engine/data/Reflection.h"

namespace engine {

class AnimationClipAsset;
class AnimatorControllerAsset;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;

  template <class V>
  void Visit(V& v) {
    v.Field("name", name);
    v.Field("type", type);
    v.Field("defaultFloat", defaultFloat);
    v.Field("defaultInt", defaultInt);
    v.Field("defaultBool", defaultBool);
  }
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// If / IfNot test bools and triggers; Greater, Less, Equals and NotEqual
// compare floats and ints with the threshold.
struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;

  template <class V>
  void Visit(V& v) {
    v.Field("parameter", parameter);
    v.Field("mode", mode);
    v.Field("threshold", threshold);
  }
};

struct AnimatorTransition {
  // The state it leaves; empty for any state.
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  // Normalised time of the state from which the transition may be taken.
  float exitTime = 1.0f;

  template <class V>
  void Visit(V& v) {
    v.Field("from", from);
    v.Field("to", to);
    v.Field("conditions", conditions);
    v.Field("hasExitTime", hasExitTime);
    v.Field("exitTime", exitTime);
  }
};

struct AnimatorStateData {
  std::string name;
  // Set in code; in data the state names a clip asset.
  ClipRef clip;
  float speed = 1.0f;
  // A float parameter multiplying the speed; empty for none.
  std::string speedParameter;
  AssetRef<AnimationClipAsset> clipAsset;

  // The clip set in code, else the asset's.
  ClipRef Clip() const;

  template <class V>
  void Visit(V& v) {
    v.Field("name", name);
    v.Field("clip", clipAsset);
    v.Field("speed", speed);
    v.Field("speedParameter", speedParameter);
  }
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorStateData> states;
  // Empty: the first state.
  std::string defaultState;
  std::vector<AnimatorTransition> transitions;

  template <class V>
  void Visit(V& v) {
    v.Field("name", name);
    v.Field("parameters", parameters);
    v.Field("states", states);
    v.Field("defaultState", defaultState);
    v.Field("transitions", transitions);
  }
};

class Animator : public Behaviour {
 public:
  using Behaviour::Behaviour;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("controller", controllerAsset_);
    v.Field("speed", speed);
  }

  std::shared_ptr<const AnimatorController> controller;
  float speed = 1.0f;

  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name);
  int GetInteger(std::string_view name);
  bool GetBool(std::string_view name);
  bool HasParameter(std::string_view name);

  // Jumps to a state now (its time at `normalizedTime`); false for an
  // unknown state.
  bool Play(std::string_view state, float normalizedTime = 0.0f);
  // Empty before the controller is used or when it has no states.
  std::string currentStateName();
  bool IsInState(std::string_view state) { return currentStateName() == state; }
  // Time in the current state over its length.
  float normalizedTime();

  // Steps the animator (the animation service calls it each frame).
  void Advance(float deltaTime);

  void Awake() override;

 private:
  struct Value {
    std::string name;
    AnimatorParameterType type;
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  void TakeControllerFromData();
  bool EnsureReady();
  Value* FindValue(std::string_view name, AnimatorParameterType type, bool anyNumber = false);
  void WarnOnce(std::string_view name, std::string_view why);
  const AnimatorStateData* StateData(std::string_view name) const;
  float StateLength(const AnimatorStateData& s) const;
  bool Holds(const AnimatorCondition& c);
  bool Ready(const AnimatorTransition& t);
  const AnimatorTransition* PickTransition();
  void Enter(const AnimatorStateData& state, double time);
  bool SendEvents(const AnimatorStateData& state, double from, double to, bool includeFrom);

  AssetRef<AnimatorControllerAsset> controllerAsset_;
  const AnimatorController* built_ = nullptr;
  std::shared_ptr<const AnimatorController> held_;
  std::vector<Value> values_;
  std::string current_;
  double time_ = 0.0;
  bool fresh_ = false;
  bool dataControllerTaken_ = false;
  std::uint64_t generation_ = 0;
  std::set<std::string> warned_;
};

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::AnimatorParameterType> {
  static constexpr EnumName<AnimatorParameterType> values[] = {
      {AnimatorParameterType::Float, "Float"},
      {AnimatorParameterType::Int, "Int"},
      {AnimatorParameterType::Bool, "Bool"},
      {AnimatorParameterType::Trigger, "Trigger"}};
};

template <>
struct engine::EnumNames<engine::ConditionMode> {
  static constexpr EnumName<ConditionMode> values[] = {
      {ConditionMode::If, "If"},           {ConditionMode::IfNot, "IfNot"},
      {ConditionMode::Greater, "Greater"}, {ConditionMode::Less, "Less"},
      {ConditionMode::Equals, "Equals"},   {ConditionMode::NotEqual, "NotEqual"}};
};
