/*
 * Evaluates keyed curves, finds the events that a stretch of play passes, and writes curve values
 * onto an object and those below it. Play time is unwrapped and may grow without end: WrapTime
 * folds it into the clip for Sample, while EventsBetween takes it as it is and does its own
 * folding. Evaluate searches by halving, so keys must have been put in time order first. Sample
 * writes component properties through the binding list, which the constructor starts with the
 * standard entries, and holds transform values back until all curves are read.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace engine {

float AnimationCurve::Evaluate(float time, CurveInterpolation mode) const {
  if (keys.empty()) {
    return 0.0f;
  }
  if (time <= keys.front().time) {
    return keys.front().value;
  }
  if (time >= keys.back().time) {
    return keys.back().value;
  }
  // Finds the first key strictly later than `time`. The two returns above rule out both ends, so
  // `next` and `next - 1` are valid. With keys at 0, 1, 1 and 2, time 1 picks the second key at 1
  // as k0, so two keys at one time make a jump.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  const float span = k1.time - k0.time;
  if (mode == CurveInterpolation::Constant || span <= 0.0f) {
    return k0.value;
  }
  const float s = (time - k0.time) / span;
  if (mode == CurveInterpolation::Linear) {
    return k0.value + (k1.value - k0.value) * s;
  }
  // The tangents are slopes in value per second, so `span` scales them to the 0 to 1 range of s.
  // Values 0 and 1 two seconds apart with flat tangents give 0.5 at s = 0.5; an outTangent of 1
  // adds 0.125 * 2 * 1, making 0.75.
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

void AnimationCurve::SortKeys() {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Argument AnimationEvent::ToArgument() const {
  switch (parameter) {
    case EventParameter::Float:
      return floatParameter;
    case EventParameter::Int:
      return intParameter;
    case EventParameter::String:
      return stringParameter;
    case EventParameter::None:
      break;
  }
  return {};
}

void AnimationClip::Sort() {
  for (AnimationCurve& c : curves) c.SortKeys();
  // A stable sort keeps events at the same time in their listed order, which is also the order
  // EventsBetween returns them in.
  std::stable_sort(
      events.begin(), events.end(),
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// With length 2, time 3 gives 2 for Once, 1 for Loop and 4 - 3 = 1 for PingPong on its way back.
// Loop turns a time of exactly 2 into 0, while Once stays on the end.
float AnimationClip::WrapTime(double time, AnimationWrapMode mode) const {
  if (length <= 0.0f || time <= 0.0) {
    return 0.0f;
  }
  const double l = length;
  switch (mode) {
    case AnimationWrapMode::Once:
    case AnimationWrapMode::ClampForever:
      return static_cast<float>(std::min(time, l));
    case AnimationWrapMode::Loop:
      return static_cast<float>(std::fmod(time, l));
    case AnimationWrapMode::PingPong: {
      const double p = std::fmod(time, 2.0 * l);
      return static_cast<float>(p <= l ? p : 2.0 * l - p);
    }
  }
  return 0.0f;
}

std::vector<const AnimationEvent*> AnimationClip::EventsBetween(double from, double to,
                                                                bool includeFrom,
                                                                AnimationWrapMode mode) const {
  // (play time, loop, event): the end of one loop comes before the start of
  // the next even when they fall on the same time.
  std::vector<std::tuple<double, long long, std::size_t>> hits;
  long long loop = 0;
  // The range leaves out `from` and takes in `to`, so calls that each start where the last one
  // ended pass an event on the seam once. `includeFrom` is for the first step, which has no
  // earlier call to cover its start.
  const auto consider = [&](double at, std::size_t index) {
    if ((at > from && at <= to) || (includeFrom && at == from)) hits.emplace_back(at, loop, index);
  };
  const double l = length;
  if (events.empty() || to < from) {
    return {};
  }
  if (l <= 0.0) {
    // A clip without length passes all its events at its start.
    for (std::size_t i = 0; i < events.size() && includeFrom; ++i) hits.emplace_back(0.0, 0, i);
  } else if (mode == AnimationWrapMode::Once || mode == AnimationWrapMode::ClampForever) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].time <= l) consider(events[i].time, i);
    }
  } else {
    const double period = mode == AnimationWrapMode::Loop ? l : 2.0 * l;
    // With length 1, a step from 0.9 to 2.1 walks loops 0, 1 and 2. After a huge step the lower
    // bound keeps the latest loops and drops the older ones.
    const auto last = static_cast<long long>(std::floor(to / period));
    const auto first =
        std::max(static_cast<long long>(std::floor(from / period)), last - kMaxWraps);
    for (long long k = first; k <= last; ++k) {
      loop = k;
      const double base = static_cast<double>(k) * period;
      for (std::size_t i = 0; i < events.size(); ++i) {
        const double t = events[i].time;
        if (t < 0.0 || t > l) continue;
        consider(base + t, i);
        // On the way back an event at t is met again at period - t: with length 2, one at 0.5 is
        // passed at 0.5 and 3.5. The turning points 0 and l are met once per period, so they get
        // no second hit.
        if (mode == AnimationWrapMode::PingPong && t > 0.0 && t < l) consider(base + period - t, i);
      }
    }
  }
  std::stable_sort(hits.begin(), hits.end());
  // The pointers lead into `events`, so they last only as long as the clip lives and that list is
  // not changed.
  std::vector<const AnimationEvent*> out;
  out.reserve(hits.size());
  for (const auto& h : hits) out.push_back(&events[std::get<2>(h)]);
  return out;
}

bool DispatchAnimationEvent(GameObject& target, const AnimationEvent& event) {
  return target.Ctx().Get<Operations>().SendMessage(target, event.functionName,
                                                    event.ToArgument()) > 0;
}

AnimationBindings::AnimationBindings(Context& context) : context_(context) {
  RegisterStandardBindings(*this);
}

void AnimationBindings::Add(const std::string& type, const std::string& property, Find find,
                            Set set) {
  entries_.push_back({type, property, std::move(find), std::move(set)});
}

const AnimationBindings::Entry* AnimationBindings::FindEntry(std::string_view type,
                                                             std::string_view property) const {
  // Searches from the newest entry back, so a later registration of the same type and property
  // overrides an earlier one, the standard ones included. The pointer is good only until the next
  // Add, which may move the entries.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->type == type && it->property == property) return &*it;
  }
  return nullptr;
}

void AnimationBindings::WarnOnce(const AnimationClip& clip, const AnimationCurve& curve,
                                 std::string_view why) {
  // The reason is not part of the key, so a curve that fails first for one reason and later for
  // another warns only the first time.
  const std::string id = clip.name + "|" + curve.path + "|" + curve.type + "|" + curve.property;
  if (warned_.insert(id).second) {
    context_.log().Warning("animation: clip '" + clip.name + "' curve '" + curve.path + ":" +
                           curve.type + "." + curve.property + "' " + std::string(why));
  }
}

namespace {

// Transform channels gathered during one sample and written once per object.
struct TransformWrite {
  Transform* transform = nullptr;
  std::array<std::optional<float>, 9> channels;  // position xyz, euler xyz, scale xyz
};

// The index is also the slot in TransformWrite, in groups of three that Apply relies on:
// "localScale.y" gives 7, the second slot of the group at 6. The order of the names must not
// change alone.
int TransformChannel(std::string_view property) {
  static constexpr std::string_view kNames[] = {
      "localPosition.x",    "localPosition.y",    "localPosition.z",
      "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z",
      "localScale.x",       "localScale.y",       "localScale.z"};
  for (int i = 0; i < 9; ++i) {
    if (property == kNames[i]) return i;
  }
  return -1;
}

void Apply(const TransformWrite& w) {
  Transform& t = *w.transform;
  // Starts from the object's present vector and replaces just the channels that have a value, so a
  // lone y curve leaves x and z as they are.
  const auto pick = [&](int base, Vector3 v) {
    for (int i = 0; i < 3; ++i) {
      if (w.channels[base + i]) v[i] = *w.channels[base + i];
    }
    return v;
  };
  const auto any = [&](int base) {
    return w.channels[base] || w.channels[base + 1] || w.channels[base + 2];
  };
  // A group without any curve is not written at all.
  if (any(0)) t.SetLocalPosition(pick(0, t.localPosition()));
  if (any(3)) t.SetLocalEulerAngles(pick(3, t.localEulerAngles()));
  if (any(6)) t.SetLocalScale(pick(6, t.localScale()));
}

}  // namespace

void AnimationBindings::Sample(GameObject& root, const AnimationClip& clip, float time) {
  std::vector<TransformWrite> writes;
  for (const AnimationCurve& curve : clip.curves) {
    Transform* target = curve.path.empty() ? &root.transform() : root.transform().Find(curve.path);
    if (target == nullptr) {
      WarnOnce(clip, curve, "has no target object");
      continue;
    }
    if (curve.type == "GameObject" && curve.property == "active") {
      // Stepped whatever the curve's own mode: between keys of 0 and 1 a linear read would switch
      // the object on halfway, this one waits for the second key.
      target->gameObject().SetActive(curve.Evaluate(time, CurveInterpolation::Constant) >= 0.5f);
      continue;
    }
    if (curve.type == "Transform") {
      const int channel = TransformChannel(curve.property);
      if (channel < 0) {
        WarnOnce(clip, curve, "names an unknown property");
        continue;
      }
      auto it = std::find_if(writes.begin(), writes.end(),
                             [target](const TransformWrite& w) { return w.transform == target; });
      // Adding to the vector may move its elements, so the iterator is taken anew.
      if (it == writes.end()) {
        writes.push_back({target, {}});
        it = writes.end() - 1;
      }
      // When two curves drive the same channel of one object, the later in the clip wins.
      it->channels[channel] = curve.Evaluate(time);
      continue;
    }
    const Entry* entry = FindEntry(curve.type, curve.property);
    Component* component = entry != nullptr ? entry->find(target->gameObject()) : nullptr;
    if (component == nullptr) {
      WarnOnce(clip, curve, entry == nullptr ? "names an unknown property" : "has no component");
      continue;
    }
    entry->set(*component, curve.Evaluate(time));
  }
  for (const TransformWrite& w : writes) Apply(w);
}

}  // namespace engine
