// The interaction components read from and written to scene data.
#include "engine/camera/CameraComponents.h"
#include "engine/camera/CameraRig.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneBuilder.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class DataTest : public testing::EngineFixture {
 protected:
  // The scene below mixes components of all three groups, and each "$type" is looked up by name,
  // so the types are registered before any test can build.
  DataTest() {
    auto& registry = ctx.Get<ComponentRegistry>();
    RegisterPhysicsComponents(registry);
    RegisterCameraComponents(registry);
    RegisterUiComponents(registry);
  }
  // Builds the objects described by the text and returns the top-level ones in the order they are
  // listed. The batch is declared before the builder, so it is still open when the builder goes
  // away and ends last.
  std::vector<GameObject*> Build(const std::string& text) {
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    return builder.Build(Json::parse(text), "test.json", nullptr, 1, false).roots;
  }
};

TEST_F(DataTest, ComponentsReadTheirFieldsByName) {
  // The camera's "follow": 1 is the id of the truck it sits on, so the reference points back at an
  // object that is still being built.
  const auto roots = Build(R"({"objects": [
    {"id": 1, "name": "truck", "components": [
      {"$type": "RigidBody", "isKinematic": true, "constraints": 112},
      {"$type": "BoxCollider", "isTrigger": true, "center": [0, 1, 2], "size": [2, 2, 4]},
      {"$type": "ConfigurableJoint", "anchor": [0, 0.5, 0],
       "lowAngularXLimit": {"limit": -15, "bounciness": 0.2, "contactDistance": 1}},
      {"$type": "VirtualCamera", "priority": 20, "follow": 1, "followOffset": [0, 8, -12],
       "zDamping": 0.5, "bindingMode": "WorldSpace"}]},
    {"id": 2, "name": "bar", "components": [
      {"$type": "RectTransform", "anchorMin": [0, 1], "sizeDelta": [300, 40]},
      {"$type": "Image", "type": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25,
       "color": "#FF000080", "sprite": "ui/bar"},
      {"$type": "Text", "text": "Go", "alignment": "MiddleCenter", "fontStyle": "Bold"},
      {"$type": "Button", "interactable": false}]}]})");
  // The tests below index both roots, so a wrong count has to stop here.
  ASSERT_EQ(roots.size(), 2u);
  GameObject& truck = *roots[0];
  auto* body = truck.GetComponent<RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic);
  // The data holds the plain number 112, which must equal the combined rotation flags.
  EXPECT_EQ(body->constraints, kFreezeRotation);
  auto* box = truck.GetComponent<BoxCollider>();
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size, Vector3(2, 2, 4));
  EXPECT_EQ(truck.GetComponent<ConfigurableJoint>()->lowAngularXLimit,
            (SoftJointLimit{-15.0f, 0.2f, 1.0f}));
  auto* vcam = truck.GetComponent<VirtualCamera>();
  // The id has become a reference to that object's transform, not to the object.
  EXPECT_EQ(vcam->follow.Get(), &truck.transform());
  EXPECT_EQ(vcam->bindingMode, BindingMode::WorldSpace);
  EXPECT_FLOAT_EQ(vcam->zDamping, 0.5f);
  GameObject& bar = *roots[1];
  auto* image = bar.GetComponent<Image>();
  EXPECT_EQ(image->fillMethod, Image::FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
  EXPECT_EQ(image->sprite, "ui/bar");
  EXPECT_EQ(bar.GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
  EXPECT_FALSE(bar.GetComponent<Button>()->interactable);
  EXPECT_EQ(bar.GetComponent<RectTransform>()->sizeDelta, Vector2(300, 40));

  // Components are written in the order they were read, so index 1 of the bar is its Image and
  // index 3 of the truck its VirtualCamera. Enums must go out as the names they came in by, not as
  // numbers.
  const Json written = WriteScene(roots);
  EXPECT_EQ(written["objects"][1]["components"][1]["fillMethod"], "Horizontal");
  EXPECT_EQ(written["objects"][0]["components"][3]["bindingMode"], "WorldSpace");
}

}  // namespace
}  // namespace engine
