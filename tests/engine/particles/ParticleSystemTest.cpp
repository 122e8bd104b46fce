/*
 * Plays, stops, deactivates and destroys particle systems, checking play state, particle counts
 * and the number of systems still being stepped. The tests build on MakeSystem, which quiets a new
 * system and gives it known settings, except the last, which loads one from scene JSON. Durations
 * are checked by counting frames, 30 for half a second.
 */
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneBuilder.h"
#include "engine/particles/ParticleComponents.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class ParticleSystemTest : public testing::EngineFixture {
 protected:
  // Adding the component already starts it, so it is stopped before the settings are applied. The
  // burst of 5 is what the tests' counts rest on.
  ParticleSystem& MakeSystem(GameObject& go, bool looping, float duration) {
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.Stop(false);  // it started on being added (play on awake)
    ps.playOnAwake = false;
    ps.looping = looping;
    ps.duration = duration;
    ps.burstCount = 5;
    return ps;
  }
};

TEST_F(ParticleSystemTest, PlayEmitsABurstAndNonLoopingStopsAfterItsDuration) {
  auto& ps = MakeSystem(Make("fx"), false, 0.5f);
  ps.Play();
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.isEmitting());
  EXPECT_EQ(ps.particleCount(), 5);
  ps.Play();  // already playing: no second burst
  EXPECT_EQ(ps.particleCount(), 5);
  // Half a second is 30 frames, so 29 leave it playing and the next one ends it.
  Frames(29);
  EXPECT_TRUE(ps.isPlaying());
  Frames(1);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_EQ(ctx.Get<ParticleSystems>().PlayingCount(), 0u);
}

TEST_F(ParticleSystemTest, LoopingPlaysUntilStopAndEmissionOffStartsNoBurst) {
  auto& ps = MakeSystem(Make("fx"), true, 0.1f);
  ps.SetEmissionEnabled(false);
  // Taken as a baseline because the start on being added may already have been counted.
  const int plays = ps.playCount();
  ps.Play();
  // One second, ten times the duration: a system that did not loop would have stopped long before.
  Frames(60);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_EQ(ps.particleCount(), 0);
  ps.SetEmissionEnabled(true);
  // Emission resumes within the same play; the count below rises by one only for the single Play
  // call.
  EXPECT_TRUE(ps.isEmitting());
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.playCount(), plays + 1);
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildrenUnlessAskedNotTo) {
  GameObject& parent = Make("parent");
  GameObject& child = Make("child", &parent.transform());
  auto& a = MakeSystem(parent, true, 1.0f);
  auto& b = MakeSystem(child, true, 1.0f);
  a.Play(false);
  EXPECT_FALSE(b.isPlaying());
  // The parent is already playing, yet the call must still reach the child: skipping the restart
  // must not skip the children.
  a.Play();
  EXPECT_TRUE(b.isPlaying());
  a.Stop();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());
}

TEST_F(ParticleSystemTest, InactiveObjectDoesNotPlayAndPlayOnAwakeStartsOnActivation) {
  GameObject& go = Make("fx");
  go.SetActive(false);
  auto& ps = MakeSystem(go, true, 1.0f);
  ps.Play();
  EXPECT_FALSE(ps.isPlaying());
  // Set while inactive, so nothing starts until the activation below reads it.
  ps.playOnAwake = true;
  go.SetActive(true);
  EXPECT_TRUE(ps.isPlaying());
  go.SetActive(false);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, DestroyedSystemIsDroppedFromTheStep) {
  GameObject& go = Make("fx");
  auto& ps = MakeSystem(go, true, 1.0f);
  ps.Play();
  // Destroyed while still playing, so the frames that follow must drop it from the stepped
  // systems.
  ctx.Destroy(go);
  Frames(2);
  EXPECT_EQ(ctx.Get<ParticleSystems>().PlayingCount(), 0u);
}

TEST_F(ParticleSystemTest, ReadsItsSettingsFromSceneDataAndPlaysOnAwake) {
  RegisterParticleComponents(ctx.Get<ComponentRegistry>());
  // Declared outside the block so the roots outlive the batch, which closes before the checks
  // begin.
  std::vector<GameObject*> roots;
  {
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    roots = builder
                .Build(Json::parse(R"({"objects": [{"id": 1, "components": [
                  {"$type": "ParticleSystem", "duration": 0.25, "looping": false,
                   "playOnAwake": true, "emissionEnabled": true, "burstCount": 12}]}]})"),
                       "test.json", nullptr, 1, false)
                .roots;
  }
  auto* ps = roots.at(0)->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 12);
  // 0.25 seconds is 15 frames.
  Frames(15);
  EXPECT_FALSE(ps->isPlaying());
  // Writes the objects back to JSON, showing that the setting survives a full play and is not
  // replaced by the live particle count.
  EXPECT_EQ(WriteScene(roots)["objects"][0]["components"][0]["burstCount"], 12);
}

}  // namespace
}  // namespace engine
