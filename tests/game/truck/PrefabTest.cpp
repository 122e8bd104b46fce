// Every prefab of the road's cars and widgets loads, copies, and holds the
// parts its components name.
#include <filesystem>

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Prefab.h"
#include "game/GameSetup.h"
#include "game/levels/BarrierPassTrigger.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "game/truck/CarsStack.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/TriggerModule.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// Registering the game types in the constructor puts them in place before a test body runs, so the
// component names written in the prefab files can be resolved when Spawn loads one.
class PrefabTest : public engine::testing::EngineFixture {
 protected:
  PrefabTest() { RegisterGameTypes(ctx); }
  // The path is relative to the asset root. A prefab that fails to load gives null here instead of
  // a crash in Instantiate, so callers check the result before they reach into the object.
  engine::GameObject* Spawn(const std::string& path) {
    engine::Prefab* prefab = ctx.Get<engine::AssetRegistry>().Load<engine::Prefab>(path);
    return prefab != nullptr ? engine::Instantiate(*prefab) : nullptr;
  }
};

// Prefab files name their components by these strings, so a renamed or dropped registration shows
// up here by name, before it turns into a harder to read load failure in the tests below.
TEST_F(PrefabTest, TheCarsAndWidgetsAreRegisteredByName) {
  auto& registry = ctx.Get<engine::ComponentRegistry>();
  for (const char* name : {"LookAtCamera",
                           "LookAtCameraWithConstrains",
                           "PlayerMoneyCounter",
                           "DamageCoast",
                           "AdditionalHeightObject",
                           "CarIcon",
                           "BaseWheel",
                           "PlayerProgress",
                           "PassBarrierProgress",
                           "LocalPress",
                           "LocalPressPart",
                           "DeformablePart",
                           "ImpactDeformable",
                           "CarSkin",
                           "CarVisualModule",
                           "CollectableCar",
                           "CollectebleTruck",
                           "PlayerBody",
                           "TruckBody",
                           "MoneyInBody",
                           "CarButton",
                           "RvCharAnimator"}) {
    // An EXPECT rather than an ASSERT lets the loop go on, so one run lists each missing name.
    EXPECT_NE(registry.Find(name), nullptr) << name;
  }
}

// Walks the prefab folder itself instead of a fixed list, so a newly added file is covered without
// touching this test.
TEST_F(PrefabTest, EveryPrefabLoadsAndCopiesWithoutErrors) {
  auto& assets = ctx.Get<engine::AssetRegistry>();
  int count = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(assets.root() / "prefabs")) {
    if (entry.path().extension() != ".json") continue;
    // Turned into the form the other tests pass to Spawn by hand: relative to the asset root, with
    // forward slashes on every platform.
    const std::string path =
        std::filesystem::relative(entry.path(), assets.root()).generic_string();
    EXPECT_NE(Spawn(path), nullptr) << path;
    ++count;
  }
  // Without a lower bound the test would pass on an empty folder, since the loop would then check
  // nothing.
  EXPECT_GE(count, 10);
  // The copies live through two frames before the log is read, so errors logged while they run
  // count as well as those logged while loading.
  Frames(2);
  for (const auto& e : ctx.log().Captured()) {
    EXPECT_NE(e.level, engine::LogLevel::Error) << e.message;
  }
}

// Price picks the look with the highest number not above it: 50 gives 0, 150 gives 100, 600 gives
// 500 and 1000 gives 1000, so a price equal to the number already counts. The flag in `vip` wins
// over the price, as the two rows at 600 show, and the forbidden prefab has its own look at 150,
// where the parked one shows Look 100.
TEST_F(PrefabTest, AParkedCarTakesALookByItsPriceWithEveryPartSet) {
  constexpr const char* kParked = "prefabs/cars/parked_car.json";
  constexpr const char* kForbidden = "prefabs/cars/forbidden_car.json";
  struct Row {
    const char* prefab;
    int price;
    bool vip;
    std::string look;
  };
  for (const auto& [path, price, vip, look] :
       std::vector<Row>{{kParked, 50, false, "Look 0"},
                        {kParked, 150, false, "Look 100"},
                        {kParked, 600, false, "Look 500"},
                        {kParked, 1000, false, "Look 1000"},
                        {kParked, 600, true, "Look Vip"},
                        {kForbidden, 150, false, "Look Forbidden"}}) {
    SCOPED_TRACE(look);
    engine::Prefab* prefab = ctx.Get<engine::AssetRegistry>().Load<engine::Prefab>(path);
    ASSERT_NE(prefab, nullptr);
    CollectableCar* proto = prefab->Get<CollectableCar>();
    // The values go on the prefab's own component, before the copy is made, because the copy has
    // chosen its look by the time Instantiate returns. Both fields are written for each row, so no
    // row depends on what an earlier one left in the prefab.
    proto->_price = price;
    proto->_isRv = vip;
    engine::GameObject* copy = engine::Instantiate(*prefab);
    ASSERT_NE(copy, nullptr);
    auto* car = copy->GetComponent<CollectableCar>();
    CarSkin* skin = car->_visualModule->CurrentSkin();
    ASSERT_NE(skin, nullptr) << price;
    // A search from the end limited to position 0 can only match at the start, so this is a prefix
    // test. It leaves room for whatever follows the look in the object's name.
    EXPECT_EQ(skin->gameObject().name().rfind(look, 0), 0u) << skin->gameObject().name();
    EXPECT_EQ(car->Length(), skin->Length());
    EXPECT_TRUE(car->_selfTrigger->CompareTag("StaticCar"));
    for (const char* clip : {"Crash_1", "Crash_2", "Crash_3"}) {
      EXPECT_GT(car->_selfAnimation->GetClipLength(clip), 0.0f) << clip;
    }
    EXPECT_NE(car->_selfAnimation->clip, nullptr);
    // One check over the whole set of references: a single one left unset in the prefab fails it.
    EXPECT_TRUE(car->_localPress && car->_carIcon && car->_damageCoast && car->carButton &&
                car->CarPivot && car->CarBase && car->visualTransform && car->redLight &&
                car->Trigger);
    // The car carries two triggers, and they must sit on different objects; the tag checked above
    // belongs to `_selfTrigger` only.
    EXPECT_NE(&car->Trigger->gameObject(), &car->_selfTrigger->gameObject());
    ASSERT_TRUE(skin->_carVisualsOutline);
    EXPECT_EQ(&skin->_carVisualsOutline->gameObject(), &skin->gameObject());
    // The red light follows the `vip` flag, not the price: at 600 it is off in one row and on in
    // the other.
    EXPECT_EQ(car->redLight->activeSelf(), vip);
    EXPECT_EQ(skin->_deformableParts.size(), 3u);
    EXPECT_EQ(skin->_wheels.size(), 4u);
    EXPECT_TRUE(skin->emptyBow);
    // A forbidden car reads as one: its own look, without the parts only
    // other cars show.
    const bool forbidden = path == std::string(kForbidden);
    EXPECT_EQ(car->IsForbid(), forbidden);
    // An empty list would let the loop below pass without checking a single part.
    ASSERT_FALSE(skin->notForbidObjects.empty());
    for (const auto& part : skin->notForbidObjects) EXPECT_EQ(part->activeSelf(), !forbidden);
    // Removed at once, so the copy of one row is gone before the next row makes its own.
    ctx.DestroyImmediate(*copy);
  }
}

TEST_F(PrefabTest, TheRingsAndTheCounterFaceTheCameraWithTextsTurnedOnAChild) {
  engine::GameObject* ring = Spawn("prefabs/tow_ring.json");
  ASSERT_NE(ring, nullptr);
  auto* progress = ring->GetComponent<PlayerProgress>();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->progressbarModule.image && progress->visual && progress->_falseObject);
  // The half turn is on the parent of the visual, not on the visual itself; in the counter below,
  // the text's own transform is turned.
  EXPECT_NEAR(progress->visual->transform().parent()->localEulerAngles().y, 180.0f, 1e-3f);
  engine::GameObject* pass = Spawn("prefabs/pass_ring.json");
  ASSERT_NE(pass, nullptr);
  EXPECT_GT(pass->GetComponent<PassBarrierProgress>()->FillSpeed, 0.0f);
  engine::GameObject* counter = Spawn("prefabs/money_counter.json");
  ASSERT_NE(counter, nullptr);
  auto* money = counter->GetComponent<PlayerMoneyCounter>();
  // Stops the test here if either is missing, because the next line reads through both.
  ASSERT_TRUE(money && money->_tmpMoneyCount);
  EXPECT_NEAR(money->_tmpMoneyCount->transform().localEulerAngles().y, 180.0f, 1e-3f);
}

// The truck's stack rides on the truck's follower; each mode shows its own
// counter, whose clip turns its text on; the volumes are triggers under the
// truck's one body.
TEST_F(PrefabTest, TheTrucksStackCountersAndVolumes) {
  engine::GameObject* truck = Spawn("prefabs/truck.json");
  ASSERT_NE(truck, nullptr);
  auto* stack = truck->GetComponent<CarsStack>();
  ASSERT_NE(stack, nullptr);
  // The stack must point at the follower on this same truck object; a reference to another
  // follower would move the cars along with something else.
  EXPECT_EQ(stack->Controller.Get(), truck->GetComponent<engine::SplineFollower>());
  EXPECT_FALSE(stack->GenerateSkinOnStart);
  ASSERT_NE(stack->PointOnCarrier.Get(), nullptr);
  EXPECT_EQ(stack->PointOnCarrier->parent(), &truck->transform());
  // Exactly two, because the mode table and the loop below address the counters as 0 and 1.
  ASSERT_EQ(stack->_counterGroup._counters.size(), 2u);
  struct Mode {
    MechanicType type;
    // Index of the counter that must be active in this mode. Core and Tutorial share counter 0,
    // Bonus uses counter 1.
    std::size_t shown;
    const char* text;
  };
  for (const Mode& mode :
       {Mode{MechanicType::Core, 0, "0/10"}, Mode{MechanicType::Bonus, 1, "0/10"},
        Mode{MechanicType::Tutorial, 0, "0/10"}}) {
    stack->SetMechanicType(mode.type, true);
    // The clip needs frames to run before the text it turns on can be checked.
    Frames(2);
    for (std::size_t i = 0; i < 2; ++i) {
      StackCounter& counter = *stack->_counterGroup._counters[i];
      const bool shown = i == mode.shown;
      EXPECT_EQ(counter.gameObject().activeSelf(), shown) << i;
      ASSERT_EQ(counter.textObjects.size(), 1u);
      // A hidden counter is checked only for being inactive and for having one text object; its
      // text is read only while it shows.
      if (!shown) continue;
      EXPECT_TRUE(counter.textObjects[0]->activeSelf()) << i;
      EXPECT_EQ(counter._tmpMoneyCount->text, mode.text);
    }
  }
  int sides = 0;
  int collects = 0;
  for (auto* module : truck->GetComponentsInChildren<TriggerModule>()) {
    ++sides;
    EXPECT_TRUE(module->GetComponent<engine::BoxCollider>()->isTrigger);
  }
  for (auto* module : truck->GetComponentsInChildren<CarCollectTriggerModule>()) {
    ++collects;
    EXPECT_TRUE(module->GetComponent<engine::BoxCollider>()->isTrigger);
  }
  EXPECT_EQ(sides, 2);
  EXPECT_EQ(collects, 2);
  // Truck stops frown at the truck's body.
  const engine::Transform* body = truck->transform().Find("Player Body");
  ASSERT_NE(body, nullptr);
  // Compared with the constant that the truck stops use, so a tag changed on one side alone fails
  // here.
  EXPECT_EQ(body->gameObject().tag(), TruckStop::kPlayerTag);
  EXPECT_TRUE(body->GetComponent<engine::BoxCollider>()->isTrigger);
  // Searches the truck and its children, so a volume that brought a body of its own would raise
  // the count above one.
  const auto bodies = truck->GetComponentsInChildren<engine::RigidBody>();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(bodies[0]->isKinematic);
  EXPECT_EQ(&bodies[0]->gameObject(), truck);
}

}  // namespace
}  // namespace towline
