// Clips and animator controllers as data assets, and the registration of the
// animation components with the data module.
//
// A clip file:
//   {"$type": "AnimationClip", "length": 1, "wrapMode": "Loop",
//    "curves": [{"path": "Door", "type": "Transform", "property": "localPosition.y",
//                "interpolation": "Linear", "keys": [{"time": 0, "value": 0}, ...]}],
//    "events": [{"time": 0.5, "functionName": "Open", "parameter": "Int", "intParameter": 2}]}
// A clip without a "name" takes the file's name. A controller file
// ("$type": "AnimatorController") lists parameters, states (each "clip" a
// clip asset path), the default state and transitions, as in Animator.h.
#pragma once

#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/data/Reflection.h"

namespace engine {

class AssetRegistry;
class ComponentRegistry;

class AnimationClipAsset : public DataAsset {
 public:
  explicit AnimationClipAsset(Context& context)
      : DataAsset(context), clip_(std::make_shared<AnimationClip>()) {}

  template <class V>
  void Visit(V& v) {
    DataAsset::Visit(v);
    clip_->Visit(v);
  }

  // The clip, its keys in time order and named after the file when unnamed.
  ClipRef clip();

 private:
  std::shared_ptr<AnimationClip> clip_;
  bool ready_ = false;
};

class AnimatorControllerAsset : public DataAsset {
 public:
  explicit AnimatorControllerAsset(Context& context)
      : DataAsset(context), controller_(std::make_shared<AnimatorController>()) {}

  template <class V>
  void Visit(V& v) {
    DataAsset::Visit(v);
    controller_->Visit(v);
  }

  std::shared_ptr<const AnimatorController> controller() const { return controller_; }

 private:
  std::shared_ptr<AnimatorController> controller_;
};

// Animation, Animator.
void RegisterAnimComponents(ComponentRegistry& registry);
// The "AnimationClip" and "AnimatorController" asset types.
void RegisterAnimAssets(AssetRegistry& assets);

}  // namespace engine
