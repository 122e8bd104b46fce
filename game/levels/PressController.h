// The crusher's press and the counter over it.
//
// `PressController` is a crumple press driven by its animator: "speed" is
// always the present speed, "interactable" the speed while a finger is held
// and 0 otherwise (the press animation stands still at 0), "pressing" is on
// from a press's start until it closes on the car. The animation calls
// "EndPress_AnimationEventHandler" when the press has closed and
// "EndPressAnimation_AnimationEventHandler" when it has ended; each ended
// press speeds the next one up a step. The pressing sound repeats while a
// finger is held during the crushing; its period shortens with every
// crushed car.
//
// Choices and mends:
//  - A stored callback is taken out before it is called, so a callback that
//    starts the next press never overwrites the one running.
//  - Crossed bounds (a shortest period above the base, a top speed below
//    0) give the lower bound rather than an undefined clamp.
#pragma once

#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "game/foundation/Sound.h"
#include "game/truck/LocalPress.h"
#include "game/truck/PlayerCounter.h"

namespace towline {

class PressCounter : public PlayerCounter {
 public:
  using PlayerCounter::PlayerCounter;

  // Keeps the orientation it was placed with.
  void OnEnable() override {}

  void Init(int maxCount);
  void Lower();

  int MaxCount() const { return _maxCount; }
  int Count() const { return _count; }

  template <class V>
  void Visit(V& v) {
    PlayerCounter::Visit(v);
  }

 private:
  void Redraw();

  int _maxCount = 0;
  int _count = 0;
};

class PressController : public PressBase {
 public:
  using PressBase::PressBase;
  using Action = std::function<void()>;

  static constexpr const char* kEndPressEvent = "EndPress_AnimationEventHandler";
  static constexpr const char* kEndPressAnimationEvent = "EndPressAnimation_AnimationEventHandler";

  void Awake() override;
  void OnDestroy() override;

  void Init(int maxCount);
  void Press(Action onEndPressing, Action onEndPressingAnim);
  void SetMaxInteractable();
  void SetMinInteractable();

  void EndPress_AnimationEventHandler();
  void EndPressAnimation_AnimationEventHandler();

  // The repeat period for a sound of period `base` at the present count.
  float PressingPeriod(float base) const;

  float CurrentSpeed() const { return _currentSpeed; }
  bool IsPress() const { return _isPress; }
  bool IsInteract() const { return _isInteract; }
  bool IsPlayFrequentlyPressing() const { return _isPlayFrequentlyPressing; }

  template <class V>
  void Visit(V& v) {
    PressBase::Visit(v);
    v.Field("_selfAnimator", _selfAnimator);
    v.Field("_startPressingSpeed", _startPressingSpeed);
    v.Field("_pressingSpeedStep", _pressingSpeedStep);
    v.Field("_maxPressingSpeed", _maxPressingSpeed);
    v.Field("_pressingPS", _pressingPS);
    v.Field("_pressCounter", _pressCounter);
    v.Field("PressingSound", PressingSound);
    v.Field("MinFrequency", MinFrequency);
    v.Field("FrequencyStep", FrequencyStep);
  }

  engine::Ref<engine::Animator> _selfAnimator;
  float _startPressingSpeed = 1.0f;
  float _pressingSpeedStep = 0.25f;
  float _maxPressingSpeed = 5.0f;
  engine::Ref<engine::ParticleSystem> _pressingPS;
  engine::Ref<PressCounter> _pressCounter;
  SoundModule PressingSound;
  float MinFrequency = 0.0f;
  float FrequencyStep = 0.0f;

 private:
  void SetAnimationSpeed();
  void SetInteractable(bool isInteract);
  void SetAnimatorFloat(const char* name, float value);
  void StartFrequentlyPressing();
  void StopFrequentlyPressing();

  Action _onEndPress;
  Action _onEndPressAnim;
  float _currentSpeed = 0.0f;
  bool _isPress = false;
  bool _isInteract = false;
  bool _isPlayFrequentlyPressing = false;
};

}  // namespace towline
