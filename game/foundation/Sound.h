// Sound playback: the shared one-shot source, the sound module embedded in
// many components, and players of a component's own source.
//
// Every play tests the sound switch first; every one-shot of a SoundModule
// also taps its haptic mode (which tests the vibration switch).
//
// A SoundModule learns its owning component in Init (or SetOwner): its
// subscription to the sound-off callback and its repeats belong to that
// component and end with it, so a destroyed owner is never called; a copy
// of a module starts with none of them. A repeat asked for before the module
// knows its owner is refused with a warning. A module reaches the engine
// context through its owner; before it knows one, through the running
// context (see Statics.h).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/CallbackList.h"
#include "game/foundation/Interval.h"
#include "game/foundation/Taptic.h"

namespace towline {

class SoundController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // The first controller created in the context, or null.
  static SoundController* Instance(engine::Context& context);
  static SoundController* Instance();
  engine::AudioSource* AudioSrc() const { return _audioSrc.Get(); }

  // Re-applies the audio system's present configuration, raises
  // OnResetSettings, then logs "Reset audio settings" in red.
  void ContinueSounds();
  engine::Event<> OnResetSettings;

  // A later controller destroys itself (the component only).
  void Awake() override;
  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_audioSrc", _audioSrc);
  }

  engine::Ref<engine::AudioSource> _audioSrc;
};

class SoundModule {
 public:
  SoundModule() = default;
  // A copy takes the data fields only: no owner, repeats or subscription.
  SoundModule(const SoundModule& other);
  SoundModule& operator=(const SoundModule& other);
  // Ends this module's repeats; its subscription then calls nothing.
  ~SoundModule();

  // Subscribes Stop to the sound-off callback, owned by `owner`.
  void Init(const engine::Object& owner);
  void SetOwner(const engine::Object& owner) { owner_ = owner.Anchor(); }

  // The clip as a one-shot on the shared source (sound on, clip set), then
  // the tap in every case.
  void PlayOnce();
  // An endless repeat of period p = frequencyRecalculate(Frequency) (or
  // Frequency): the first play at max(delay, p), then every p.
  void PlayFrequently(float delay, std::function<float(float)> frequencyRecalculate = {});
  // A counted repeat of period Frequency * multiplier, duration / period
  // times rounded half to even (a period of 0 or less plays once).
  void PlayFrequently(float delay, float duration, float frequencyMultiplier = 1.0f);
  // Ends every repeat, then stops the shared source when it has a clip.
  void Stop();

  template <class V>
  void Visit(V& v) {
    v.Field("PlaySound", _playSoundAsset);
    v.Field("Taptic", Taptic);
    v.Field("Frequency", Frequency);
    v.Field("VolumeScale", VolumeScale);
  }

  // Set in code, or taken from the clip named in data at the first play.
  engine::AudioClipRef PlaySound;
  TapticModule Taptic{TapticMode::Medium};
  float Frequency = 0.0f;
  std::vector<engine::Sequence> PlayFrequentlySequences;
  float VolumeScale = 1.0f;

 private:
  void Repeat(float delay, float period, int loops);
  void TakeClipFromData();
  const engine::Object* Owner() const;
  // The owner's context, else the running one (null after an error line).
  engine::Context* OwnerContext(std::string_view caller) const;

  engine::AssetRef<engine::AudioClip> _playSoundAsset;
  std::shared_ptr<engine::detail::Anchor> owner_;
  // Handlers reach the module through this, so one that outlives it (a
  // module moved within its owner) calls nothing.
  std::shared_ptr<SoundModule*> self_ = std::make_shared<SoundModule*>(this);
};

class LocalSoundPlayer : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  // Plays the component's own source while sound is on.
  virtual void Play();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("audioSource", audioSource);
  }

  engine::Ref<engine::AudioSource> audioSource;
};

class GiftSound : public LocalSoundPlayer {
 public:
  using LocalSoundPlayer::LocalSoundPlayer;
  // A random pitch from pitchInterval (also with sound off), then the play.
  void Play() override;

  template <class V>
  void Visit(V& v) {
    LocalSoundPlayer::Visit(v);
    v.Field("pitchInterval", pitchInterval);
  }

  Interval pitchInterval{-3.0f, 3.0f, true};
};

// Plays its source while the truck's sound target ("PlayerSoundTarget") is
// inside its trigger, following the sound switch.
class SoundTrigger : public LocalSoundPlayer {
 public:
  using LocalSoundPlayer::LocalSoundPlayer;

  // The tag of the collider that starts and stops it.
  static constexpr std::string_view kPlayerTag = "PlayerSoundTarget";

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroy() override;
  // Inactive for good: stops, and later entries no longer start it.
  void Deactivate();

  bool IsActive() const { return _isActive; }
  bool PlayerInside() const { return _playerInsideTrigger; }

  template <class V>
  void Visit(V& v) {
    LocalSoundPlayer::Visit(v);
  }

 private:
  void StopSound();
  void PlaySound();

  bool _isActive = true;
  bool _playerInsideTrigger = false;
  CallbackList<>::Id stopHandler_ = 0;
  CallbackList<>::Id playHandler_ = 0;
};

}  // namespace towline
