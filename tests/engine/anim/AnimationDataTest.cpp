// Clips and controllers read from data assets, players and animators from
// scene data.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationData.h"
#include "engine/anim/Animator.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneBuilder.h"

namespace engine {
namespace {

// Writes a clip and a controller as real files and points the asset registry at them, so each test
// loads by path as scene data does. The process id in the folder name keeps test processes running
// side by side out of each other's files.
class AnimationDataTest : public testing::EngineFixture {
 protected:
  AnimationDataTest() {
    root = std::filesystem::temp_directory_path() /
           ("towline_anim_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "anim");
    // The keys are listed latest first on purpose, and the clip has no name: the tests rely on the
    // loader sorting the keys and naming the clip after its file.
    Write("anim/door.json", R"({"$type": "AnimationClip", "length": 1, "wrapMode": "Once",
      "curves": [{"path": "", "type": "Transform", "property": "localPosition.y",
                  "interpolation": "Linear",
                  "keys": [{"time": 1, "value": 4}, {"time": 0, "value": 0}]}],
      "events": [{"time": 0.5, "functionName": "a", "parameter": "Int", "intParameter": 3}]})");
    // Red plays the door clip, so its progress can be read from the object's height. Green has no
    // clip and no way out, so once entered it stays.
    Write("anim/light.json", R"({"$type": "AnimatorController",
      "parameters": [{"name": "isGreen", "type": "Bool"}],
      "states": [{"name": "Red", "clip": "anim/door.json"}, {"name": "Green"}],
      "transitions": [{"from": "Red", "to": "Green",
                       "conditions": [{"parameter": "isGreen", "mode": "If"}]}]})");
    auto& assets = ctx.Get<AssetRegistry>();
    assets.SetRoot(root);
    RegisterAnimAssets(assets);
    RegisterAnimComponents(ctx.Get<ComponentRegistry>());
    // Scene data can name a Receiver only once the type is registered here; the operation "a" that
    // the clip's event calls is registered separately.
    ctx.Get<ComponentRegistry>().Register<animtest::Receiver>("Receiver");
    animtest::RegisterReceiver(ctx, {"a"});
  }
  ~AnimationDataTest() override { std::filesystem::remove_all(root); }
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root / path) << text;
  }
  // Returns the root objects only; children are reached through their parents' transforms. The
  // batch is declared before the builder and so closes after it, once the whole scene is built.
  std::vector<GameObject*> Build(const std::string& text) {
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    return builder.Build(Json::parse(text), "test.json", nullptr, 1, false).roots;
  }
  std::filesystem::path root;
};

TEST_F(AnimationDataTest, PlayerTakesItsClipFromDataAndPlaysIt) {
  const auto roots = Build(R"({"objects": [{"id": 1, "name": "door", "components": [
      {"$type": "Receiver"},
      {"$type": "Animation", "clip": "anim/door.json", "playAutomatically": true}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* anim = roots[0]->GetComponent<Animation>();
  ASSERT_NE(anim, nullptr);
  ASSERT_TRUE(anim->clip);
  EXPECT_EQ(anim->clip->name, "door") << "an unnamed clip takes its file's name";
  EXPECT_TRUE(anim->IsPlaying("door"));
  // 30 frames of 1/60 s are 0.5 s, half of the 1 s clip: height runs from 0 to 4, so 2. The event
  // at 0.5 s is passed on this same last frame and must be heard once.
  Frames(30);
  EXPECT_NEAR(roots[0]->transform().localPosition().y, 2.0f, 1e-4f) << "keys sorted on load";
  ASSERT_EQ(roots[0]->GetComponent<animtest::Receiver>()->heard.size(), 1u);
  // Writing the scene back gives the asset's path, not the clip's contents. The Receiver is
  // component 0, so the player is at index 1.
  const Json written = WriteScene(roots);
  EXPECT_EQ(written["objects"][0]["components"][1]["clip"], "anim/door.json");
}

// Both players sit under an inactive parent, so neither has been enabled when Play is called. The
// clips named in the data must be found then, not only at the first wake.
TEST_F(AnimationDataTest, APlayBeforeTheObjectWasEverActiveFindsTheDataClips) {
  // The default clip and a listed one, each asked for before the first wake.
  const auto roots = Build(R"({"objects": [{"id": 1, "name": "shelf", "active": false},
      {"id": 2, "parent": 1, "name": "door", "components": [
        {"$type": "Animation", "clip": "anim/door.json", "playAutomatically": false}]},
      {"id": 3, "parent": 1, "name": "lid", "components": [
        {"$type": "Animation", "clips": ["anim/door.json"], "playAutomatically": false}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  GameObject* door = &roots[0]->transform().GetChild(0)->gameObject();
  GameObject* lid = &roots[0]->transform().GetChild(1)->gameObject();
  // The door has a default clip and can play without a name; the lid has only a list, so it must
  // name one.
  EXPECT_TRUE(door->GetComponent<Animation>()->Play());
  EXPECT_TRUE(lid->GetComponent<Animation>()->Play("door"));
  roots[0]->SetActive(true);
  // Half the clip after activation gives 2 of 4, so the clip starts from its beginning at the
  // wake.
  Frames(30);
  EXPECT_NEAR(door->transform().localPosition().y, 2.0f, 1e-4f);
  EXPECT_NEAR(lid->transform().localPosition().y, 2.0f, 1e-4f);
}

TEST_F(AnimationDataTest, AnimatorTakesItsControllerFromData) {
  const auto roots = Build(R"({"objects": [{"id": 1, "name": "light", "components": [
      {"$type": "Animator", "controller": "anim/light.json", "speed": 1}]}]})");
  auto* animator = roots[0]->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->currentStateName(), "Red");
  // 15 frames are 0.25 s, so the Red state's clip has lifted the object by 0.25 * 4 = 1.
  Frames(15);
  EXPECT_NEAR(roots[0]->transform().localPosition().y, 1.0f, 1e-4f);
  animator->SetBool("isGreen", true);
  // Setting the parameter is followed by a frame because the transition is taken in the animator's
  // step.
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Green");
}

TEST_F(AnimationDataTest, AnAnimatorAskedBeforeTheObjectWasEverActiveFindsItsController) {
  // One is set a parameter, the other sent to a state, before the first wake.
  const auto roots = Build(R"({"objects": [{"id": 1, "name": "pole", "active": false},
      {"id": 2, "parent": 1, "name": "set", "components": [
        {"$type": "Animator", "controller": "anim/light.json"}]},
      {"id": 3, "parent": 1, "name": "sent", "components": [
        {"$type": "Animator", "controller": "anim/light.json"}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* set = roots[0]->transform().GetChild(0)->gameObject().GetComponent<Animator>();
  auto* sent = roots[0]->transform().GetChild(1)->gameObject().GetComponent<Animator>();
  // Asking for the state is enough to set up the controller before the wake; the current state is
  // the first one listed.
  EXPECT_EQ(set->currentStateName(), "Red");
  set->SetBool("isGreen", true);
  EXPECT_TRUE(set->GetBool("isGreen"));
  EXPECT_TRUE(sent->Play("Green"));
  EXPECT_EQ(ctx.log().Count("animator on"), 0) << "no parameter or state went missing";
  // The wake must not start the controller afresh: that would clear isGreen on the first animator
  // and put the second back to Red.
  roots[0]->SetActive(true);
  Frames(1);
  EXPECT_EQ(set->currentStateName(), "Green") << "the parameter set before the wake holds";
  EXPECT_EQ(sent->currentStateName(), "Green");
}

// "Sometimes" is no wrap mode. The error has to come out of Build itself, rather than leave a
// player without a usable clip.
TEST_F(AnimationDataTest, BadClipDataFailsTheLoad) {
  Write("anim/bad.json", R"({"$type": "AnimationClip", "wrapMode": "Sometimes"})");
  EXPECT_THROW(Build(R"({"objects": [{"id": 1, "components": [
      {"$type": "Animation", "clip": "anim/bad.json"}]}]})"),
               DataError);
}

}  // namespace
}  // namespace engine
