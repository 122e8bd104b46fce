// The engine sound: pitch from the speed ratio, the brake clip's threshold
// and its one-time pitch, the audio reset and the sound switch.
#include <cmath>
#include <memory>
#include <vector>

#include "game/foundation/Sound.h"
#include "game/foundation/TarselGameSettings.h"
#include "game/truck/MoveSoundModule.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// Makes a separate clip object per call, so the tests can tell engine and brake apart by address.
std::shared_ptr<engine::AudioClip> Clip(const char* name) {
  return std::make_shared<engine::AudioClip>(name, 1, 8000, std::vector<float>(8000, 0.25f));
}

// Wires a MoveSoundModule to an audio source and drives it as a trip does: StartMoveSound,
// MoveSound with the current speed, then StopMoveSound. The tests read the result off the source:
// its clip, loop flag, volume and pitch. The clips are declared before the module and so outlive
// it, which matters because the module is handed raw pointers to them.
class MoveSoundTest : public engine::testing::EngineFixture {
 protected:
  MoveSoundTest() {
    engine::GameObject& object = Make("truck");
    truck = &object.AddComponent<engine::Behaviour>();
    source = &object.AddComponent<engine::AudioSource>();
    // Nothing may play by itself, so any playing clip was started by the module.
    source->playOnAwake = false;
    controller = &Make("sound").AddComponent<SoundController>();
    sound.audioSource = source;
    sound.moveSound = {"engine.wav", engine.get()};
    sound.stopMoveSound = {"brake.wav", brake.get()};
    // A speed ratio r maps to min + r x (max - min): 0.25 + 0.5r for the engine and 1 + r for the
    // brake. The two ranges do not overlap, which keeps the pitches apart.
    sound.pitchIntervalMove.SetMinValue(0.25f);
    sound.pitchIntervalMove.SetMaxValue(0.75f);
    sound.pitchIntervalStop.SetMinValue(1.0f);
    sound.pitchIntervalStop.SetMaxValue(2.0f);
    sound.StartVolumeScale = 0.8f;
    sound.StopVolumeScale = 0.6f;
    sound._maxSpeed = 10.0f;
    // Sets the switch explicitly, so the tests do not depend on its stored or default value.
    TarselGameSettings::SetEnableSound(ctx, true);
    sound.Init(*truck);
  }

  const engine::AudioClip* Held() const { return source->clip.get(); }

  // This member does not hide the namespace: a name in front of :: is looked up among namespaces
  // and types only.
  std::shared_ptr<engine::AudioClip> engine = Clip("engine");
  std::shared_ptr<engine::AudioClip> brake = Clip("brake");
  engine::Behaviour* truck = nullptr;
  engine::AudioSource* source = nullptr;
  SoundController* controller = nullptr;
  MoveSoundModule sound;
};

TEST_F(MoveSoundTest, TheDefaultsAreThoseOfTheTruck) {
  MoveSoundModule fresh;
  EXPECT_EQ(fresh.pitchIntervalMove.minLimit, -3.0f);
  EXPECT_EQ(fresh.pitchIntervalMove.maxLimit, 3.0f);
  EXPECT_EQ(fresh.pitchIntervalStop.MinValue(), 0.25f);
  EXPECT_EQ(fresh.pitchIntervalStop.MaxValue(), 0.75f);
  EXPECT_EQ(fresh.minSpeedForBraking, 0.4f);
}

struct PitchCase {
  float maxSpeed;
  float speed;
  float pitch;
};

class EnginePitchTest : public MoveSoundTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(EnginePitchTest, TheEnginePitchFollowsTheRatioUnclampedAndIsZeroAtStandstill) {
  sound._maxSpeed = GetParam().maxSpeed;
  sound.StartMoveSound();
  sound.MoveSound(GetParam().speed);
  // A top speed of 0 must not turn into a division by zero. It and the tiny 1e-7 count as no top
  // speed, giving ratio 0 and pitch 0.
  EXPECT_FALSE(std::isnan(sound.PartSpeed()));
  EXPECT_FLOAT_EQ(source->pitch(), GetParam().pitch);
}

// Speed 15 of 10 is a ratio of 1.5 and gives 0.25 + 1.5 x 0.5 = 1, above the interval's maximum of
// 0.75. Standstill gives 0, not the minimum of 0.25.
INSTANTIATE_TEST_SUITE_P(Ratios, EnginePitchTest,
                         ::testing::Values(PitchCase{10.0f, 0.0f, 0.0f},   // standstill
                                           PitchCase{10.0f, 5.0f, 0.5f},   // 0.25 + 0.5 x 0.5
                                           PitchCase{10.0f, 15.0f, 1.0f},  // beyond top speed
                                           PitchCase{0.0f, 5.0f, 0.0f},    // no top speed yet
                                           PitchCase{1e-7f, 5.0f, 0.0f}));

struct BrakeCase {
  float ratio;
  bool brakes;
};

class BrakeTest : public MoveSoundTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(BrakeTest, OnlyAStopFromFortyPercentOfTopSpeedPlaysTheBrake) {
  sound.StartMoveSound();
  // The fixture's top speed is 10, so the ratio times 10 is the speed that produces it.
  sound.MoveSound(GetParam().ratio * 10.0f);
  sound.StopMoveSound();
  if (!GetParam().brakes) {
    // Below the threshold the stop leaves the engine clip in place and looping.
    EXPECT_EQ(Held(), engine.get());
    EXPECT_TRUE(source->loop);
    return;
  }
  EXPECT_EQ(Held(), brake.get());
  EXPECT_FALSE(source->loop);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 0.6f);
}

// The threshold itself brakes: 0.4 plays the clip and 0.39 does not.
INSTANTIATE_TEST_SUITE_P(Thresholds, BrakeTest,
                         ::testing::Values(BrakeCase{0.39f, false}, BrakeCase{0.4f, true},
                                           BrakeCase{1.2f, true}));

TEST_F(MoveSoundTest, TheBrakePitchIsSetOnceFromTheFirstFrameOfBraking) {
  sound.StartMoveSound();
  sound.MoveSound(8.0f);
  sound.StopMoveSound();
  sound.MoveSound(5.0f);
  // The first speed after the stop is 5 of 10, so the pitch is 1 + 0.5 = 1.5. The later speed 2
  // would give 1.2 and is ignored.
  EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
  sound.MoveSound(2.0f);
  sound.MoveSound(0.0f);
  EXPECT_FLOAT_EQ(source->pitch(), 1.5f);

  sound.StartMoveSound();  // back to the engine at its own volume, looping
  EXPECT_EQ(Held(), engine.get());
  EXPECT_TRUE(source->loop);
  EXPECT_FLOAT_EQ(source->volume(), 0.8f);
  sound.MoveSound(8.0f);
  sound.StopMoveSound();
  sound.MoveSound(4.0f);  // a new braking sets its pitch again
  EXPECT_FLOAT_EQ(source->pitch(), 1.4f);
}

TEST_F(MoveSoundTest, AStartWithTheEngineAlreadyOnLeavesItRunning) {
  sound.StartMoveSound();
  Frames(3);
  const float played = source->time();
  ASSERT_GT(played, 0.0f);
  sound.StartMoveSound();
  EXPECT_GE(source->time(), played);  // not restarted
}

TEST_F(MoveSoundTest, AfterAnAudioResetTheNextStartPlaysTheEngineAfresh) {
  sound.StartMoveSound();
  // The reset takes the clip off the source. The next start then finds no engine clip held and has
  // to play it anew instead of leaving it running.
  controller->ContinueSounds();
  EXPECT_EQ(Held(), nullptr);
  sound.MoveSound(5.0f);  // no clip: nothing to pitch
  sound.StartMoveSound();
  EXPECT_EQ(Held(), engine.get());
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(MoveSoundTest, SoundOffStartsNoClipButThePitchStillFollows) {
  sound.StartMoveSound();
  TarselGameSettings::SetEnableSound(ctx, false);
  sound.DisableSound();
  EXPECT_FALSE(source->isPlaying());
  sound.MoveSound(9.0f);
  // The ratio of 0.9 is well above the brake threshold, so only the sound switch keeps the brake
  // clip away. The pitch is still 0.25 + 0.9 x 0.5 = 0.7.
  sound.StopMoveSound();
  EXPECT_EQ(Held(), engine.get());  // no brake
  EXPECT_FLOAT_EQ(source->pitch(), 0.7f);
  // Empties the source first, so a clip put there by the silent start would be seen.
  controller->ContinueSounds();
  sound.StartMoveSound();
  EXPECT_EQ(Held(), nullptr);  // no engine either
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(MoveSoundTest, NewClipsFromASkinTakeOverAtTheNextChange) {
  auto other = Clip("other");
  sound.StartMoveSound();
  sound.SetSounds({"other.wav", other.get()}, sound.stopMoveSound);
  EXPECT_EQ(sound.CurrentMoveSound().Get(), other.get());
  // A start with the same engine clip would change nothing; here the held clip is no longer the
  // current one, so it is swapped.
  sound.StartMoveSound();
  EXPECT_EQ(Held(), other.get());
}

}  // namespace
}  // namespace towline
