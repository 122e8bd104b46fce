/*
 * Prepares clips read from data for play and registers the animation components and asset types
 * under their data names.
 */
#include "engine/anim/AnimationData.h"

#include "engine/anim/Animation.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

ClipRef AnimationClipAsset::clip() {
  // Sorts and names once, so the fields must be filled before the first call.
  if (!ready_) {
    ready_ = true;
    clip_->Sort();
    if (clip_->name.empty()) clip_->name = name();
  }
  return clip_;
}

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Register<Animation>("Animation");
  registry.Register<Animator>("Animator");
}

void RegisterAnimAssets(AssetRegistry& assets) {
  assets.RegisterType<AnimationClipAsset>("AnimationClip");
  assets.RegisterType<AnimatorControllerAsset>("AnimatorController");
}

}  // namespace engine
