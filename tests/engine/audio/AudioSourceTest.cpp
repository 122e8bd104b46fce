/*
 * Checks the life of an AudioSource, from play to stop, and the samples the AudioSystem mixes from
 * it. Tone makes constant clips at 1000 Hz, so lengths and mixed values can be worked out by hand.
 * AudioStateTest runs tables of steps that act on a source, advance frames and compare its state.
 * The mixing tests swap in CaptureDevice to read the output, and MixerDeviceTest opens the SDL
 * device with a driver chosen through the environment. Time advances by 1/60 s a frame.
 */
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// A clip of `seconds` at 1000 Hz holding one value.
AudioClipRef Tone(float seconds, float value = 0.5f, int channels = 1) {
  const auto frames = static_cast<std::size_t>(seconds * 1000.0f);
  // The vector holds all channels, so a stereo clip needs twice as many values for the same
  // length.
  return std::make_shared<AudioClip>(
      "tone", channels, 1000,
      std::vector<float>(frames * static_cast<std::size_t>(channels), value));
}

// Keeps what the mixer hands over.
class CaptureDevice : public AudioDevice {
 public:
  // The sink belongs to the test, which can go on reading the samples after the device itself has
  // moved into the audio system.
  explicit CaptureDevice(std::vector<float>& sink) : sink_(sink) {}
  std::string name() const override { return "capture"; }
  int sampleRate() const override { return 1000; }
  bool renders() const override { return true; }
  std::size_t FramesFor(double seconds) override {
    // Rounds to the nearest frame: 1/60 s at 1000 Hz is 16.67, which gives 17.
    return static_cast<std::size_t>(std::lround(seconds * 1000));
  }
  void Submit(const float* stereo, std::size_t frames) override {
    // Each call replaces the last one's samples, so a test sees the newest block alone. The factor
    // 2 is for the left and right values of each frame.
    sink_.assign(stereo, stereo + frames * 2);
  }

 private:
  std::vector<float>& sink_;
};

// The members are public because Play and the step lambdas, which are not part of the class, reach
// the source and the system through them.
class AudioSourceTest : public testing::EngineFixture {
 public:
  AudioSourceTest() : source(Make("speaker").AddComponent<AudioSource>()) {}
  AudioSystem& Audio() { return ctx.Get<AudioSystem>(); }
  AudioSource& source;
};

// One step of a sequence: `act` may be null to let time pass, then `frames` run, and the other two
// fields are what the source must report afterwards.
struct Step {
  std::function<void(AudioSourceTest&)> act;
  int frames;
  bool playing;
  std::size_t oneShots;
};

struct StateCase {
  std::string name;
  std::vector<Step> steps;
};

class AudioStateTest : public AudioSourceTest, public ::testing::WithParamInterface<StateCase> {};

// The steps share one source and build on each other, so the frame counts of a case add up.
TEST_P(AudioStateTest, StateFollowsPlayOneShotStopAndReset) {
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& s = GetParam().steps[i];
    if (s.act) s.act(*this);
    Frames(s.frames);
    EXPECT_EQ(source.isPlaying(), s.playing) << "step " << i;
    EXPECT_EQ(source.oneShotCount(), s.oneShots) << "step " << i;
  }
}

// Sets up the clip, loop and pitch before starting, so playback has the wanted settings from its
// first frame.
void Play(AudioSourceTest& t, float seconds, bool loop = false, float pitch = 1.0f) {
  t.source.clip = Tone(seconds);
  t.source.loop = loop;
  t.source.SetPitch(pitch);
  t.source.Play();
}

// A 0.5 s clip lasts 30 frames, so it still plays after 29 and has ended after one more. Pitch 2
// makes that 15, and pitch -1 keeps it at 30. In the one-shot case the first sound lasts 15 frames
// and the second, begun one frame later, lasts 30. After 1 + 14 frames the first is gone and one
// remains, and 16 more end that too.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AudioStateTest,
    ::testing::Values(
        StateCase{"OnceStopsAfterItsLength",
                  {{[](auto& t) { Play(t, 0.5f); }, 29, true, 0}, {nullptr, 1, false, 0}}},
        StateCase{
            "PitchTwoHalvesTheTime",
            {{[](auto& t) { Play(t, 0.5f, false, 2.0f); }, 14, true, 0}, {nullptr, 1, false, 0}}},
        StateCase{
            "NegativePitchPlaysBackwardsForTheSameTime",
            {{[](auto& t) { Play(t, 0.5f, false, -1.0f); }, 29, true, 0}, {nullptr, 1, false, 0}}},
        StateCase{"PitchZeroHolds", {{[](auto& t) { Play(t, 0.1f, false, 0.0f); }, 100, true, 0}}},
        StateCase{"LoopKeepsPlaying", {{[](auto& t) { Play(t, 0.1f, true); }, 100, true, 0}}},
        StateCase{"OneShotsCountAsPlayingAndEndOnTheirOwn",
                  {{[](auto& t) { t.source.PlayOneShot(Tone(0.25f), 0.5f); }, 1, true, 1},
                   {[](auto& t) { t.source.PlayOneShot(Tone(0.5f)); }, 14, true, 1},
                   {nullptr, 16, false, 0}}},
        StateCase{"StopEndsClipAndOneShots",
                  {{[](auto& t) {
                      Play(t, 1.0f, true);
                      // The looping clip is not counted as a one-shot, so the expected count is 2
                      // with three sounds running.
                      t.source.PlayOneShot(Tone(1.0f));
                      t.source.PlayOneShot(Tone(1.0f));
                    },
                    5, true, 2},
                   {[](auto& t) { t.source.Stop(); }, 1, false, 0}}},
        StateCase{"ResetStopsEverySource",
                  {{[](auto& t) {
                      Play(t, 1.0f, true);
                      t.source.PlayOneShot(Tone(1.0f));
                    },
                    2, true, 1},
                   {[](auto& t) {
                      auto& audio = t.Audio();
                      // Passing the current configuration back still stops the sounds. The step
                      // runs 0 frames, so this must happen within the call.
                      audio.Reset(audio.GetConfiguration());
                    },
                    0, false, 0},
                   {nullptr, 3, false, 0}}},
        StateCase{"DeactivatingTheObjectStops",
                  {{[](auto& t) { Play(t, 1.0f, true); }, 2, true, 0},
                   {[](auto& t) { t.source.gameObject().SetActive(false); }, 1, false, 0},
                   {[](auto& t) { t.source.Play(); }, 1, false, 0}}},
        StateCase{"PlayWithoutAClipDoesNothing",
                  {{[](auto& t) { t.source.Play(); }, 1, false, 0}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(AudioSourceTest, ResetRaisesTheCallbackAndKeepsTheConfiguration) {
  auto& audio = ctx.Get<AudioSystem>();
  int calls = 0;
  bool changed = false;
  // The callback writes to locals of this test, so calls and arguments can be checked right after
  // Reset, without running a frame.
  audio.OnAudioConfigurationChanged.Add([&](bool deviceChanged) {
    ++calls;
    changed = deviceChanged;
  });
  AudioConfiguration config = audio.GetConfiguration();
  config.sampleRate = 44100;
  EXPECT_TRUE(audio.Reset(config));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(changed);
  EXPECT_EQ(audio.GetConfiguration(), config);
  EXPECT_EQ(audio.device().sampleRate(), 44100);
  // A rate of 0 is refused before the callback is raised, which is why the call count stays at 1.
  config.sampleRate = 0;
  EXPECT_FALSE(audio.Reset(config));
  EXPECT_EQ(calls, 1);
}

TEST_F(AudioSourceTest, HasClipTimeAndClampedSettings) {
  EXPECT_FALSE(source.hasClip());
  source.clip = Tone(1.0f);
  EXPECT_TRUE(source.hasClip());
  // Both values lie out of range and are clamped, not rejected: volume 3 becomes 1 and pitch -9
  // becomes -3.
  source.SetVolume(3.0f);
  source.SetPitch(-9.0f);
  EXPECT_EQ(source.volume(), 1.0f);
  EXPECT_EQ(source.pitch(), -3.0f);
  // The clamped pitch would play backwards, so it is put back to 1 before the time is measured.
  source.SetPitch(1.0f);
  source.Play();
  Frames(30);
  EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
  source.PlayOneShot(nullptr);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "without a clip"));
}

TEST_F(AudioSourceTest, DisabledSourceWarnsAndDoesNotPlay) {
  source.clip = Tone(1.0f);
  source.SetEnabled(false);
  source.Play();
  source.PlayOneShot(Tone(1.0f));
  EXPECT_FALSE(source.isPlaying());
  // Each refused call logs its own warning, so two calls give two.
  EXPECT_EQ(ctx.log().Count("disabled or inactive source"), 2);
}

TEST_F(AudioSourceTest, DestroyedSourceLeavesTheMix) {
  source.clip = Tone(1.0f);
  // A looping clip does not run out by itself, so a count of 0 can come only from the destroy.
  source.loop = true;
  source.Play();
  ctx.Destroy(source.gameObject());
  Frames(2);
  // Asked of the system, as `source` refers to a component that has been destroyed by now.
  EXPECT_EQ(ctx.Get<AudioSystem>().PlayingCount(), 0u);
}

TEST_F(AudioSourceTest, MixerAddsSourcesAtTheirVolumeAndResamples) {
  std::vector<float> mixed;
  auto& audio = ctx.Get<AudioSystem>();
  audio.UseDevice(std::make_unique<CaptureDevice>(mixed));
  EXPECT_FALSE(audio.IsSilent());
  source.clip = Tone(1.0f, 0.5f);
  source.loop = true;
  source.SetVolume(0.5f);
  source.Play();
  auto& other = Make("other").AddComponent<AudioSource>();
  // A stereo one-shot next to the mono source: 0.5 * 0.5 = 0.25 from the first and -0.2 * 0.5 =
  // -0.1 from this one, so each mixed value is 0.15.
  other.PlayOneShot(Tone(1.0f, -0.2f, 2), 0.5f);
  Frames(1);
  // One frame at 1000 Hz gives 17 sample frames of two values.
  ASSERT_EQ(mixed.size(), 2u * 17u);
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    EXPECT_NEAR(mixed[i], 0.25f - 0.1f, 1e-6f) << i;
  }
  // Half the pitch plays the same clip at half speed: a ramp's values halve
  // their step.
  std::vector<float> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<float>(i) / 100.0f;
  // The one-shot lasts 1 s and would still add -0.1 to the ramp.
  other.Stop();
  source.clip = std::make_shared<AudioClip>("ramp", 1, 1000, ramp);
  source.SetVolume(1.0f);
  source.SetPitch(0.5f);
  source.Play();
  Frames(1);
  // The output is interleaved, so index 2 is the left value of the second frame. At half pitch it
  // lies at clip position 0.5, between 0 and 0.01, and reads 0.005. Index 4 lies at position 1 and
  // reads 0.01.
  EXPECT_NEAR(mixed[2], 0.005f, 1e-6f);
  EXPECT_NEAR(mixed[4], 0.01f, 1e-6f);
}

TEST_F(AudioSourceTest, MuteSilencesButKeepsTheState) {
  std::vector<float> mixed;
  ctx.Get<AudioSystem>().UseDevice(std::make_unique<CaptureDevice>(mixed));
  source.clip = Tone(0.5f, 0.5f);
  // The tone is not zero, so a first sample of 0 comes from the mute, while the source still
  // counts as playing.
  source.mute = true;
  source.Play();
  Frames(1);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(mixed[0], 0.0f);
}

// The SDL path with the dummy driver: nothing reaches a sound card.
class MixerDeviceTest : public testing::EngineFixture {
 protected:
  // Has to run before OpenMixer, since SDL picks its driver from this variable when audio is
  // opened. The 1 replaces a value that is already set.
  void Driver(const char* name) { ::setenv("SDL_AUDIODRIVER", name, 1); }
  // The environment belongs to the whole process, so the variable is cleared to keep it from later
  // tests.
  ~MixerDeviceTest() override { ::unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(MixerDeviceTest, DummyDriverOpensAndSourcesAdvance) {
  Driver("dummy");
  auto& audio = ctx.Get<AudioSystem>();
  ASSERT_TRUE(audio.OpenMixer()) << "the dummy driver should open";
  EXPECT_EQ(audio.device().name(), "mixer");
  auto& source = Make("s").AddComponent<AudioSource>();
  source.clip = Tone(0.5f);
  source.Play();
  // The timing matches the other tests: 0.5 s is 30 frames, so the source plays after 29 and has
  // stopped after 30.
  Frames(29);
  EXPECT_TRUE(source.isPlaying());
  Frames(1);
  EXPECT_FALSE(source.isPlaying());
  audio.Reset(audio.GetConfiguration());
  // Reset must keep the kind of device in use and not drop back to silence.
  EXPECT_EQ(audio.device().name(), "mixer");
  audio.UseSilentDevice();
  EXPECT_TRUE(audio.IsSilent());
}

TEST_F(MixerDeviceTest, NoDeviceFallsBackToSilenceWithOneWarning) {
  Driver("no-such-driver");
  auto& audio = ctx.Get<AudioSystem>();
  EXPECT_FALSE(audio.OpenMixer());
  // A second try fails as well but must not repeat the warning.
  EXPECT_FALSE(audio.OpenMixer());
  EXPECT_TRUE(audio.IsSilent());
  EXPECT_EQ(ctx.log().Count("no audio device opened"), 1);
  auto& source = Make("s").AddComponent<AudioSource>();
  source.clip = Tone(0.5f);
  source.Play();
  // Without a device the source must still advance with the frames and end on time, so code that
  // waits for a sound to finish does not hang.
  Frames(30);
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace engine
