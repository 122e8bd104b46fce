/*
 * Keeps the playing state of one source as voices and mixes them on request. Play and PlayOneShot
 * create a voice and enlist the source with AudioSystem::Track; AudioSystem::Step then calls
 * Render, which moves each voice along its clip. Finished voices are dropped, and once none is
 * left isPlaying turns false and the system lets the source go.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace engine {

// Visit passes volume_ and pitch_ to data without the setters, so the getters clamp as well.
float AudioSource::volume() const { return std::clamp(volume_, 0.0f, 1.0f); }
void AudioSource::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }
float AudioSource::pitch() const { return std::clamp(pitch_, -3.0f, 3.0f); }
void AudioSource::SetPitch(float pitch) { pitch_ = std::clamp(pitch, -3.0f, 3.0f); }

bool AudioSource::CanPlay(const char* what) {
  if (isActiveAndEnabled()) {
    return true;
  }
  Ctx().log().Warning(std::string("audio: ") + what + " on a disabled or inactive source ('" +
                      gameObject().name() + "')");
  return false;
}

double AudioSource::StartPosition(const AudioClip& c, float pitch) {
  return pitch < 0.0f ? static_cast<double>(c.frames()) : 0.0;
}

void AudioSource::Play() {
  TakeClipFromData();
  if (!clip || !CanPlay("Play")) {
    return;
  }
  main_ = Voice{clip, StartPosition(*clip, pitch()), 1.0f, loop, true};
  Ctx().Get<AudioSystem>().Track(*this);
}

void AudioSource::Stop() {
  main_ = Voice{};
  oneShots_.clear();
}

void AudioSource::PlayOneShot(AudioClipRef shot, float volumeScale) {
  if (!shot) {
    Ctx().log().Warning("audio: PlayOneShot without a clip on '" + gameObject().name() + "'");
    return;
  }
  if (!CanPlay("PlayOneShot")) {
    return;
  }
  const double start = StartPosition(*shot, pitch());
  oneShots_.push_back(Voice{std::move(shot), start, std::max(0.0f, volumeScale), false, true});
  Ctx().Get<AudioSystem>().Track(*this);
}

float AudioSource::time() const {
  if (!main_.active || !main_.clip) {
    return 0.0f;
  }
  return static_cast<float>(main_.position / main_.clip->frequency());
}

// Moves a voice by `step` clip frames per device frame, blending linearly between neighbouring
// clip frames. Sound is added to `out`, so voices and sources mix in one buffer.
bool AudioSource::RenderVoice(Voice& v, double step, float gain, float* out, std::size_t frames) {
  const auto n = static_cast<double>(v.clip->frames());
  // An empty clip ends at once, which also keeps `last` from wrapping below zero and fmod from
  // dividing by zero.
  if (n <= 0.0) {
    return false;
  }
  // Within a hair of the end counts as the end, so a clip lasts its length
  // over its pitch despite rounding in the steps.
  constexpr double kEps = 1e-6;
  const auto ended = [&] {
    return step > 0.0 ? v.position >= n - kEps : step < 0.0 ? v.position <= kEps : false;
  };
  // With 100 frames, 103 becomes 3 and -2 becomes 98. Landing on the finishing edge moves to the
  // opposite one, or the voice would still count as ended.
  const auto wrap = [&] {
    v.position = std::fmod(v.position, n);
    if (v.position < 0.0) v.position += n;
    if (step > 0.0 && v.position >= n - kEps) v.position = 0.0;
    if (step < 0.0 && v.position <= kEps) v.position = n;
  };
  // Without a buffer the voice jumps the whole distance at once, under the same end rule as when
  // mixing.
  if (out == nullptr) {
    v.position += step * static_cast<double>(frames);
    if (v.loop && ended()) wrap();
    return !ended();
  }
  const AudioClip& c = *v.clip;
  const std::size_t last = c.frames() - 1;
  for (std::size_t i = 0; i < frames; ++i) {
    if (ended()) {
      if (!v.loop) return false;
      wrap();
    }
    const auto i0 = std::min(static_cast<std::size_t>(v.position), last);
    // A loop blends its last frame into its first; otherwise the last frame is held.
    const std::size_t i1 = i0 < last ? i0 + 1 : (v.loop ? 0 : last);
    const auto frac = static_cast<float>(v.position - static_cast<double>(i0));
    for (int ch = 0; ch < 2; ++ch) {
      const float a = c.Sample(i0, ch);
      const float b = c.Sample(i1, ch);
      out[2 * i + static_cast<std::size_t>(ch)] += (a + (b - a) * frac) * gain;
    }
    v.position += step;
  }
  if (v.loop && ended()) wrap();
  return !ended();
}

void AudioSource::Render(float* out, std::size_t frames, int rate) {
  const float gain = mute ? 0.0f : volume();
  const auto stepFor = [&](const Voice& v) {
    // A 44100 Hz clip at pitch 2 on a 48000 Hz device moves 1.8375 clip frames per output frame.
    return static_cast<double>(pitch()) * v.clip->frequency() / static_cast<double>(rate);
  };
  main_.loop = loop;  // the loop flag applies while playing
  if (main_.active && !RenderVoice(main_, stepFor(main_), gain, out, frames)) {
    main_ = Voice{};
  }
  // The predicate does the rendering: it runs once per one-shot, and those that report their end
  // are erased.
  std::erase_if(oneShots_,
                [&](Voice& v) { return !RenderVoice(v, stepFor(v), gain * v.scale, out, frames); });
}

void AudioSource::TakeClipFromData() {
  const AudioClip* asset = clipAsset_.Get();
  if (asset == nullptr || asset == takenAsset_) {
    return;
  }
  // Remembered so that a clip set in code is not overwritten by the same asset on the next Play.
  takenAsset_ = asset;
  if (auto shared = const_cast<AudioClip*>(asset)->weak_from_this().lock()) {
    clip = std::move(shared);
  }
}

void AudioSource::Awake() { TakeClipFromData(); }

void AudioSource::OnEnable() {
  // Relies on Awake having filled `clip` from data, since Play's own pick-up comes after this
  // test.
  if (playOnAwake && clip) {
    Play();
  }
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
