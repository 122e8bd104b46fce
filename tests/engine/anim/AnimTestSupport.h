// Test components for the animation tests: a receiver of named operations
// that logs what it got, and a tinted component whose colour is animatable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "tests/support/EngineFixture.h"

namespace engine::animtest {

struct Heard {
  std::string name;
  std::int64_t frame;
};

class Receiver : public Behaviour {
 public:
  using Behaviour::Behaviour;
  std::vector<Heard> heard;
  std::function<void(const std::string&)> onHeard;
};

class Tint : public Component {
 public:
  using Component::Component;
  Color color = Color::White();
};

// Registers "Hear" style operations: every name in `names` logs itself.
inline void RegisterReceiver(Context& ctx, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    ctx.Get<Operations>().Register<Receiver>(n, [n, &ctx](Receiver& r, const Argument&) {
      r.heard.push_back({n, ctx.time().frameCount()});
      if (r.onHeard) r.onHeard(n);
    });
  }
}

inline void RegisterTint(Context& ctx) {
  ctx.Get<AnimationBindings>().RegisterColor<Tint>(
      "Tint", [](const Tint& t) { return t.color; }, [](Tint& t, const Color& c) { t.color = c; });
}

inline AnimationCurve Curve(std::string type, std::string property, std::vector<Keyframe> keys,
                            std::string path = "") {
  AnimationCurve c;
  c.type = std::move(type);
  c.property = std::move(property);
  c.keys = std::move(keys);
  c.path = std::move(path);
  return c;
}

inline AnimationEvent Event(float time, std::string name) {
  AnimationEvent e;
  e.time = time;
  e.functionName = std::move(name);
  return e;
}

// A 1 s clip with events "a" at 0, "b" at 0.5 and "c" at 1.
inline std::shared_ptr<AnimationClip> EventClip(std::string name, AnimationWrapMode mode) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->length = 1.0f;
  clip->wrapMode = mode;
  clip->events = {Event(0.0f, "a"), Event(0.5f, "b"), Event(1.0f, "c")};
  return clip;
}

}  // namespace engine::animtest
