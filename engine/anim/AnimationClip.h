// Animation clips as data, their sampling onto an object, and the property
// binders that let modules make their own component properties animatable.
//
// A curve names the object it drives by a path of child names below the
// animated object ("" for the object itself, "Body/Door" for a grandchild),
// the component type by name and a property:
//   "Transform":  localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z
//   "GameObject": active (on at a value of 0.5 or more; always stepped)
//   "Image", "Text", "WorldText", "Renderer", "MeshRenderer": color.r|g|b|a
//   anything else: what a module registered with `AnimationBindings`.
// Rotation channels without a curve keep the object's present angles. A curve
// whose target or property cannot be found warns once per binding and is
// skipped.
//
// Keys are kept in time order. Before the first key a curve reads the first
// value, after the last the last. Between keys it interpolates linearly,
// holds the earlier key (constant), or follows the keys' tangents (smooth,
// cubic Hermite).
//
// Events call an operation by name (see Operations.h) on every component of
// the animated object that offers it, with at most one argument.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include "engine/core/Reflect.h"

namespace engine {

enum class AnimationWrapMode { Once, Loop, PingPong, ClampForever };
enum class CurveInterpolation { Linear, Constant, Smooth };

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  template <class V>
  void Visit(V& v) {
    v.Field("time", time);
    v.Field("value", value);
    v.Field("inTangent", inTangent);
    v.Field("outTangent", outTangent);
  }
};

struct AnimationCurve {
  std::string path;
  std::string type = "Transform";
  std::string property;
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  std::vector<Keyframe> keys;

  template <class V>
  void Visit(V& v) {
    v.Field("path", path);
    v.Field("type", type);
    v.Field("property", property);
    v.Field("interpolation", interpolation);
    v.Field("keys", keys);
  }

  float Evaluate(float time) const { return Evaluate(time, interpolation); }
  float Evaluate(float time, CurveInterpolation mode) const;
  void SortKeys();
};

enum class EventParameter { None, Float, Int, String };

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  EventParameter parameter = EventParameter::None;
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string stringParameter;

  template <class V>
  void Visit(V& v) {
    v.Field("time", time);
    v.Field("functionName", functionName);
    v.Field("parameter", parameter);
    v.Field("floatParameter", floatParameter);
    v.Field("intParameter", intParameter);
    v.Field("stringParameter", stringParameter);
  }

  Argument ToArgument() const;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0.0f;
  AnimationWrapMode wrapMode = AnimationWrapMode::Once;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;

  template <class V>
  void Visit(V& v) {
    v.Field("name", name);
    v.Field("length", length);
    v.Field("wrapMode", wrapMode);
    v.Field("curves", curves);
    v.Field("events", events);
  }

  // Puts keys and events in time order (after building a clip by hand).
  void Sort();

  // The clip position of `time` seconds of play (0 and up) under `mode`.
  float WrapTime(double time, AnimationWrapMode mode) const;
  float WrapTime(double time) const { return WrapTime(time, wrapMode); }

  // The events passed when play moves from `from` to `to` seconds (both
  // unwrapped play times), in the order they are passed: those after `from`
  // up to and including `to`, and those at `from` too when `includeFrom`.
  // At most `kMaxWraps` loops are walked in one call.
  static constexpr int kMaxWraps = 64;
  std::vector<const AnimationEvent*> EventsBetween(double from, double to, bool includeFrom,
                                                   AnimationWrapMode mode) const;
};

using ClipRef = std::shared_ptr<const AnimationClip>;

// Sets one float property of a component.
class AnimationBindings : public Service {
 public:
  using Find = std::function<Component*(GameObject&)>;
  using Set = std::function<void(Component&, float)>;

  explicit AnimationBindings(Context& context);

  template <class T>
  void Register(const std::string& type, const std::string& property,
                std::function<void(T&, float)> set) {
    Add(
        type, property, [](GameObject& go) -> Component* { return go.GetComponent<T>(); },
        [set = std::move(set)](Component& c, float value) { set(static_cast<T&>(c), value); });
  }
  // "color.r", "color.g", "color.b" and "color.a" through a colour getter and
  // setter.
  template <class T>
  void RegisterColor(const std::string& type, std::function<Color(const T&)> get,
                     std::function<void(T&, const Color&)> set) {
    static constexpr const char* kChannels[] = {"color.r", "color.g", "color.b", "color.a"};
    for (int i = 0; i < 4; ++i) {
      Register<T>(type, kChannels[i], [get, set, i](T& t, float value) {
        Color c = get(t);
        float* channel[] = {&c.r, &c.g, &c.b, &c.a};
        *channel[i] = value;
        set(t, c);
      });
    }
  }

  // Samples `clip` at clip time `time` onto `root` and the objects below it.
  void Sample(GameObject& root, const AnimationClip& clip, float time);

 private:
  struct Entry {
    std::string type;
    std::string property;
    Find find;
    Set set;
  };
  void Add(const std::string& type, const std::string& property, Find find, Set set);
  const Entry* FindEntry(std::string_view type, std::string_view property) const;
  void WarnOnce(const AnimationClip& clip, const AnimationCurve& curve, std::string_view why);

  Context& context_;
  std::vector<Entry> entries_;
  std::set<std::string> warned_;
};

// The colour bindings of the interface's and the renderers' components (made
// with the bindings service).
void RegisterStandardBindings(AnimationBindings& bindings);

// Sends an event to the components of `target`; false when none offered it.
bool DispatchAnimationEvent(GameObject& target, const AnimationEvent& event);

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::AnimationWrapMode> {
  static constexpr EnumName<AnimationWrapMode> values[] = {
      {AnimationWrapMode::Once, "Once"},
      {AnimationWrapMode::Loop, "Loop"},
      {AnimationWrapMode::PingPong, "PingPong"},
      {AnimationWrapMode::ClampForever, "ClampForever"}};
};

template <>
struct engine::EnumNames<engine::CurveInterpolation> {
  static constexpr EnumName<CurveInterpolation> values[] = {
      {CurveInterpolation::Linear, "Linear"},
      {CurveInterpolation::Constant, "Constant"},
      {CurveInterpolation::Smooth, "Smooth"}};
};

template <>
struct engine::EnumNames<engine::EventParameter> {
  static constexpr EnumName<EventParameter> values[] = {{EventParameter::None, "None"},
                                                        {EventParameter::Float, "Float"},
                                                        {EventParameter::Int, "Int"},
                                                        {EventParameter::String, "String"}};
};
