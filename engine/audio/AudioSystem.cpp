/*
 * Owns the output device and the list of sources that are sounding, and drives both from a
 * FrameEnd hook. Each Step asks the device how many frames the elapsed time is worth, has each
 * listed source render that many into a shared buffer, and submits the mix. A device that does not
 * render gets no buffer, yet its sources advance all the same. Sources enter the list through
 * Track and leave it in Step once they stop or are destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"

namespace engine {

std::size_t SilentAudioDevice::FramesFor(double seconds) {
  const double exact = carry_ + std::max(0.0, seconds) * rate_;
  const double whole = std::floor(exact);
  carry_ = exact - whole;
  return static_cast<std::size_t>(whole);
}

namespace {

// An SDL2 device fed through its queue; 16-bit stereo.
class SdlQueueDevice : public AudioDevice {
 public:
  static std::unique_ptr<SdlQueueDevice> Open(const AudioConfiguration& config,
                                              std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = config.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(config.dspBufferSize, 64, 8192));
    SDL_AudioSpec have{};
    // With 0 allowed changes SDL converts to the requested format itself, so the queue can rely on
    // 16-bit stereo. The null callback in `want` selects queueing.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      error = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    // SDL opens devices paused; nothing would sound without this.
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<SdlQueueDevice>(new SdlQueueDevice(id, have.freq));
  }
  ~SdlQueueDevice() override {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string name() const override { return "mixer"; }
  int sampleRate() const override { return rate_; }
  bool renders() const override { return true; }

  std::size_t FramesFor(double seconds) override {
    const double exact = carry_ + std::max(0.0, seconds) * rate_;
    const double frames = std::floor(exact);
    carry_ = exact - frames;
    return static_cast<std::size_t>(frames);
  }

  // The sources advance with the frame's time whatever the device does, so
  // the queue is kept in bounds here: silence ahead of the sound after a
  // stall, and a frame's sound dropped while too much is queued.
  void Submit(const float* stereo, std::size_t frames) override {
    // Four bytes make one frame: two channels of 16 bits.
    const auto queued = static_cast<double>(SDL_GetQueuedAudioSize(id_)) / 4.0;
    if (queued > AudioSystem::kMaxQueueSeconds * rate_) {
      return;
    }
    const auto low = static_cast<std::size_t>(AudioSystem::kMinQueueSeconds * rate_);
    // At 48000 Hz the low mark is 2400 frames, so with 1000 queued 1400 frames of silence go in
    // first.
    const auto pad = queued < static_cast<double>(low) ? low - static_cast<std::size_t>(queued) : 0;
    pcm_.assign(pad * 2, 0);
    pcm_.resize((pad + frames) * 2);
    Sint16* sound = pcm_.data() + pad * 2;
    for (std::size_t i = 0; i < frames * 2; ++i) {
      // Sources are summed without a limit, so the mix can pass 1; unclamped it would not fit in
      // 16 bits.
      const float s = std::clamp(stereo[i], -1.0f, 1.0f);
      sound[i] = static_cast<Sint16>(std::lround(s * 32767.0f));
    }
    if (!pcm_.empty()) {
      SDL_QueueAudio(id_, pcm_.data(), static_cast<Uint32>(pcm_.size() * sizeof(Sint16)));
    }
  }

 private:
  SdlQueueDevice(SDL_AudioDeviceID id, int rate) : id_(id), rate_(rate) {}
  SDL_AudioDeviceID id_;
  int rate_;
  double carry_ = 0.0;
  std::vector<Sint16> pcm_;
};

}  // namespace

AudioSystem::AudioSystem(Context& context)
    : context_(context), device_(std::make_unique<SilentAudioDevice>(config_.sampleRate)) {
  hook_ = context_.AddHook(Phase::FrameEnd, [this] { Step(context_.time().unscaledDeltaTime()); });
}

// The hook captures `this` and must not outlive it.
AudioSystem::~AudioSystem() { context_.RemoveHook(hook_); }

// Returns whether the requested kind is now in use. A mixer that fails to open falls through to
// the silent device and gives false, so device_ is set on each path out.
bool AudioSystem::OpenKind(Kind kind) {
  if (kind == Kind::Mixer) {
    device_.reset();  // one SDL device at a time
    std::string error;
    if (auto mixer = SdlQueueDevice::Open(config_, error)) {
      device_ = std::move(mixer);
      kind_ = Kind::Mixer;
      return true;
    }
    if (!warned_) {
      context_.log().Warning("audio: no audio device opened (" + error + "); sound is silent");
      warned_ = true;
    }
  }
  device_ = std::make_unique<SilentAudioDevice>(config_.sampleRate);
  kind_ = Kind::Silent;
  return kind == Kind::Silent;
}

bool AudioSystem::OpenMixer() { return OpenKind(Kind::Mixer); }

void AudioSystem::UseSilentDevice() { OpenKind(Kind::Silent); }

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
  if (device) {
    device_ = std::move(device);
    kind_ = Kind::Custom;
  }
}

// Sources stop before the device is replaced, and listeners are told last, when the new
// configuration is in place. A custom device is kept, with its own rate.
bool AudioSystem::Reset(const AudioConfiguration& config) {
  if (config.sampleRate <= 0 || config.dspBufferSize <= 0) {
    return false;
  }
  for (const auto& r : playing_) {
    if (AudioSource* s = r.Get()) s->Stop();
  }
  playing_.clear();
  config_ = config;
  if (kind_ != Kind::Custom) {
    OpenKind(kind_);
  }
  OnAudioConfigurationChanged.Invoke(true);
  return true;
}

void AudioSystem::Track(AudioSource& source) {
  // A source listed twice would be rendered twice per Step and so run at double speed.
  if (std::none_of(playing_.begin(), playing_.end(),
                   [&source](const Ref<AudioSource>& r) { return r == &source; })) {
    playing_.emplace_back(source);
  }
}

std::size_t AudioSystem::PlayingCount() const {
  return static_cast<std::size_t>(
      std::count_if(playing_.begin(), playing_.end(),
                    [](const auto& r) { return r.IsAlive() && r->isPlaying(); }));
}

void AudioSystem::Step(double seconds) {
  // Must come before the render loop, which dereferences each entry unchecked.
  std::erase_if(playing_,
                [](const Ref<AudioSource>& r) { return !r.IsAlive() || !r->isPlaying(); });
  const std::size_t frames = device_->FramesFor(seconds);
  if (frames == 0) {
    return;
  }
  float* out = nullptr;
  if (device_->renders()) {
    // Zeroed on each Step because Render adds to what is there.
    buffer_.assign(frames * 2, 0.0f);
    out = buffer_.data();
  }
  for (const auto& r : playing_) {
    r->Render(out, frames, device_->sampleRate());
  }
  if (out != nullptr) {
    device_->Submit(out, frames);
  }
  // Sources that ended during this Step leave now rather than a frame later.
  std::erase_if(playing_,
                [](const Ref<AudioSource>& r) { return !r.IsAlive() || !r->isPlaying(); });
}

}  // namespace engine
