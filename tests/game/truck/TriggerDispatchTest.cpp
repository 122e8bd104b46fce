// The truck's trigger volumes on physics steps: each tag's callback on enter
// and exit, tags without their component, the inactive module, and the
// parked cars the collect volumes list.
#include <functional>

#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/GiftBox.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "game/levels/Yardstick.h"
#include "game/truck/TriggerModule.h"
#include "tests/game/truck/CarFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;
using engine::Vector3;

// Moves tagged trigger boxes in and out of a truck that stands still, runs one physics step per
// move and compares the strings logged by the callbacks with the expected ones. RoadObject builds
// a box away from the truck; Enter and Exit clear the log, move the box, step and return what
// Listen's callbacks wrote. The last test takes a separate collect volume through similar moves
// with parked cars. Modules keep state between moves, so the order of entries matters within a
// test.
const Vector3 kAway(0.0f, 0.0f, -50.0f);
const Vector3 kInside(0.6f, 0.0f, 0.0f);  // bounds from x 0.1: the point nearest the module

class TriggerDispatchTest : public testing::CarTestBase {
 protected:
  // A kinematic body without gravity stays put during the steps, so contacts begin and end only
  // because a test moves the other object.
  TriggerDispatchTest() {
    engine::GameObject& truck = Make("truck");
    auto& body = truck.AddComponent<engine::RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    truck.AddComponent<engine::BoxCollider>().isTrigger = true;
    module = &truck.AddComponent<TriggerModule>();
    Listen();
  }

  void Listen() {
    TriggerModule& m = *module;
    m.OnEnterObstacle.Add([this](Obstacle& o) { log.push_back("obstacle " + o.name()); });
    // std::to_string prints six decimals and the log keeps three characters, so 1.5 becomes
    // 1.500000 and then 1.5. A value of 10 or more would lose its decimals.
    m.OnCrashObstacle.Add(
        [this](Vector3 p) { log.push_back("crash point " + std::to_string(p.x).substr(0, 3)); });
    m.OnEnterSpeedUp.Add(
        [this](float f) { log.push_back("speed " + std::to_string(f).substr(0, 3)); });
    m.OnEnterTutorialCar.Add([this](TutorialCar&) { log.push_back("tutorial car"); });
    m.OnEnterSwitchPath.Add([this](SwitchPathTrigger&) { log.push_back("switch path"); });
    m.OnEnterStopTrigger.Add(
        [this](float s) { log.push_back("stop " + std::to_string(s).substr(0, 3)); });
    m.OnEnterPauseAutoMove.Add([this](PauseAutoMoveTrigger&) { log.push_back("pause"); });
    m.OnEnterHummock.Add([this](Hummock&) { log.push_back("hummock"); });
    m.OnEnterPickupNPCTrigger.Add([this](NPCPickupTrigger&) { log.push_back("pickup"); });
    m.OnExitPickupNPCTrigger.Add([this](NPCPickupTrigger&) { log.push_back("exit pickup"); });
    m.OnEnterDropNPCTrigger.Add([this](NPCDropTrigger&) { log.push_back("drop"); });
    m.OnExitDropNPCTrigger.Add([this](NPCDropTrigger&) { log.push_back("exit drop"); });
    m.OnEnterGiftBox.Add([this](GiftBox&) { log.push_back("gift box"); });
    m.OnExitGiftBox.Add([this] { log.push_back("exit gift box"); });
    m.OnEnterYardstick.Add([this](Yardstick&) { log.push_back("yardstick"); });
    m.OnEnterBarrierTrigger.Add([this](BarrierPassTrigger&) { log.push_back("barrier"); });
    m.OnExitBarrierTrigger.Add([this](BarrierPassTrigger&) { log.push_back("exit barrier"); });
    m.OnEnterPileOfCashTrigger.Add([this](PileOfCashTrigger&) { log.push_back("pile"); });
  }

  // A road object tagged `tag` away from the truck; `build` adds its parts.
  engine::GameObject& RoadObject(const std::string& tag,
                                 const std::function<void(engine::GameObject&)>& build = {}) {
    engine::GameObject* made = nullptr;
    Built([&] {
      // The tag doubles as the object's name, which is why the Obstacle row expects the entry
      // "obstacle Obstacle".
      made = &Make(tag.empty() ? "plain" : tag);
      made->SetTag(tag.empty() ? "Untagged" : tag);
      made->transform().SetPosition(kAway);
      made->AddComponent<engine::BoxCollider>().isTrigger = true;
      if (build) build(*made);
    });
    // One step with the box still away, so that the later move inside begins a new contact.
    RunSteps(1);
    return *made;
  }
  Strings Enter(engine::GameObject& object) {
    log.clear();
    object.transform().SetPosition(kInside);
    RunSteps(1);
    return log;
  }
  Strings Exit(engine::GameObject& object) {
    log.clear();
    object.transform().SetPosition(kAway);
    RunSteps(1);
    return log;
  }

  TriggerModule* module = nullptr;
};

// A builder for rows whose object needs only a default T. A row with an empty builder has the tag
// without its component.
template <class T>
std::function<void(engine::GameObject&)> With() {
  return [](engine::GameObject& o) { o.AddComponent<T>(); };
}

// warnings covers entry and exit together: a bare NPCPickup counts 2, a bare GiftBox 1.
struct DispatchRow {
  std::string tag;
  std::function<void(engine::GameObject&)> build;
  Strings enter;
  Strings exit;
  int warnings;
};

TEST_F(TriggerDispatchTest, EachTagRaisesItsCallbackOnEnterAndExit) {
  const auto fork = [this](bool stops) {
    // stops is captured by value because the builder runs in the row loop, after fork has
    // returned.
    return [this, stops](engine::GameObject& o) {
      engine::GameObject& sw = Make("switch", &o.transform());
      auto& path = sw.AddComponent<SwitchPathTrigger>();
      path.isTruePath = true;
      auto& stop = o.AddComponent<StopBeforeSwitch>();
      stop.switchPathTrigger = path;
      stop.pauseAutoMoveTrigger =
          Make("pause", &o.transform()).AddComponent<PauseAutoMoveTrigger>();
      // Both settings are the same, so the outcome turns on stops alone: true gives "stop 2.5",
      // false gives neither callback nor warning.
      stop.firstSwitcherSettings = {false, stops, 2.5f};  // the switch reads off: the false way
      stop.defaultSwitcherSettings = {false, stops, 2.5f};
    };
  };
  // All rows share one module, so their order counts: the bare Yardstick must not use up the
  // single report, the next one gets it and the third finds it spent. A bare Obstacle still gives
  // its crash point and a bare GiftBox its exit, each with one warning. Near the end, an Obstacle
  // component under a tag in the wrong case, or under none, raises nothing and gives no warning.
  const std::vector<DispatchRow> rows = {
      {"Obstacle", With<Obstacle>(), {"obstacle Obstacle", "crash point 0.1"}, {}, 0},
      {"Obstacle", {}, {"crash point 0.1"}, {}, 1},
      {"SpeedUp",
       [](engine::GameObject& o) { o.AddComponent<SpeedUpTrigger>()._speedMultiplicator = 1.5f; },
       {"speed 1.5"},
       {},
       0},
      {"SpeedUp", {}, {}, {}, 1},
      {"TutorialCar", With<TutorialCar>(), {"tutorial car"}, {}, 0},
      {"SwitchPath", With<SwitchPathTrigger>(), {"switch path"}, {}, 0},
      {"StopBeforeSwitch", fork(true), {"stop 2.5"}, {}, 0},
      {"StopBeforeSwitch", fork(false), {}, {}, 0},
      {"PauseAutoMove", With<PauseAutoMoveTrigger>(), {"pause"}, {}, 0},
      {"Hummock", With<Hummock>(), {"hummock"}, {}, 0},
      {"NPCPickup", With<NPCPickupTrigger>(), {"pickup"}, {"exit pickup"}, 0},
      {"NPCPickup", {}, {}, {}, 2},
      {"NPCDrop", With<NPCDropTrigger>(), {"drop"}, {"exit drop"}, 0},
      {"Yardstick", {}, {}, {}, 1},
      {"Yardstick", With<Yardstick>(), {"yardstick"}, {}, 0},
      {"Yardstick", With<Yardstick>(), {}, {}, 0},  // once per level
      {"GiftBox", With<GiftBox>(), {"gift box"}, {"exit gift box"}, 0},
      {"GiftBox", {}, {}, {"exit gift box"}, 1},
      {"BarrierPass", {}, {}, {}, 2},
      {"BarrierPass", With<BarrierPassTrigger>(), {"barrier"}, {"exit barrier"}, 0},
      {"PileOfCash", {}, {}, {}, 1},
      {"PileOfCash", With<PileOfCashTrigger>(), {"pile"}, {}, 0},
      {"obstacle", With<Obstacle>(), {}, {}, 0},
      {"", With<Obstacle>(), {}, {}, 0},
      {"StaticCar", {}, {}, {}, 0},
  };
  for (const DispatchRow& row : rows) {
    engine::GameObject& object = RoadObject(row.tag, row.build);
    // Read after the object is built, so warnings from building it do not count against the row.
    const int before = Warnings();
    EXPECT_EQ(Enter(object), row.enter) << "enter " << row.tag;
    EXPECT_EQ(Exit(object), row.exit) << "exit " << row.tag;
    EXPECT_EQ(Warnings() - before, row.warnings) << row.tag;
    ctx.Destroy(object);
  }
}

TEST_F(TriggerDispatchTest, AnInactiveModuleIsSilentAndGivesNoLateEnter) {
  engine::GameObject& stop = RoadObject("NPCPickup", With<NPCPickupTrigger>());
  module->SetActive(false);
  EXPECT_TRUE(Enter(stop).empty());
  module->SetActive(true);
  RunSteps(2);
  EXPECT_TRUE(log.empty()) << "no enter for a contact that began while inactive";
  // The exit is reported although its enter was not, so listeners cannot rely on the two being
  // paired.
  EXPECT_EQ(Exit(stop), (Strings{"exit pickup"}));

  EXPECT_EQ(Enter(stop), (Strings{"pickup"}));
  module->SetActive(false);
  EXPECT_TRUE(Exit(stop).empty()) << "left during a fly-back: no exit";
  // The reset starts from an inactive module, so IsActive below shows that ResetModule switched it
  // back on.
  module->SetActive(false);
  module->ResetModule();
  EXPECT_TRUE(module->IsActive());
  EXPECT_FALSE(module->IsEnterYardstick());
  EXPECT_EQ(Enter(stop), (Strings{"pickup"}));
}

TEST_F(TriggerDispatchTest, TheCrusherIsReportedOnceUntilTheModuleIsReset) {
  engine::GameObject& crusher = RoadObject("Yardstick", With<Yardstick>());
  EXPECT_EQ(Enter(crusher), (Strings{"yardstick"}));
  EXPECT_TRUE(module->IsEnterYardstick());
  Exit(crusher);
  EXPECT_TRUE(Enter(crusher).empty());
  // The object leaves before the reset, so that the last Enter begins a new contact.
  Exit(crusher);
  module->ResetModule();
  EXPECT_EQ(Enter(crusher), (Strings{"yardstick"}));
}

TEST_F(TriggerDispatchTest, CollectVolumesListEveryParkedCarMet) {
  auto& collect = Make("left").AddComponent<CarCollectTriggerModule>();
  collect.gameObject().AddComponent<engine::BoxCollider>().isTrigger = true;
  auto& collectBody = collect.gameObject().AddComponent<engine::RigidBody>();
  collectBody.isKinematic = true;
  collectBody.useGravity = false;
  collect.Init();
  Strings seen;
  collect.OnEnterCar.Add([&](CollectableCar& c) { seen.push_back("enter " + c.name()); });
  collect.OnExitCar.Add([&](CollectableCar& c) { seen.push_back("exit " + c.name()); });
  // The tagged collider sits on a child of the car, so the volume has to find the car from the
  // child.
  const auto parked = [this](const std::string& name) {
    CollectableCar* car = nullptr;
    engine::GameObject* self = nullptr;
    Built([&] {
      car = &AddCar({}, name);
      self = &Make("self trigger", &car->transform());
      self->SetTag("StaticCar");
      self->AddComponent<engine::BoxCollider>().isTrigger = true;
    });
    car->SetActiveSpline(false);  // placed by hand here
    car->transform().SetPosition(kAway);
    return std::make_pair(car, self);
  };
  auto [car, self] = parked("blue");
  RunSteps(1);
  // Two passes of one car give a count of 2, since entries are counted and not distinct cars.
  for (int pass = 0; pass < 2; ++pass) {
    car->transform().SetPosition(kInside);
    RunSteps(1);
    car->transform().SetPosition(kAway);
    RunSteps(1);
  }
  EXPECT_EQ(seen, (Strings{"enter blue", "exit blue", "enter blue", "exit blue"}));
  EXPECT_EQ(collect.EnteredCount(), 2u) << "once per entry";
  EXPECT_TRUE(collect.WasEnterCar(*car)) << "still, after leaving";

  const int warnings = Warnings();
  engine::GameObject& bare = RoadObject("StaticCar");
  bare.transform().SetPosition(kInside);
  RunSteps(1);
  // The truck's own module stays quiet on a bare StaticCar, as the dispatch table shows, so the
  // one warning is the collect volume's.
  EXPECT_EQ(Warnings() - warnings, 1) << "a StaticCar collider without a car";
  EXPECT_EQ(collect.EnteredCount(), 2u);

  // Kept only to compare addresses, and not dereferenced once the car is destroyed.
  const CollectableCar* freed = car;
  ctx.Destroy(car->gameObject());
  Frames(1);
  auto [next, nextSelf] = parked("green");
  // Both entries were the freed car's, so the count falls from 2 to 0 without a call to Init.
  EXPECT_EQ(collect.EnteredCount(), 0u);
  // A new car may be allocated at the freed one's address, where matching on bare addresses would
  // report it as met. The message tells when a failing run hit that case.
  EXPECT_FALSE(collect.WasEnterCar(*next)) << (next == freed ? "at the freed car's address" : "");
  collect.Init();
  next->transform().SetPosition(kInside);
  RunSteps(1);
  EXPECT_TRUE(collect.WasEnterCar(*next));
  // The car is still inside the volume here, so Init has to empty the list even during a contact.
  collect.Init();
  EXPECT_EQ(collect.EnteredCount(), 0u);
  EXPECT_FALSE(collect.WasEnterCar(*next));
  (void)self;
  (void)nextSelf;
}

}  // namespace
}  // namespace towline
