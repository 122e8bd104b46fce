/*
 * Plays the move and stop clips on one source, taking the clip now in that source as its state.
 * StartMoveSound and StopMoveSound swap the clip through Begin, while MoveSound stores the speed
 * ratio and sets the pitch for the loaded clip. StopMoveSound judges by the ratio of the last
 * MoveSound call, not by a speed of its own.
 */
#include "game/truck/MoveSoundModule.h"

#include "game/foundation/Extansions.h"
#include "game/foundation/Sound.h"
#include "game/foundation/TarselGameSettings.h"

namespace towline {

MoveSoundModule::MoveSoundModule()
    : pitchIntervalMove(-3.0f, 3.0f), pitchIntervalStop(-3.0f, 3.0f) {}

void MoveSoundModule::Init(engine::Component& owner) {
  SoundController* controller = SoundController::Instance(owner.Ctx());
  if (controller == nullptr) return;
  // The handler captures the source by Ref instead of `this`, so it does not depend on the
  // module's lifetime.
  engine::Ref<engine::AudioSource> source = audioSource;
  controller->OnResetSettings.Add(owner, [source] {
    if (engine::AudioSource* s = source.Get()) s->clip = nullptr;
  });
}

void MoveSoundModule::SetSounds(const engine::AssetRef<engine::AudioClip>& newMoveSound,
                                const engine::AssetRef<engine::AudioClip>& newStopMoveSound) {
  moveSound = newMoveSound;
  stopMoveSound = newStopMoveSound;
}

bool MoveSoundModule::SourceHolds(const engine::AssetRef<engine::AudioClip>& clip) const {
  const engine::AudioSource* source = audioSource.Get();
  // A source without a clip matches nothing; otherwise it would equal an unset clip, and
  // StartMoveSound would return early.
  return source != nullptr && source->clip != nullptr && source->clip.get() == clip.Get();
}

void MoveSoundModule::Begin(const engine::AssetRef<engine::AudioClip>& clip, float volume,
                            bool loop) {
  engine::AudioSource& source = *audioSource;
  source.SetVolume(volume);
  source.clip = clip ? clip->weak_from_this().lock() : nullptr;
  source.loop = loop;
  source.Play();
}

void MoveSoundModule::StartMoveSound() {
  engine::AudioSource* source = audioSource.Get();
  if (source == nullptr || !TarselGameSettings::IsEnableSound(source->Ctx())) return;
  if (SourceHolds(moveSound)) return;
  Begin(moveSound, StartVolumeScale, true);
}

void MoveSoundModule::MoveSound(float speed) {
  _partSpeed = Extansions::IsEqZero(_maxSpeed) ? 0.0f : speed / _maxSpeed;
  engine::AudioSource* source = audioSource.Get();
  if (source == nullptr) return;
  if (SourceHolds(moveSound)) {
    source->SetPitch(Extansions::IsEqZero(_partSpeed) ? 0.0f
                                                      : pitchIntervalMove.Proportion(_partSpeed));
    // Rearmed while the move clip is loaded, so the next stop clip gets its pitch once.
    _isSetBrakingPitch = false;
  } else if (SourceHolds(stopMoveSound) && !_isSetBrakingPitch) {
    source->SetPitch(pitchIntervalStop.Proportion(_partSpeed));
    _isSetBrakingPitch = true;
  }
}

void MoveSoundModule::StopMoveSound() {
  engine::AudioSource* source = audioSource.Get();
  if (source == nullptr || !TarselGameSettings::IsEnableSound(source->Ctx())) return;
  // With _maxSpeed 10 and the threshold at 0.4, a last speed of 3 gives 0.3 and no stop clip,
  // while 5 gives 0.5 and plays it.
  if (SourceHolds(stopMoveSound) || _partSpeed < minSpeedForBraking) return;
  Begin(stopMoveSound, StopVolumeScale, false);
}

void MoveSoundModule::DisableSound() {
  if (engine::AudioSource* source = audioSource.Get()) source->Stop();
}

}  // namespace towline
