// An audio source: one clip played (looping or once) plus any number of
// one-shots, at the source's volume and pitch.
//
// Choices:
//  - `isPlaying` is true while the clip or any one-shot still sounds.
//  - `Stop` ends the clip and every one-shot of this source.
//  - `Play` restarts the clip from its start (from its end at a negative
//    pitch); without a clip it does nothing. Playing or a one-shot on a
//    disabled source or an inactive object warns and does nothing;
//    disabling the source or deactivating its object stops it.
//  - Volume is kept within [0, 1], pitch within [-3, 3]; a negative pitch
//    plays backwards, a pitch of 0 holds the sound where it is (it still
//    counts as playing). Changes apply to the clip and the one-shots alike.
//  - In data the clip is an asset path ("clip": "audio/horn.wav"); it becomes
//    `clip` when the source is created. A clip set in code is not written
//    back to data.
//  - Sources advance in real time (the time scale does not slow them), once a
//    frame, whichever device is open (see AudioSystem.h).
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Context.h"
#include "engine/data/Reflection.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  using Behaviour::Behaviour;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("clip", clipAsset_);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("mute", mute);
    v.Field("volume", volume_);
    v.Field("pitch", pitch_);
  }

  AudioClipRef clip;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;

  float volume() const;
  void SetVolume(float volume);
  float pitch() const;
  void SetPitch(float pitch);

  void Play();
  void Stop();
  void PlayOneShot(AudioClipRef clip, float volumeScale = 1.0f);

  bool isPlaying() const { return main_.active || !oneShots_.empty(); }
  bool hasClip() const { return clip != nullptr; }
  // Seconds into the clip; 0 when it is not playing.
  float time() const;
  std::size_t oneShotCount() const { return oneShots_.size(); }

  // Advances by `frames` frames of a device running at `rate` Hz, adding the
  // sound into `out` (stereo, interleaved) when it is not null.
  void Render(float* out, std::size_t frames, int rate);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TakeClipFromData();

  struct Voice {
    AudioClipRef clip;
    double position = 0.0;  // in clip frames
    float scale = 1.0f;
    bool loop = false;
    bool active = false;
  };
  bool CanPlay(const char* what);
  static double StartPosition(const AudioClip& clip, float pitch);
  // False once the voice has run off its clip.
  static bool RenderVoice(Voice& voice, double step, float gain, float* out, std::size_t frames);

  Voice main_;
  std::vector<Voice> oneShots_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  AssetRef<AudioClip> clipAsset_;
  const AudioClip* takenAsset_ = nullptr;
};

}  // namespace engine
