/*
 * Plays one-shots through a single controller per context and lets components play sources of
 * their own. The first living controller registers itself in a context service, where each
 * SoundModule looks it up at the moment of playing. Repeats are tween sequences that call PlayOnce
 * again and again, so the sound switch is tested at every play and not when the repeat is set up.
 * Modules and triggers also listen for the switch itself, to fall silent at once or, for triggers,
 * to resume.
 */
#include "game/foundation/Sound.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/Statics.h"
#include "game/foundation/TarselGameSettings.h"

namespace towline {
namespace {

struct SoundStatics : engine::Service {
  explicit SoundStatics(engine::Context&) {}
  engine::Ref<SoundController> _instance;
};

}  // namespace

SoundController* SoundController::Instance(engine::Context& context) {
  const SoundStatics& s = context.Get<SoundStatics>();
  return s._instance.IsAlive() ? s._instance.Get() : nullptr;
}

SoundController* SoundController::Instance() {
  return OnRunning("SoundController::Instance", [](engine::Context& c) { return Instance(c); });
}

// Only a living holder counts, so a new controller can register once the old one is gone. Without
// the return a duplicate would replace the first.
void SoundController::Awake() {
  auto& s = Ctx().Get<SoundStatics>();
  if (s._instance.IsAlive() && s._instance.Get() != this) {
    Ctx().Destroy(*this);
    return;
  }
  s._instance = this;
}

// A duplicate turned away in Awake must not clear the entry of the controller that stays.
void SoundController::OnDestroy() {
  auto& s = Ctx().Get<SoundStatics>();
  if (s._instance.Get() == this) {
    s._instance.Reset();
  }
}

void SoundController::ContinueSounds() {
  auto& audio = Ctx().Get<engine::AudioSystem>();
  audio.Reset(audio.GetConfiguration());
  OnResetSettings.Invoke();
  DebugX::ColorMessage(Ctx(), "Reset audio settings", engine::Color::Red());
}

const engine::Object* SoundModule::Owner() const {
  if (!owner_ || owner_->object == nullptr || owner_->destroyed) {
    return nullptr;
  }
  return owner_->object;
}

engine::Context* SoundModule::OwnerContext(std::string_view caller) const {
  if (const engine::Object* owner = Owner()) {
    return &owner->Ctx();
  }
  return RunningContext(caller);
}

// self_ is left out of the list, so the copy makes its own, and handlers made for the source go on
// reaching the source.
SoundModule::SoundModule(const SoundModule& other)
    : PlaySound(other.PlaySound),
      Taptic(other.Taptic),
      Frequency(other.Frequency),
      VolumeScale(other.VolumeScale),
      _playSoundAsset(other._playSoundAsset) {}

// This module keeps its own owner, repeats and subscription. Running repeats use the new clip and
// volume from their next play but keep their old period.
SoundModule& SoundModule::operator=(const SoundModule& other) {
  if (this != &other) {
    PlaySound = other.PlaySound;
    Taptic = other.Taptic;
    Frequency = other.Frequency;
    VolumeScale = other.VolumeScale;
    _playSoundAsset = other._playSoundAsset;
  }
  return *this;
}

SoundModule::~SoundModule() {
  for (engine::Sequence& sequence : PlayFrequentlySequences) {
    sequence.Kill();
  }
}

void SoundModule::Init(const engine::Object& owner) {
  SetOwner(owner);
  std::weak_ptr<SoundModule*> self = self_;
  TarselGameSettings::OnDisableSound(owner.Ctx()).Add(owner, [self] {
    if (auto module = self.lock()) (*module)->Stop();
  });
}

// A clip already set wins. Locking weak_from_this joins the clip's existing ownership, where a new
// shared pointer made from the raw one would delete it twice.
void SoundModule::TakeClipFromData() {
  if (PlaySound || _playSoundAsset.Get() == nullptr) return;
  PlaySound = const_cast<engine::AudioClip*>(_playSoundAsset.Get())->weak_from_this().lock();
}

void SoundModule::PlayOnce() {
  TakeClipFromData();
  engine::Context* context = OwnerContext("SoundModule::PlayOnce");
  if (context == nullptr) {
    return;
  }
  if (TarselGameSettings::IsEnableSound(*context) && PlaySound) {
    if (SoundController* controller = SoundController::Instance(*context)) {
      if (engine::AudioSource* source = controller->AudioSrc()) {
        source->PlayOneShot(PlaySound, VolumeScale);
      }
    }
  }
  Taptic.Tap(*context);
}

void SoundModule::PlayFrequently(float delay, std::function<float(float)> frequencyRecalculate) {
  const float period = frequencyRecalculate ? frequencyRecalculate(Frequency) : Frequency;
  Repeat(delay, period, -1);
}

void SoundModule::PlayFrequently(float delay, float duration, float frequencyMultiplier) {
  const float period = Frequency * frequencyMultiplier;
  int loops = 1;
  // The test keeps the division from a zero period. Halves go to the even count: 1.25 s at a
  // period of 0.5 is 2.5, so 2 loops; 1.75 s is 3.5, so 4.
  if (period > 0.0f) {
    loops = TruncateToInt(std::nearbyint(static_cast<double>(duration) / period));
  }
  Repeat(delay, period, loops);
}

void SoundModule::Repeat(float delay, float period, int loops) {
  const engine::Object* owner = Owner();
  if (owner == nullptr) {
    WriteLog(engine::LogLevel::Warning,
             "SoundModule:: PlayFrequently before its owner is known (Init); nothing repeats");
    return;
  }
  engine::Sequence sequence = engine::TweenManager::Of(owner->Ctx()).MakeSequence();
  sequence.AppendInterval(period);
  std::weak_ptr<SoundModule*> self = self_;
  sequence.AppendCallback([self] {
    if (auto module = self.lock()) (*module)->PlayOnce();
  });
  sequence.SetLoops(loops);
  sequence.SetTarget(*owner);
  // Each loop waits one period before it plays, so that wait is taken off the delay: with delay 2
  // and period 0.5 the sequence starts at 1.5 and first plays at 2. With delay 0.2 it first plays
  // at 0.5.
  if (delay - period > 0.0f) {
    sequence.SetDelay(delay - period);
  }
  PlayFrequentlySequences.push_back(sequence);
}

void SoundModule::Stop() {
  for (engine::Sequence& sequence : PlayFrequentlySequences) {
    sequence.Kill();
  }
  PlayFrequentlySequences.clear();
  engine::Context* context = OwnerContext("SoundModule::Stop");
  SoundController* controller = context != nullptr ? SoundController::Instance(*context) : nullptr;
  if (controller == nullptr) {
    return;
  }
  engine::AudioSource* source = controller->AudioSrc();
  if (source != nullptr && source->hasClip()) {
    source->Stop();
  }
}

void LocalSoundPlayer::Play() {
  if (TarselGameSettings::IsEnableSound(Ctx()) && audioSource) {
    audioSource->Play();
  }
}

void GiftSound::Play() {
  if (audioSource) {
    audioSource->SetPitch(pitchInterval.RandomValue(Ctx().random()));
  }
  if (TarselGameSettings::IsEnableSound(Ctx()) && audioSource) {
    audioSource->Play();
  }
}

void SoundTrigger::Start() {
  stopHandler_ = TarselGameSettings::OnDisableSound(Ctx()).Add(*this, [this] { StopSound(); });
  playHandler_ = TarselGameSettings::OnEnableSound(Ctx()).Add(*this, [this] { PlaySound(); });
}

// With sound off Play is silent but the flag is still set, so PlaySound can start the source when
// sound comes on with the player inside.
void SoundTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag(kPlayerTag) && _isActive) {
    Play();
    _playerInsideTrigger = true;
  }
}

void SoundTrigger::OnTriggerExit(engine::Collider& other) {
  if (other.CompareTag(kPlayerTag)) {
    StopSound();
    _playerInsideTrigger = false;
  }
}

void SoundTrigger::OnDestroy() {
  TarselGameSettings::OnDisableSound(Ctx()).Remove(stopHandler_);
  TarselGameSettings::OnEnableSound(Ctx()).Remove(playHandler_);
}

void SoundTrigger::Deactivate() {
  _isActive = false;
  StopSound();
}

void SoundTrigger::StopSound() {
  if (audioSource) {
    audioSource->Stop();
  }
}

// Play tests the switch itself, so the callback has to come with the switch already on for this to
// be heard.
void SoundTrigger::PlaySound() {
  if (_playerInsideTrigger && _isActive) {
    Play();
  }
}

}  // namespace towline
