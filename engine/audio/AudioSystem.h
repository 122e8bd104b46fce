// The audio configuration, the output devices and the once-a-frame mix.
//
// Two devices:
//  - the mixer: renders every playing source into a stereo buffer and queues
//    it on an SDL2 audio device from the main thread once a frame (16-bit,
//    the configured rate). Sources advance by the frame's time whatever the
//    device does; the queue is kept between `kMinQueueSeconds` (silence goes
//    in ahead of the sound after a stall) and `kMaxQueueSeconds` (a frame's
//    sound is dropped while more is queued, as when frames run faster than
//    real time);
//  - the silent device: renders nothing but advances every source as the
//    mixer would, so a sound that does not loop stops after its clip's
//    length over its pitch. It is the device until a mixer is opened, and
//    the fallback (with one warning) when no audio device opens.
// Sources advance with the frame's real time, after everything else in the
// frame (the FrameEnd phase).
//
// `Reset` re-applies a configuration: every source stops, the mixer (when it
// is the device) reopens at the new rate, then `OnAudioConfigurationChanged`
// is raised with whether the device changed (always true here).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace engine {

class AudioSource;

enum class AudioSpeakerMode { Mono, Stereo };

struct AudioConfiguration {
  AudioSpeakerMode speakerMode = AudioSpeakerMode::Stereo;
  int dspBufferSize = 1024;
  int sampleRate = 48000;
  int numRealVoices = 32;
  int numVirtualVoices = 512;

  bool operator==(const AudioConfiguration&) const = default;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::string name() const = 0;
  virtual int sampleRate() const = 0;
  // Whether submitted sound is heard (the silent device renders nothing).
  virtual bool renders() const = 0;
  // Frames to produce for a frame of `seconds`.
  virtual std::size_t FramesFor(double seconds) = 0;
  // `frames` stereo frames, interleaved, in [-1, 1] (null when not rendering).
  virtual void Submit(const float* stereo, std::size_t frames) = 0;
};

class SilentAudioDevice : public AudioDevice {
 public:
  explicit SilentAudioDevice(int rate) : rate_(rate > 0 ? rate : 48000) {}
  std::string name() const override { return "silent"; }
  int sampleRate() const override { return rate_; }
  bool renders() const override { return false; }
  std::size_t FramesFor(double seconds) override;
  void Submit(const float*, std::size_t) override {}

 private:
  int rate_;
  double carry_ = 0.0;
};

class AudioSystem : public Service {
 public:
  static constexpr double kMinQueueSeconds = 0.05;
  static constexpr double kMaxQueueSeconds = 0.2;

  explicit AudioSystem(Context& context);
  ~AudioSystem() override;

  AudioConfiguration GetConfiguration() const { return config_; }
  // Stops every source and re-applies `config`; false (nothing changed)
  // for a rate or buffer size of 0 or less.
  bool Reset(const AudioConfiguration& config);
  Event<bool> OnAudioConfigurationChanged;

  // Opens the SDL2 mixer; on failure keeps the silent device, warns once and
  // returns false.
  bool OpenMixer();
  void UseSilentDevice();
  void UseDevice(std::unique_ptr<AudioDevice> device);
  const AudioDevice& device() const { return *device_; }
  bool IsSilent() const { return !device_->renders(); }

  void Track(AudioSource& source);
  std::size_t PlayingCount() const;
  // Advances and mixes `seconds` of sound (the frame hook calls it).
  void Step(double seconds);

 private:
  enum class Kind { Silent, Mixer, Custom };
  bool OpenKind(Kind kind);

  Context& context_;
  int hook_ = 0;
  AudioConfiguration config_;
  Kind kind_ = Kind::Silent;
  std::unique_ptr<AudioDevice> device_;
  std::vector<Ref<AudioSource>> playing_;
  std::vector<float> buffer_;
  bool warned_ = false;
};

}  // namespace engine
