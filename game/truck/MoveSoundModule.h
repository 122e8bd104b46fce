// The truck's engine and brake sounds on one audio source, pitched by the
// speed ratio (speed over `_maxSpeed`).
//
// The source is in one of three states: no clip (after an audio reset), the
// engine clip looping, or the brake clip playing once. Only `StartMoveSound`
// and `StopMoveSound` change the clip, and neither starts one while sound is
// switched off; the pitch follows the speed whatever the switch says.
//
// Choices and mends:
//  - The ratio is 0 while `_maxSpeed` is zero within 1e-6 (no division by
//    zero, no NaN pitch).
//  - The engine pitch is unclamped over the ratio and 0 at standstill; the
//    brake pitch is set once, from the first ratio after braking began.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflection.h"
#include "game/foundation/Interval.h"

namespace towline {

class MoveSoundModule {
 public:
  MoveSoundModule();

  const engine::AssetRef<engine::AudioClip>& CurrentMoveSound() const { return moveSound; }
  const engine::AssetRef<engine::AudioClip>& CurrentStopMoveSound() const { return stopMoveSound; }
  float PartSpeed() const { return _partSpeed; }

  // Subscribes the audio reset (clears the source's clip), owned by `owner`.
  void Init(engine::Component& owner);
  void SetSounds(const engine::AssetRef<engine::AudioClip>& newMoveSound,
                 const engine::AssetRef<engine::AudioClip>& newStopMoveSound);
  void SetMaxSpeed(float maxSpeed) { _maxSpeed = maxSpeed; }
  void StartMoveSound();
  void MoveSound(float speed);
  void StopMoveSound();
  void DisableSound();

  template <class V>
  void Visit(V& v) {
    v.Field("audioSource", audioSource);
    v.Field("moveSound", moveSound);
    v.Field("stopMoveSound", stopMoveSound);
    v.Field("pitchIntervalMove", pitchIntervalMove);
    v.Field("pitchIntervalStop", pitchIntervalStop);
    v.Field("minSpeedForBraking", minSpeedForBraking);
    v.Field("_maxSpeed", _maxSpeed);
    v.Field("StartVolumeScale", StartVolumeScale);
    v.Field("StopVolumeScale", StopVolumeScale);
  }

  engine::Ref<engine::AudioSource> audioSource;
  engine::AssetRef<engine::AudioClip> moveSound;
  engine::AssetRef<engine::AudioClip> stopMoveSound;
  Interval pitchIntervalMove;
  Interval pitchIntervalStop;
  float minSpeedForBraking = 0.4f;
  float _maxSpeed = 0.0f;
  float StartVolumeScale = 1.0f;
  float StopVolumeScale = 1.0f;

 private:
  bool SourceHolds(const engine::AssetRef<engine::AudioClip>& clip) const;
  void Begin(const engine::AssetRef<engine::AudioClip>& clip, float volume, bool loop);

  bool _isSetBrakingPitch = false;
  float _partSpeed = 0.0f;
};

}  // namespace towline
