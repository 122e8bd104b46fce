// A tween set up in scene data. It builds its tween when it starts (playing
// it at once with `autoPlay`); code may change its settings (a new duration),
// rebuild it and play it. The tween targets the moved transform, so it dies
// with it, and is killed when the component is destroyed.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/tween/TweenShortcuts.h"

namespace engine {

enum class TweenAnimationType { None, Move, LocalMove, Rotate, LocalRotate, Scale };

class TweenAnimation : public Behaviour {
 public:
  using Behaviour::Behaviour;

  TweenAnimationType animationType = TweenAnimationType::None;
  Ref<Transform> targetTransform;  // empty: this object's transform
  float duration = 1.0f;
  float delay = 0.0f;
  Ease ease = kDefaultEase;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool isRelative = false;
  bool isSpeedBased = false;
  bool autoPlay = true;
  bool autoKill = true;
  UpdateType updateType = UpdateType::Frame;
  RotateMode rotateMode = RotateMode::Fast;
  Vector3 endValueV3{0.0f};

  // Raised when the tween completes.
  Event<> OnComplete;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("animationType", animationType);
    v.Field("targetTransform", targetTransform);
    v.Field("duration", duration);
    v.Field("delay", delay);
    v.Field("ease", ease);
    v.Field("loops", loops);
    v.Field("loopType", loopType);
    v.Field("isRelative", isRelative);
    v.Field("isSpeedBased", isSpeedBased);
    v.Field("autoPlay", autoPlay);
    v.Field("autoKill", autoKill);
    v.Field("updateType", updateType);
    v.Field("rotateMode", rotateMode);
    v.Field("endValueV3", endValueV3);
  }

  void Start() override;
  void OnDestroy() override;

  // Kills the present tween and builds a new one from the settings, paused
  // unless `autoPlay`.
  void RecreateTween();
  void RecreateTweenAndPlay();
  void Play();
  void Pause();
  void Restart();
  void Rewind();
  void Complete();
  void Kill();

  const Tween& tween() const { return tween_; }

 private:
  Tween Build(Transform& t);
  Tween tween_;
  bool built_ = false;
};

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::TweenAnimationType> {
  static constexpr EnumName<TweenAnimationType> values[] = {
      {TweenAnimationType::None, "None"},
      {TweenAnimationType::Move, "Move"},
      {TweenAnimationType::LocalMove, "LocalMove"},
      {TweenAnimationType::Rotate, "Rotate"},
      {TweenAnimationType::LocalRotate, "LocalRotate"},
      {TweenAnimationType::Scale, "Scale"}};
};
