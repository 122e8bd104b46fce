/*
 * Keeps lists of clip players and animators and advances them from a hook that lasts as long as
 * the service. Clip players step before animators.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"

namespace engine {

namespace {
template <class T>
void Add(std::vector<Ref<T>>& list, T& item) {
  if (std::none_of(list.begin(), list.end(), [&item](const Ref<T>& r) { return r == &item; })) {
    list.emplace_back(item);
  }
}

template <class T>
void StepAll(std::vector<Ref<T>>& list, float dt) {
  // Walks a copy, since an Advance may run event handlers that track more objects and so change
  // the list. Those added wait for the next step.
  const auto snapshot = list;
  for (const auto& r : snapshot) {
    if (T* t = r.Get(); t != nullptr && t->IsAlive() && t->isActiveAndEnabled()) {
      t->Advance(dt);
    }
  }
}
}  // namespace

AnimationSystem::AnimationSystem(Context& context) : context_(context) {
  hook_ = context_.AddHook(Phase::Animation, [this] { Step(); });
}

AnimationSystem::~AnimationSystem() { context_.RemoveHook(hook_); }

void AnimationSystem::Track(Animation& animation) { Add(animations_, animation); }
void AnimationSystem::Track(Animator& animator) { Add(animators_, animator); }

void AnimationSystem::Step() {
  const float dt = context_.time().deltaTime();
  StepAll(animations_, dt);
  StepAll(animators_, dt);
  // A player that has stopped is dropped and must be tracked again to move; animators stay until
  // destroyed.
  std::erase_if(animations_,
                [](const Ref<Animation>& r) { return !r.IsAlive() || !r->isPlaying(); });
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.IsAlive(); });
}

}  // namespace engine
