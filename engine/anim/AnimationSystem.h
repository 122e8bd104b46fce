// Steps the clip players and animators once a frame, in the animation phase,
// with scaled time; only those active and enabled move.
#pragma once

#include <vector>

#include "engine/core/Context.h"

namespace engine {

class Animation;
class Animator;

class AnimationSystem : public Service {
 public:
  explicit AnimationSystem(Context& context);
  ~AnimationSystem() override;

  void Track(Animation& animation);
  void Track(Animator& animator);
  std::size_t TrackedCount() const { return animations_.size() + animators_.size(); }

 private:
  void Step();

  Context& context_;
  int hook_ = 0;
  std::vector<Ref<Animation>> animations_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
