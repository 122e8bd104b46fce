/*
 * Exercises one-shot sounds with their haptic tap, timed repeats, the global sound switch and the
 * components that play through a source of their own. A SoundModule inside an owner component
 * plays through the single SoundController and its shared AudioSource, so the controller has to be
 * set up before a module plays. Plays also leave a time-stamped tap, and the timing tests read
 * their play times from those taps. The sound switch is global: its events stop repeats and tell
 * triggers to fall silent or resume.
 */
#include "game/foundation/Sound.h"

#include <memory>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/foundation/TarselGameSettings.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

// Builds a mono clip in memory at 8000 samples per second with a constant level; 0.05 s makes 400
// samples.
engine::AudioClipRef Beep(float seconds = 1.0f) {
  return std::make_shared<engine::AudioClip>(
      "beep", 1, 8000, std::vector<float>(static_cast<std::size_t>(8000 * seconds), 0.25f));
}

// A component that owns a sound module, as the game's components do.
class Owner : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  SoundModule sound;
};

// The same, with its module set in data.
class DataOwner : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  SoundModule sound;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    // The name is the key under which prefab data sets the module, so it has to match "sound" in
    // the JSON of the prefab test.
    v.Field("sound", sound);
  }
};

// A short 16-bit mono WAV file.
void WriteWav(const std::filesystem::path& file) {
  // 400 frames at 8000 per second last 0.05 s, and two bytes per mono sample make 800 bytes of
  // data.
  const std::uint32_t rate = 8000, frames = 400, bytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  // Integers go out as they lie in memory, which matches WAV's little-endian fields on a
  // little-endian host.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 36 bytes of headers plus the samples, 836 here.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  // The format chunk is 16 bytes long: PCM, one channel, the sample rate, 16000 bytes per second,
  // 2 bytes per frame and 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::uint32_t i = 0; i < frames; ++i) u16(4000);
}

class SoundTest : public testing::FoundationFixture {
 protected:
  void SetUp() override {
    TarselGameSettings::Init();  // both on
    auto& object = Make("sound");
    source = &object.AddComponent<engine::AudioSource>();
    // Keeps the source from starting by itself, so what plays comes from the calls under test.
    source->playOnAwake = false;
    controller = &object.AddComponent<SoundController>();
    controller->_audioSrc = source;
    owner = &Make("owner").AddComponent<Owner>();
    // Short enough to run out within the ten frames that PlayOncePlaysAndTaps waits.
    owner->sound.PlaySound = Beep(0.05f);
    // Ties the module to its owner and also hooks it to the sound-off event; SetOwner alone does
    // the first but not the second.
    owner->sound.Init(*owner);
  }
  // Times of all recorded taps, which stand for the times of the plays.
  std::vector<double> TapTimes() {
    std::vector<double> out;
    for (const auto& t : ctx.Get<engine::Haptics>().Taps()) out.push_back(t.time);
    return out;
  }

  engine::AudioSource* source = nullptr;
  SoundController* controller = nullptr;
  Owner* owner = nullptr;
};

void ExpectTimes(const std::vector<double>& got, const std::vector<double>& want) {
  // The sizes must agree before indexing. The tolerance of 0.02 s allows for a play landing one
  // frame of 1/60 s late.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.02) << i;
}

TEST_F(SoundTest, PlayOncePlaysAndTaps) {
  owner->sound.PlayOnce();
  EXPECT_EQ(source->oneShotCount(), 1u);
  EXPECT_EQ(ctx.Get<engine::Haptics>().Count(engine::HapticType::MediumImpact), 1);
  // Sound off: the tap still comes.
  TarselGameSettings::SetEnableSound(false);
  owner->sound.PlayOnce();
  EXPECT_EQ(ctx.Get<engine::Haptics>().Count(engine::HapticType::MediumImpact), 2);
  // Ten frames outlast the clip, so the one-shot from the first call is over before the case
  // without a clip counts again.
  Frames(10);
  EXPECT_EQ(source->oneShotCount(), 0u);
  // No clip: silent, still a tap.
  TarselGameSettings::SetEnableSound(true);
  owner->sound.PlaySound = nullptr;
  owner->sound.PlayOnce();
  EXPECT_EQ(source->oneShotCount(), 0u);
  EXPECT_EQ(ctx.Get<engine::Haptics>().Count(engine::HapticType::MediumImpact), 3);
}

// The wait and period handed to one repeat, with the play times it must produce.
struct RepeatCase {
  float delay;
  float period;
  std::vector<double> plays;  // within 2.2 s
};

class PlayFrequentlyTest : public SoundTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(PlayFrequentlyTest, FirstAtTheLargerOfDelayAndPeriod) {
  const RepeatCase& c = GetParam();
  // Frequency holds a period in seconds, not a rate: 0.5 means a play every half second.
  owner->sound.Frequency = c.period;
  owner->sound.PlayFrequently(c.delay);
  host.RunSeconds(2.2);
  ExpectTimes(TapTimes(), c.plays);
}

// A delay of 2.0 beats the period of 0.5, and the next play at 2.5 falls outside the window. A
// delay of 0.3 is shorter than the period of 0.7, so the first play waits until 0.7.
INSTANTIATE_TEST_SUITE_P(Timing, PlayFrequentlyTest,
                         ::testing::Values(RepeatCase{0.0f, 0.5f, {0.5, 1.0, 1.5, 2.0}},
                                           RepeatCase{2.0f, 0.5f, {2.0}},
                                           RepeatCase{0.3f, 0.7f, {0.7, 1.4, 2.1}}));

TEST_F(SoundTest, AModuleSetInDataPlaysTheClipItNames) {
  // The process id in the directory name keeps test processes running side by side out of each
  // other's files.
  const auto root =
      std::filesystem::temp_directory_path() / ("towline-sound-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  WriteWav(root / "beep.wav");
  auto& assets = ctx.Get<engine::AssetRegistry>();
  // The root, the audio loader and the component name all have to be registered before the prefab
  // is instantiated, or "beep.wav" and "DataOwner" could not be resolved.
  assets.SetRoot(root);
  engine::RegisterAudioAssets(assets);
  ctx.Get<engine::ComponentRegistry>().Register<DataOwner>("DataOwner");
  engine::Json doc = {
      {"objects",
       {{{"id", 1},
         {"components", {{{"$type", "DataOwner"}, {"sound", {{"PlaySound", "beep.wav"}}}}}}}}}};
  engine::Prefab prefab(assets, "owner.json", doc);
  engine::GameObject* copy = engine::Instantiate(prefab);
  ASSERT_NE(copy, nullptr);
  // DataOwner does not call Init on its module, so a single play has to work without it.
  copy->GetComponent<DataOwner>()->sound.PlayOnce();
  EXPECT_EQ(source->oneShotCount(), 1u);
  // Destroys the copy at once, so it is gone before its files are removed.
  ctx.DestroyImmediate(*copy);
  std::filesystem::remove_all(root);
}

TEST_F(SoundTest, PeriodFunctionIsWorkedOutOnce) {
  owner->sound.Frequency = 1.0f;
  int calls = 0;
  // The function receives Frequency, 1.0, and its result of 0.5 becomes the period, giving plays
  // at 0.5 and 1.0.
  owner->sound.PlayFrequently(0, [&](float f) {
    ++calls;
    return f * 0.5f;
  });
  host.RunSeconds(1.1);
  EXPECT_EQ(calls, 1);
  ExpectTimes(TapTimes(), {0.5, 1.0});
}

TEST_F(SoundTest, TwoRepeatsPlayTwiceAsOftenAndOneStopEndsBoth) {
  owner->sound.Frequency = 0.5f;
  owner->sound.PlayFrequently(0);
  // A second call adds a repeat beside the first instead of replacing it: both play at 0.5 and
  // 1.0, which makes four taps.
  owner->sound.PlayFrequently(0);
  host.RunSeconds(1.1);
  EXPECT_EQ(TapTimes().size(), 4u);
  owner->sound.Stop();
  EXPECT_TRUE(owner->sound.PlayFrequentlySequences.empty());
  host.RunSeconds(1.0);
  EXPECT_EQ(TapTimes().size(), 4u);
}

TEST_F(SoundTest, CountedRepeatRoundsHalfToEven) {
  owner->sound.Frequency = 2.0f;
  // The second number is a total length: 5.0 / 2.0 gives 2.5 loops, rounded to 2. Running for 7 s
  // leaves room for a third play at 6 s, so its absence proves the rounding.
  owner->sound.PlayFrequently(0, 5.0f);  // 2.5 loops: 2
  host.RunSeconds(7.0);
  EXPECT_EQ(TapTimes().size(), 2u);
}

TEST_F(SoundTest, SoundOffStopsInitialisedModulesOnly) {
  auto& other = Make("other").AddComponent<Owner>();
  other.sound.Frequency = 0.25f;
  // Enough for the repeat to run, but without Init the module does not hear the switch, so its
  // sequence survives below.
  other.sound.SetOwner(other);  // not initialised
  other.sound.PlayFrequently(0);
  owner->sound.Frequency = 0.25f;
  owner->sound.PlayFrequently(0);
  // Gives the shared source a clip of its own to play, as the switch has to silence that along
  // with the repeats.
  source->clip = Beep();
  source->Play();
  TarselGameSettings::SetEnableSound(false);
  EXPECT_TRUE(owner->sound.PlayFrequentlySequences.empty());
  EXPECT_EQ(other.sound.PlayFrequentlySequences.size(), 1u);
  EXPECT_FALSE(source->isPlaying());  // the shared source has a clip: stopped
  // Switching back on restarts nothing.
  TarselGameSettings::SetEnableSound(true);
  EXPECT_TRUE(owner->sound.PlayFrequentlySequences.empty());
}

TEST_F(SoundTest, DestroyedOwnerIsNeverCalled) {
  owner->sound.Frequency = 0.25f;
  owner->sound.PlayFrequently(0);
  ctx.Destroy(owner->gameObject());
  // Lets the destruction complete before time runs on. The first play was due at 0.25 s, so any
  // tap would come from a sequence that outlived its owner.
  Frames(1);
  host.RunSeconds(1.0);
  EXPECT_TRUE(TapTimes().empty());
  TarselGameSettings::SetEnableSound(false);  // the freed module's handler is gone
  EXPECT_EQ(TarselGameSettings::OnDisableSound().Count(), 0u);
}

TEST_F(SoundTest, ACopyCarriesNoRuntimeState) {
  owner->sound.Frequency = 0.25f;
  // The copy takes the clip and the settings but not the owner, so its repeat is refused with a
  // warning instead of running unowned.
  SoundModule copy = owner->sound;
  copy.PlayFrequently(0);  // knows no owner: refused
  EXPECT_TRUE(copy.PlayFrequentlySequences.empty());
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Warning, "SoundModule:: PlayFrequently"));
  EXPECT_EQ(copy.PlaySound, owner->sound.PlaySound);
}

TEST_F(SoundTest, SecondControllerDestroysOnlyItself) {
  // A second controller destroys its own component during creation and leaves its object alone, so
  // other components there would survive.
  auto& second = Make("second").AddComponent<SoundController>();
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_FALSE(second.gameObject().IsDestroyed());
  EXPECT_EQ(SoundController::Instance(), controller);
  // Plays still reach the first controller's source.
  owner->sound.PlayOnce();
  EXPECT_EQ(source->oneShotCount(), 1u);
}

TEST_F(SoundTest, ContinueSoundsResetsAndNotifies) {
  int resets = 0;
  controller->OnResetSettings.Add(*controller, [&] { ++resets; });
  controller->ContinueSounds();
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(ctx.log().Contains("<color=#FF0000>Reset audio settings</color>"));
}

TEST_F(SoundTest, LocalPlayersFollowTheSwitch) {
  auto& object = Make("gift");
  auto& own = object.AddComponent<engine::AudioSource>();
  own.playOnAwake = false;
  own.clip = Beep();
  auto& gift = object.AddComponent<GiftSound>();
  gift.audioSource = own;
  TarselGameSettings::SetEnableSound(false);
  gift.Play();
  EXPECT_FALSE(own.isPlaying());
  EXPECT_GE(own.pitch(), 0.25f);  // the pitch is drawn all the same
  EXPECT_LE(own.pitch(), 0.75f);
  TarselGameSettings::SetEnableSound(true);
  gift.Play();
  EXPECT_TRUE(own.isPlaying());
}

// Adds a trigger with its own looping source, one collider with the tag the trigger looks for, and
// one without it.
class SoundTriggerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    auto& object = Make("trigger");
    auto& own = object.AddComponent<engine::AudioSource>();
    own.playOnAwake = false;
    // A looping clip does not run out, so Playing reflects the trigger's decisions and not the
    // clip's length.
    own.loop = true;
    own.clip = Beep();
    trigger = &object.AddComponent<SoundTrigger>();
    trigger->audioSource = own;
    auto& target = Make("target");
    target.SetTag("PlayerSoundTarget");
    player = &target.AddComponent<engine::BoxCollider>();
    auto& other = Make("other");
    stranger = &other.AddComponent<engine::BoxCollider>();
    Frames(1);  // Start subscribes
  }
  bool Playing() const { return trigger->audioSource->isPlaying(); }

  SoundTrigger* trigger = nullptr;
  engine::Collider* player = nullptr;
  engine::Collider* stranger = nullptr;
};

TEST_F(SoundTriggerTest, PlaysWhileTheTargetIsInside) {
  // The callbacks are called directly here, which tests the decision without depending on physics.
  trigger->OnTriggerEnter(*stranger);
  EXPECT_FALSE(Playing());
  trigger->OnTriggerEnter(*player);
  EXPECT_TRUE(Playing());
  TarselGameSettings::SetEnableSound(false);
  EXPECT_FALSE(Playing());
  // The trigger remembers that the target is inside, so switching sound back on resumes playback;
  // after the exit below the same switch starts nothing.
  TarselGameSettings::SetEnableSound(true);
  EXPECT_TRUE(Playing());
  trigger->OnTriggerExit(*player);
  EXPECT_FALSE(Playing());
  TarselGameSettings::SetEnableSound(true);
  EXPECT_FALSE(Playing());
}

TEST_F(SoundTriggerTest, DeactivatedStaysSilent) {
  trigger->OnTriggerEnter(*player);
  // Deactivation holds: neither the sound switch nor leaving and entering again starts the source.
  trigger->Deactivate();
  EXPECT_FALSE(Playing());
  TarselGameSettings::SetEnableSound(true);
  EXPECT_FALSE(Playing());
  trigger->OnTriggerExit(*player);
  trigger->OnTriggerEnter(*player);
  EXPECT_FALSE(Playing());
}

TEST_F(SoundTriggerTest, DestroyedTriggerUnsubscribes) {
  // Compared as a difference, so other subscribers to the same event do not matter.
  const auto before = TarselGameSettings::OnEnableSound().Count();
  ctx.Destroy(trigger->gameObject());
  Frames(1);
  EXPECT_EQ(TarselGameSettings::OnEnableSound().Count(), before - 1);
  // Raises the event once more after the trigger is gone; a handler left behind would run on a
  // destroyed component.
  TarselGameSettings::SetEnableSound(true);
}

TEST_F(SoundTriggerTest, ThroughThePhysicsStep) {
  auto& zone = *trigger->GetComponent<engine::AudioSource>();
  auto& box = trigger->gameObject().AddComponent<engine::BoxCollider>();
  box.isTrigger = true;
  // The zone is two units wide around the origin, so a player at x = 10 is well outside and one at
  // 0 is inside.
  box.size = engine::Vector3(2, 2, 2);
  auto& body = player->gameObject().AddComponent<engine::RigidBody>();
  // A kinematic body is not moved by gravity or forces, so the player stays where the test puts
  // it.
  body.isKinematic = true;
  player->transform().SetPosition({10, 0, 0});
  // Three frames of 1/60 s span 0.05 s, enough for at least one physics step of 0.02 s to notice
  // the new position.
  Frames(3);
  EXPECT_FALSE(zone.isPlaying());
  player->transform().SetPosition({0, 0, 0});
  Frames(3);
  EXPECT_TRUE(zone.isPlaying());
  player->transform().SetPosition({10, 0, 0});
  Frames(3);
  EXPECT_FALSE(zone.isPlaying());
}

}  // namespace
}  // namespace towline
