// The stack, its counter and the trigger volumes are registered by name and
// read every field from data; a car names its contact trigger.
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/services/Localization.h"
#include "game/GameSetup.h"
#include "game/levels/BaseTrigger.h"
#include "game/truck/CarsStack.h"
#include "game/truck/TriggerModule.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// Registers the game's types before each test, since prefab data names components by string and
// can only build those the registry knows.
class StackDataTest : public engine::testing::EngineFixture {
 protected:
  StackDataTest() { RegisterGameTypes(ctx); }
};

// Builds a small truck from JSON and checks that plain values, references between objects and text
// from the language data all arrive in the components.
TEST_F(StackDataTest, TheStackCounterAndVolumesComeFromData) {
  auto& registry = ctx.Get<engine::ComponentRegistry>();
  for (const char* name :
       {"CarsStack", "StackCounter", "TriggerModule", "CarCollectTriggerModule"}) {
    EXPECT_NE(registry.Find(name), nullptr) << name;
  }
  std::string error;
  // Loaded before the prefab is built, so that the counter can find its "Full" text when it is
  // created.
  ctx.Get<engine::Localization>().LoadLanguage("en", R"({"Gameplay": {"Full": "Full!"}})", error);
  // Objects are referred to by "id" and components by "$id". Some references point forward: the
  // stack names counter 3 and holder 2, and the car names trigger 9, before any of these appear in
  // the document.
  const engine::Json doc = engine::Json::parse(R"({"objects": [
    {"id": 1, "name": "Stack", "components": [{"$type": "CarsStack", "GenerateSkinOnStart": false,
      "_counterGroup": {"_counters": [3]}, "_maxCount": 12, "_rotateMultiplicator": 90,
      "PointOnCarrier": 2, "CraneEndPoint": 2, "_useCrane": true, "Unlimited": true}]},
    {"id": 2, "parent": 1, "name": "Holder"},
    {"id": 4, "parent": 1, "name": "Counter", "components": [{"$type": "StackCounter", "$id": 3,
      "_type": 3, "heightMult": 2, "heightAdd": 0.5, "textObjects": [5]}]},
    {"id": 5, "parent": 4, "name": "Text"},
    {"id": 6, "parent": 1, "name": "Side", "components": [{"$type": "BoxCollider", "isTrigger": true},
      {"$type": "TriggerModule"}]},
    {"id": 7, "parent": 1, "name": "Left", "components": [{"$type": "BoxCollider", "isTrigger": true},
      {"$type": "CarCollectTriggerModule"}]},
    {"id": 8, "parent": 1, "name": "Car", "components": [{"$type": "CollectableCar",
      "GenerateSkinOnStart": false, "Trigger": 9}]},
    {"id": 10, "parent": 8, "name": "Contact", "components": [{"$type": "BaseTrigger", "$id": 9}]}
  ]})");
  engine::Prefab prefab(ctx.Get<engine::AssetRegistry>(), "test/stack.json", doc);
  engine::GameObject* root = engine::Instantiate(prefab);
  ASSERT_NE(root, nullptr);
  root->SetActive(true);  // a prefab made in code keeps its prototype's inactive flag
  auto* stack = root->GetComponent<CarsStack>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->_maxCount, 12);
  EXPECT_FLOAT_EQ(stack->_rotateMultiplicator, 90.0f);
  EXPECT_TRUE(stack->Unlimited);
  // PointOnCarrier and CraneEndPoint both name object 2, so the holder point is the same transform
  // through either field.
  EXPECT_EQ(stack->HolderPoint(), stack->CraneEndPoint.Get());
  // Stops the test here if the list has another size, because the next line indexes into it.
  ASSERT_EQ(stack->_counterGroup._counters.size(), 1u);
  StackCounter* counter = stack->_counterGroup._counters[0].Get();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->fullString, "Full!");
  EXPECT_FLOAT_EQ(counter->heightMult, 2.0f);
  ASSERT_EQ(counter->textObjects.size(), 1u);
  EXPECT_EQ(counter->textObjects[0]->name(), "Text");
  EXPECT_NE(root->GetComponentInChildren<TriggerModule>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<CarCollectTriggerModule>(), nullptr);
  engine::Transform* car = root->transform().Find("Car");
  ASSERT_NE(car, nullptr);
  const auto* parked = car->gameObject().GetComponent<CollectableCar>();
  ASSERT_NE(parked, nullptr);
  // The reference must lead to the very trigger on the car's Contact child, not merely to some
  // trigger.
  EXPECT_EQ(parked->Trigger.Get(), car->Find("Contact")->gameObject().GetComponent<BaseTrigger>());
  // The counter's "_type" of 3 is a set of flags holding both Core and Tutorial, so switching to
  // the tutorial must select this one counter.
  stack->SetMechanicType(MechanicType::Tutorial, false);
  EXPECT_EQ(stack->CurrentCounter(), counter) << "Core | Tutorial serves the tutorial";
  (void)error;
}

}  // namespace
}  // namespace towline
