// Moving traffic and its lights on the headless clock (1/60 s a frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/PathTween.h"
#include "game/GameSetup.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/RedLight.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

// Builds cars, red-light zones, spawners and lights, steps them frame by frame and checks them
// through their own state and the recorded run events. A car gets its path from Init, drives after
// StartMove and stands while its trigger module lists a zone; most tests report zone contacts by
// hand through Enter and Exit. A spawner lies inactive until Run, then alternates spawn and quiet
// phases, puts cars whose trip has ended in a pool and sends them out again. Tests that loop over
// rows destroy the whole world at the start of each row, because the fixture is shared by the
// rows.
constexpr int kFps = 60;

// Rounds to the nearest frame, so 0.6 s gives 36 and not 35 when the product falls just below.
// Tests add or take off a few frames around a deadline instead of relying on the exact one.
int FramesFor(float seconds) { return static_cast<int>(seconds * kFps + 0.5f); }

// The two components of one zone object: the collider is what a car's sensor is told about, the
// light is what the zone's list and release are checked on.
struct Zone {
  RedLight* light = nullptr;
  engine::BoxCollider* collider = nullptr;
};

// The builders set each speed and interval to a fixed value, so the frame on which something
// happens can be worked out from the arguments.
class TrafficTest : public testing::FoundationFixture {
 protected:
  // The spawner copies its templates through the registry.
  TrafficTest() { RegisterGameTypes(ctx); }

  // A straight path along +Z from the origin.
  engine::TweenPath& MakePath(float length) {
    auto& path = Make("Path").AddComponent<engine::TweenPath>();
    // A length of 0 puts both points on the same spot, which one test uses for a path without a
    // trip.
    path.waypoints = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, length}};
    return path;
  }

  // A car with body, sensor and front sensor; rates of 0 ramp at once.
  DynamicObstacle& MakeCar(const std::string& name = "Car", float speed = 4.0f, float rate = 0.0f) {
    engine::GameObject& root = Make(name);
    root.SetTag("Obstacle");
    auto& body = root.AddComponent<engine::RigidBody>();
    // Kinematic and without gravity, so physics does not pull the car off its path.
    body.isKinematic = true;
    body.useGravity = false;
    root.AddComponent<engine::BoxCollider>().isTrigger = true;
    auto& car = root.AddComponent<DynamicObstacle>();
    car._selfRigidbody = &body;
    // Equal bounds leave a single speed to choose.
    car._speed.minValue = car._speed.maxValue = speed;
    car._acceleration = car._deceleration = rate;
    engine::GameObject& sensor = Make("Sensor", &root.transform());
    sensor.AddComponent<engine::BoxCollider>().isTrigger = true;
    car._triggerModule = &sensor.AddComponent<DynamicObstacleTrigger>();
    engine::GameObject& front = Make("Front", &root.transform());
    // Two metres ahead of the car, the spot where the front sensor test parks its obstacles.
    front.transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
    front.AddComponent<engine::BoxCollider>().isTrigger = true;
    car._frontTrigger = &front.AddComponent<FrontObstacleTrigger>();
    return car;
  }
  // A car on its own path, driving.
  DynamicObstacle& DrivingCar(const std::string& name = "Car", float pathLength = 1000.0f) {
    DynamicObstacle& car = MakeCar(name);
    // Init comes before StartMove, since a trip needs its path. With rates of 0 the car is at full
    // pace at once, and 1000 m at 4 m/s take 250 s, longer than the tests run.
    car.Init(MakePath(pathLength));
    car.StartMove();
    return car;
  }

  // Far off the road: the tests move the sensors in and out themselves.
  Zone MakeZone(const std::string& name = "Zone") {
    engine::GameObject& go = Make(name);
    go.transform().SetPosition({100.0f, 0.0f, 0.0f});
    go.SetTag("redLight");
    Zone z;
    z.collider = &go.AddComponent<engine::BoxCollider>();
    z.collider->isTrigger = true;
    z.light = &go.AddComponent<RedLight>();
    return z;
  }
  // Calls the sensor's handler directly, so a contact happens between two frames at a moment the
  // test chooses.
  static void Enter(DynamicObstacle& car, const Zone& z) {
    car._triggerModule->OnTriggerEnter(*z.collider);
  }
  static void Exit(DynamicObstacle& car, const Zone& z) {
    car._triggerModule->OnTriggerExit(*z.collider);
  }

  // A spawner, inactive until `Run`, with one template of a fixed speed.
  DynamicObstacleSpawner& MakeSpawner(float coolDown, float spawn, float quiet, float pathLength) {
    engine::GameObject& go = Make("Spawner");
    // An active spawner would start its phases while its path and intervals are still being filled
    // in.
    go.SetActive(false);
    auto& spawner = go.AddComponent<DynamicObstacleSpawner>();
    spawner._tweenPath = &MakePath(pathLength);
    SetFixed(spawner._coolDown, coolDown);
    SetFixed(spawner._spawnInterval, spawn);
    SetFixed(spawner._notSpawnInterval, quiet);
    // At 10 m/s the path length gives the trip time directly: 5 m take 0.5 s, 15 m take 1.5 s.
    DynamicObstacle& t = MakeCar("Traffic", 10.0f);
    // The template itself stays out of the traffic; its copies are switched on when they are sent.
    t.gameObject().SetActive(false);
    spawner._dynamicObstaclesPrefabs = {&t};
    return spawner;
  }
  static void SetFixed(Interval& interval, float value) {
    interval.minValue = interval.maxValue = value;
  }
  void Run(DynamicObstacleSpawner& spawner) { spawner.gameObject().SetActive(true); }

  // The cars named in "traffic" events of a state, in order.
  std::vector<std::string> Cars(const std::string& state) const {
    std::vector<std::string> out;
    // Filters by state and keeps the order of the events, so the result can be compared with the
    // order of sending.
    for (const auto& e : log.Named("traffic")) {
      if (e.Text("state") == state) out.push_back(e.Text("car"));
    }
    return out;
  }

  // Collects events across the whole test, so tests that compare lists row by row clear it between
  // rows.
  RunEventLog log{ctx};
};

TEST_F(TrafficTest, APhaseOpensWithACoolDownAndAStandingCarHoldsTheNextOneBack) {
  struct Row {
    const char* name;
    bool stand;   // the first car stops in a zone
    bool freeze;  // then a VIP car freezes it
    std::size_t sent;
  };
  // With a cool-down of 0.5 s cars are due at 0.5, 1.0 and 1.5 s, which makes three. A standing
  // first car holds back the later two; freezing it lifts that hold, even if it was standing.
  const Row rows[] = {{"driving", false, false, 3},
                      {"standing", true, false, 1},
                      {"frozen while driving", false, true, 3},
                      {"frozen while standing", true, true, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ctx.DestroyAllImmediate();
    log.Clear();
    DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 20.0f, 1.0f, 1000.0f);
    Zone zone = MakeZone();
    Run(spawner);
    // Frame 28 is before the first deadline at frame 30 and frame 31 after it. Another 60 frames
    // end at frame 91, just past the third deadline at frame 90.
    Frames(FramesFor(0.5f) - 2);
    EXPECT_TRUE(Cars("sent").empty()) << "not before one cool-down";
    Frames(3);
    ASSERT_EQ(Cars("sent").size(), 1u);
    DynamicObstacle& first = *spawner.Obstacles().front();
    // StopOnCarRV leaves a car without this flag alone.
    first.isStopOnCarRV = true;
    if (row.stand) Enter(first, zone);
    if (row.freeze) first.StopOnCarRV();
    Frames(FramesFor(1.0f));
    EXPECT_EQ(Cars("sent").size(), row.sent);
  }
}

// The cool-down starts afresh with each phase. Five rounds of 0.5 s on and 0.5 s off would add up
// to enough spawn time for a 1.0 s wait, yet no car is sent.
TEST_F(TrafficTest, ASpawnPhaseShorterThanTheCoolDownSendsNothing) {
  DynamicObstacleSpawner& spawner = MakeSpawner(1.0f, 0.5f, 0.5f, 1000.0f);
  Run(spawner);
  Frames(FramesFor(5.0f));
  EXPECT_TRUE(Cars("sent").empty());
  EXPECT_TRUE(spawner.Obstacles().empty());
}

TEST_F(TrafficTest, ASpawnerWithoutTemplatesSendsNothingAndSaysSoOncePerPhase) {
  DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 1.0f, 1.0f, 1000.0f);
  spawner._dynamicObstaclesPrefabs.clear();
  Run(spawner);
  // Spawn phases run from 0 to 1 s and from 2 to 3 s, and the third would begin at 4 s, so 3.8 s
  // hold exactly two of them.
  Frames(FramesFor(3.8f));
  EXPECT_TRUE(spawner.Obstacles().empty());
  EXPECT_EQ(ctx.log().Count("Spawner has no car template"), 2);
}

TEST_F(TrafficTest, ACarWithNoTripToDriveEndsItAtOnceAndIsQueuedOnce) {
  struct Row {
    const char* name;
    float speed;
    float pathLength;
    int errors;
  };
  // A speed of 0 is reported as an error, once for the five trips it spoils. A path without length
  // is accepted silently.
  const Row rows[] = {{"a speed of 0", 0.0f, 1000.0f, 1}, {"a path of no length", 10.0f, 0.0f, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ctx.DestroyAllImmediate();
    ctx.log().ClearCaptured();
    log.Clear();
    DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 20.0f, 1.0f, row.pathLength);
    DynamicObstacle& t = *spawner._dynamicObstaclesPrefabs.front();
    // Changed before Run, because the cars are copies of this template.
    SetFixed(t._speed, row.speed);
    Run(spawner);
    // Sends fall at 0.5, 1.0, 1.5, 2.0 and 2.5 s. Each trip is over at once, so the same car is
    // back in the pool before the next one, and listing it twice there would show in the free
    // count below.
    Frames(FramesFor(2.7f));
    EXPECT_EQ(Cars("sent").size(), 5u);
    EXPECT_EQ(Cars("pooled").size(), 5u);
    EXPECT_EQ(spawner.Obstacles().size(), 1u) << "the one car is reused";
    EXPECT_EQ(spawner.FreeObstacles().size(), 1u);
    EXPECT_EQ(ctx.log().Count("needs a speed above 0"), row.errors);
  }
}

TEST_F(TrafficTest, RampsTakeTheSpeedTimesTheMissingPaceOverTheRate) {
  struct Row {
    const char* name;
    float rate;
    float stopFor;  // seconds of a stop ramp from full pace before the start; <0: from a stand
    float seconds;  // of the start ramp to full pace
  };
  // From a stand: 4 m/s times a missing pace of 1 over a rate of 2 gives 2 s. After the
  // interrupted stop 0.25 of the pace is left, so 4 times 0.75 over 2 gives 1.5 s. A rate of 0
  // skips the ramp.
  const Row rows[] = {{"from a stand", 2.0f, -1.0f, 2.0f},
                      {"an interrupted stop", 2.0f, 1.0f, 1.5f},
                      {"a rate of 0", 0.0f, -1.0f, 0.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ctx.DestroyAllImmediate();
    DynamicObstacle& car = MakeCar("Car", 4.0f, row.rate);
    car.Init(MakePath(1000.0f));
    Zone zone = MakeZone();
    EXPECT_EQ(car.Pace(), 0.0f) << "a new trip stands";
    if (row.stopFor >= 0.0f) {
      car.StartMove();
      // Exactly the 2 s of the start ramp, which has to end on 1 and not merely near it.
      Frames(FramesFor(2.0f));
      ASSERT_EQ(car.Pace(), 1.0f);
      Enter(car, zone);
      // IsMove reports the intent and turns false as soon as the stop begins, while the pace is
      // still running down.
      EXPECT_FALSE(car.IsMove());
      Frames(FramesFor(row.stopFor));
      // Half of a 2 s stop ramp, eased out: a quarter of the pace is left.
      EXPECT_NEAR(car.Pace(), 0.25f, 1e-4f);
      Exit(car, zone);
    } else {
      car.StartMove();
    }
    EXPECT_TRUE(car.IsMove());
    if (row.seconds > 0.0f) {
      // Six frames before the end the pace must still be short of 1. The repeated StartMove then
      // has to leave the end of the ramp where it was, or the last six frames would not reach it.
      Frames(FramesFor(row.seconds) - 6);
      EXPECT_LT(car.Pace(), 1.0f);
      car.StartMove();  // driving already: the ramp goes on unchanged
      Frames(6);
    }
    EXPECT_EQ(car.Pace(), 1.0f);
  }
}

// A car that stands already has nothing to stop, so no stop event is written, but the zone still
// counts: leaving it starts the car even though StartMove was not called.
TEST_F(TrafficTest, AStopRampOnAStandingCarChangesNothing) {
  DynamicObstacle& car = MakeCar("Car", 4.0f, 2.0f);
  car.Init(MakePath(1000.0f));
  Zone a = MakeZone("A");
  Zone b = MakeZone("B");
  Enter(car, a);  // the first zone of a car that never started
  Frames(10);
  EXPECT_EQ(car.Pace(), 0.0f);
  EXPECT_FALSE(car.IsMove());
  EXPECT_TRUE(Cars("stop").empty());
  Exit(car, a);
  EXPECT_TRUE(car.IsMove());
  Frames(FramesFor(1.0f));
  Enter(car, b);
  // The same contact reported twice gives one stop event.
  Enter(car, b);
  EXPECT_EQ(Cars("stop").size(), 1u);
}

TEST_F(TrafficTest, ACarDrivesOnOnlyWhenItHasLeftEveryZone) {
  DynamicObstacle& car = DrivingCar();
  Zone a = MakeZone("A");
  Zone b = MakeZone("B");
  Enter(car, a);
  Enter(car, b);
  EXPECT_FALSE(car.IsMove());
  Exit(car, a);
  EXPECT_FALSE(car.IsMove()) << "still inside B";
  // The car's own list shrinks with each exit, and the start waits until it is empty.
  EXPECT_EQ(car._triggerModule->RedLights(), std::vector<RedLight*>{b.light});
  Exit(car, b);
  EXPECT_TRUE(car.IsMove());
  EXPECT_TRUE(b.light->Triggers().empty());
  // Leaving a zone never entered raises the start again; a driving car
  // ignores it.
  Exit(car, a);
  EXPECT_TRUE(car.IsMove());
  EXPECT_EQ(Cars("stop").size(), 1u);
  // Counts the exit from B. The start made in DrivingCar writes no "go" event, as the empty list
  // in the frozen car test confirms.
  EXPECT_EQ(Cars("go").size(), 1u);
}

// The tag decides what is a zone and the component is added when missing, so a zone set up with
// nothing but a tag and a collider still stops and releases cars. An untagged object is ignored
// and gets no component.
TEST_F(TrafficTest, AZoneTaggedButWithoutItsComponentGetsOneAtTheFirstContact) {
  DynamicObstacle& car = DrivingCar();
  engine::GameObject& go = Make("Bare Zone");
  go.SetTag("redLight");
  auto& collider = go.AddComponent<engine::BoxCollider>();
  car._triggerModule->OnTriggerEnter(collider);
  RedLight* zone = go.GetComponent<RedLight>();
  ASSERT_NE(zone, nullptr);
  EXPECT_FALSE(car.IsMove());
  // Both sides are linked at that first contact: the new component lists the car's sensor.
  EXPECT_EQ(zone->Triggers(), std::vector<DynamicObstacleTrigger*>{car._triggerModule.Get()});
  engine::GameObject& other = Make("Untagged Zone");
  car._triggerModule->OnTriggerExit(other.AddComponent<engine::BoxCollider>());
  EXPECT_FALSE(car.IsMove()) << "only zones tagged redLight count";
  EXPECT_EQ(other.GetComponent<RedLight>(), nullptr);
  car._triggerModule->OnTriggerExit(collider);
  EXPECT_TRUE(car.IsMove());
}

TEST_F(TrafficTest, ACarWithoutFrontSensorSoundZoneOrBodyStillDrivesAndCrashes) {
  DynamicObstacle& car = MakeCar("Bare");
  car._frontTrigger = nullptr;
  car._selfRigidbody = nullptr;
  car.Init(MakePath(1000.0f));
  car.StartMove();
  EXPECT_TRUE(car.IsMove());
  // Taken before the crash, because Crash removes the car component and `car` must not be used
  // after it.
  engine::GameObject& object = car.gameObject();
  car.Crash({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(object.tag(), "Untagged");
  EXPECT_EQ(object.GetComponent<DynamicObstacle>(), nullptr);
  EXPECT_EQ(Cars("crashed"), std::vector<std::string>{"Bare"});
  // The missing body is reported once and does not keep the crash from clearing the tag and
  // writing its event.
  EXPECT_EQ(ctx.log().Count("has no body"), 1);
}

TEST_F(TrafficTest, AReleaseStartsTheCarsInNoOtherZoneAndKeepsItsList) {
  DynamicObstacle& one = DrivingCar("One");
  DynamicObstacle& two = DrivingCar("Two");
  DynamicObstacle& three = DrivingCar("Three");
  Zone zone = MakeZone("Crossing");
  Zone other = MakeZone("Other");
  // Three cars stand in the crossing and the third in a second zone as well, so the release finds
  // both kinds in one list.
  for (DynamicObstacle* car : {&one, &two, &three}) Enter(*car, zone);
  Enter(three, other);
  zone.light->Deactivate();
  EXPECT_TRUE(one.IsMove());
  EXPECT_TRUE(two.IsMove());
  EXPECT_FALSE(three.IsMove()) << "still inside the other zone";
  // Cars drop out of the list when they leave, not when they are released.
  EXPECT_EQ(zone.light->Triggers().size(), 3u) << "the zone's list is left as it is";
  EXPECT_TRUE(zone.collider->enabled());
  const auto lights = log.Named("light");
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0].Text("zone"), "Crossing");
  // The event counts the cars listed, including the one that stays where it is.
  EXPECT_EQ(lights[0].Int("cars"), 3);

  // A car entering the released zone afterwards stops in it again.
  DynamicObstacle& late = DrivingCar("Late");
  Enter(late, zone);
  EXPECT_FALSE(late.IsMove());

  // A zone no car ever entered releases nothing.
  Zone empty = MakeZone("Empty");
  // Without listed cars the event reports 0, and cars held by other zones do not move.
  empty.light->Deactivate();
  EXPECT_EQ(log.Named("light").back().Int("cars"), 0);
  EXPECT_FALSE(late.IsMove());
  EXPECT_FALSE(three.IsMove());
}

TEST_F(TrafficTest, AFinishedTripPoolsTheCarAndReleasesItsZones) {
  // One car in the first phase.
  DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 0.6f, 20.0f, 5.0f);
  Zone held = MakeZone("Held");
  // Set on the template, so the copy that is sent carries the zone it has to release at the end of
  // its trip.
  spawner._dynamicObstaclesPrefabs.front()->_redLights = {held.light};
  DynamicObstacle& waiting = DrivingCar("Waiting");
  Enter(waiting, held);
  Run(spawner);
  // One frame beyond the cool-down makes sure the car is out. With a spawn phase of 0.6 s there is
  // no time for a second.
  Frames(FramesFor(0.5f) + 1);
  ASSERT_EQ(spawner.Obstacles().size(), 1u);
  DynamicObstacle& car = *spawner.Obstacles().front();
  EXPECT_TRUE(car.gameObject().activeSelf());
  // 5 m at 10 m/s.
  Frames(FramesFor(0.5f) + 1);
  EXPECT_FALSE(car.gameObject().activeSelf());
  // A pooled car is put back to a clean start: inactive, local position zero, not moving and
  // without pace.
  EXPECT_EQ(car.transform().localPosition(), engine::Vector3(0.0f));
  EXPECT_FALSE(car.IsMove());
  EXPECT_EQ(car.Pace(), 0.0f);
  ASSERT_EQ(spawner.FreeObstacles().size(), 1u);
  EXPECT_TRUE(waiting.IsMove()) << "released by the finished trip";
  EXPECT_EQ(Cars("pooled"), std::vector<std::string>{car.gameObject().name()});
}

TEST_F(TrafficTest, ThePoolHandsOutTheCarThatWaitedLongestAndNeverACrashedOne) {
  // Sends at 1 and 2 s, a quiet phase to 4.5 s, sends at 5.5 and 6.5 s;
  // each trip takes 1.5 s.
  DynamicObstacleSpawner& spawner = MakeSpawner(1.0f, 2.5f, 2.0f, 15.0f);
  Run(spawner);
  // The two trips end at 2.5 and 3.5 s, so both cars are in the pool and idle at 4.0 s.
  Frames(FramesFor(4.0f));
  const std::vector<std::string> first = Cars("sent");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(Cars("pooled"), first);
  // Brings the clock to 6.6 s, just past the fourth send.
  Frames(FramesFor(2.6f));
  const std::vector<std::string> sent = Cars("sent");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], first[0]) << "first in, first out";
  EXPECT_EQ(sent[3], first[1]);
  EXPECT_EQ(spawner.Obstacles().size(), 2u) << "no new car was made";

  DynamicObstacle& crashed = *spawner.Obstacles().front();
  // The first car left again at 5.5 s and would arrive at 7.0 s, so it crashes on the road and not
  // in the pool. Its entry moves from one list to the other within the call.
  crashed.Crash({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(spawner.Obstacles().size(), 1u);
  ASSERT_EQ(spawner.CrashedObstacles().size(), 1u);
  // Covers two further spawn phases, with sends from 10.0 s on, in which the crashed car would
  // have had its turn.
  Frames(FramesFor(8.0f));
  const std::vector<std::string> later = Cars("sent");
  ASSERT_GT(later.size(), 4u);
  for (std::size_t i = 4; i < later.size(); ++i) EXPECT_NE(later[i], first[0]);
  EXPECT_EQ(Cars("crashed"), std::vector<std::string>{first[0]});
}

TEST_F(TrafficTest, TeardownDestroysOneCarPerIntervalCrashedEntriesIncluded) {
  DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 20.0f, 1.0f, 1000.0f);
  Run(spawner);
  Frames(FramesFor(3.5f) + 1);
  ASSERT_EQ(spawner.Obstacles().size(), 7u);
  // These references can be asked whether their object still exists, which a plain pointer could
  // not tell after the teardown.
  std::vector<engine::Ref<engine::GameObject>> cars;
  for (const auto& car : spawner.Obstacles()) cars.emplace_back(car->gameObject());
  spawner.Obstacles()[1]->Crash({0.0f, 0.0f, 1.0f});
  // The list is one shorter by now, so this index counts among the six cars that are left.
  spawner.Obstacles()[3]->Crash({0.0f, 0.0f, 1.0f});
  Frames(1);
  spawner.Destroy();
  EXPECT_FALSE(cars[0].IsAlive()) << "the first at once";
  EXPECT_TRUE(cars[2].IsAlive());
  // The fifth at four intervals.
  Frames(FramesFor(2.0f) + 1);
  int alive = 0;
  for (const auto& car : cars) alive += car.IsAlive() ? 1 : 0;
  EXPECT_EQ(alive, 2) << "five destroyed, the crashed bodies stay with the level";
  // The two crashed entries take up an interval each although their bodies stay, so the teardown
  // lasts 7 times 0.5 s, or 210 frames. The test looks at frame 207 and again at 213.
  Frames(FramesFor(1.5f) - 4);
  EXPECT_TRUE(spawner.IsTearingDown()) << "seven intervals";
  Frames(6);
  EXPECT_FALSE(spawner.IsTearingDown());
  // The spawn phase of 20 s is far from over, so the teardown itself is what ends the sending.
  EXPECT_EQ(Cars("sent").size(), 7u) << "nothing sent after the teardown began";
}

TEST_F(TrafficTest, ASpawnerSwitchedOffWithItsRoadDestroysItsCarsAtOnce) {
  DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 20.0f, 1.0f, 1000.0f);
  Run(spawner);
  Frames(FramesFor(1.5f) + 1);
  ASSERT_GE(spawner.Obstacles().size(), 3u);
  std::vector<engine::Ref<engine::GameObject>> cars;
  for (const auto& car : spawner.Obstacles()) cars.emplace_back(car->gameObject());
  spawner.Obstacles()[1]->Crash({0.0f, 0.0f, 1.0f});
  Frames(1);
  // Switched off before Destroy, so the cars cannot be taken down one per interval and have to go
  // in the call or by the next frame, without an error in the log.
  spawner.gameObject().SetActive(false);
  ctx.log().SetCapture(true);
  spawner.Destroy();
  Frames(1);
  EXPECT_FALSE(cars[0].IsAlive());
  EXPECT_TRUE(cars[1].IsAlive()) << "a crashed body stays with the level";
  EXPECT_FALSE(cars[2].IsAlive());
  EXPECT_FALSE(spawner.IsTearingDown());
  for (const auto& e : ctx.log().Captured())
    EXPECT_NE(e.level, engine::LogLevel::Error) << e.message;
}

TEST_F(TrafficTest, ACrashedCarLeavesItsZonesAndALaterReleaseCannotStartIt) {
  DynamicObstacle& car = DrivingCar("Crashed");
  DynamicObstacle& other = DrivingCar("Other");
  Zone zone = MakeZone();
  Enter(car, zone);
  Enter(other, zone);
  // Reached through the car, so it has to be fetched before the crash removes the component.
  engine::GameObject& sensor = car._triggerModule->gameObject();
  car.Crash({0.0f, 0.0f, 1.0f});
  EXPECT_FALSE(sensor.activeSelf());
  // The crash takes the car off the zone's list, and only the other car is left to be released.
  EXPECT_EQ(zone.light->Triggers().size(), 1u);
  Frames(2);  // the obstacle component is gone
  zone.light->Deactivate();
  EXPECT_TRUE(other.IsMove());
  EXPECT_EQ(Cars("go"), std::vector<std::string>{"Other"});
  // The release must not bring the obstacle component back on the sensor's object either.
  EXPECT_EQ(sensor.GetComponent<DynamicObstacle>(), nullptr);
}

TEST_F(TrafficTest, ACarPooledInsideAZoneKeepsNoneAndStopsAtTheNextLight) {
  // A slow stop ramp: the car rolls through the end of its path.
  // One car a phase, the next phase sending at 2.1 s.
  DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 0.6f, 1.0f, 5.0f);
  // A stop from 10 m/s at this rate takes 10 / 0.01 = 1000 s, so the car hardly slows before the
  // end of its 5 m.
  spawner._dynamicObstaclesPrefabs.front()->_deceleration = 0.01f;
  Zone end = MakeZone("End");
  Run(spawner);
  Frames(FramesFor(0.5f) + 1);
  DynamicObstacle& car = *spawner.Obstacles().front();
  // Half of the 0.5 s trip, so the car enters the zone on the road.
  Frames(FramesFor(0.25f));
  Enter(car, end);
  Frames(FramesFor(1.0f));
  ASSERT_EQ(Cars("pooled").size(), 1u);
  // Pooling clears both ends of the link. A zone left on the car would keep it standing on its
  // next trip, and a car left on the zone would be started while in the pool.
  EXPECT_TRUE(end.light->Triggers().empty());
  EXPECT_TRUE(car._triggerModule->RedLights().empty());
  end.light->Deactivate();
  EXPECT_FALSE(car.gameObject().activeSelf()) << "a release does not start a pooled car";
  EXPECT_FALSE(car.IsMove());
  // The next trip of the same car stops at its first light.
  Frames(FramesFor(0.5f));
  ASSERT_EQ(Cars("sent").size(), 2u);
  ASSERT_TRUE(car.IsMove());
  Zone next = MakeZone("Next");
  Enter(car, next);
  EXPECT_FALSE(car.IsMove());
  EXPECT_EQ(spawner.Obstacles().size(), 1u);
}

TEST_F(TrafficTest, AReleasedZoneForgetsACarOnceItIsPooled) {
  // The zone keeps a released car listed until it leaves, and a pooled car
  // never leaves.
  DynamicObstacleSpawner& spawner = MakeSpawner(0.5f, 0.6f, 20.0f, 5.0f);
  Zone zone = MakeZone();
  Run(spawner);
  Frames(FramesFor(0.5f) + 1);
  DynamicObstacle& car = *spawner.Obstacles().front();
  Enter(car, zone);
  EXPECT_FALSE(car.IsMove());
  zone.light->Deactivate();
  EXPECT_TRUE(car.IsMove());
  EXPECT_EQ(zone.light->Triggers().size(), 1u);
  // The remaining drive takes less than 0.5 s, so the car is certainly back in the pool.
  Frames(FramesFor(1.0f));
  ASSERT_EQ(Cars("pooled").size(), 1u);
  EXPECT_TRUE(zone.light->Triggers().empty());
  // A second release finds an empty list and leaves the pooled car switched off.
  zone.light->Deactivate();
  EXPECT_FALSE(car.gameObject().activeSelf());
  EXPECT_FALSE(car.IsMove());
}

TEST_F(TrafficTest, AFrozenCarIgnoresStartsAndStops) {
  for (bool standing : {false, true}) {
    SCOPED_TRACE(standing ? "frozen standing" : "frozen driving");
    ctx.DestroyAllImmediate();
    log.Clear();
    DynamicObstacle& car = DrivingCar();
    car.isStopOnCarRV = true;
    car.selfCollider = car.GetComponent<engine::BoxCollider>();
    Zone zone = MakeZone();
    Zone other = MakeZone("Other");
    // Stops the car before the freeze, which is why this row has one stop event and the driving
    // row none.
    if (standing) Enter(car, other);
    car.StopOnCarRV();
    EXPECT_EQ(car.Pace(), 0.0f);
    EXPECT_FALSE(car.selfCollider->enabled());
    // Freezing sets the pace to 0 and turns the collider off but does not touch IsMove, so that
    // flag alone does not tell whether a car is rolling.
    EXPECT_EQ(car.IsMove(), !standing) << "left as it was";
    Enter(car, zone);
    Exit(car, zone);
    // Leaves the last zone, which would start a standing car if it were not frozen. In the driving
    // row this zone was not entered at all.
    Exit(car, other);
    Frames(5);
    EXPECT_EQ(car.Pace(), 0.0f);
    EXPECT_EQ(car.IsMove(), !standing);
    EXPECT_EQ(Cars("stop").size(), standing ? 1u : 0u);
    EXPECT_TRUE(Cars("go").empty());
  }
  DynamicObstacle& plain = DrivingCar("Plain");
  plain.StopOnCarRV();
  EXPECT_EQ(plain.Pace(), 1.0f) << "only a car set to freeze";
  // The log was cleared at the start of the last row, so one "frozen" event remains from it and
  // the plain car adds none.
  EXPECT_EQ(Cars("frozen"), std::vector<std::string>{"Car"});
}

TEST_F(TrafficTest, TheFrontSensorReportsACarAlreadyInsideWhenItsCarStarts) {
  DynamicObstacle& car = MakeCar();
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Honk";
  clip->length = 1.0f;
  auto& anim = car.gameObject().AddComponent<engine::Animation>();
  anim.AddClip(clip);
  anim.clip = clip;
  car._selfAnimation = &anim;
  car.Init(MakePath(1000.0f));
  int met = 0;
  car._frontTrigger->OnEnterCar.Add([&met] { ++met; });
  engine::GameObject& parked = Make("Parked");
  parked.SetTag("Car");
  // At the front sensor's local offset, so it overlaps from the first frame. The cone stands in
  // the same place to show that the tag decides what is reported.
  parked.transform().SetPosition({0.0f, 0.0f, 2.0f});
  parked.AddComponent<engine::BoxCollider>();
  engine::GameObject& cone = Make("Cone");
  cone.SetTag("Obstacle");
  cone.transform().SetPosition({0.0f, 0.0f, 2.0f});
  cone.AddComponent<engine::BoxCollider>();
  Frames(2);
  // The contact is reported even to a standing car, which stays silent.
  EXPECT_EQ(met, 1);
  EXPECT_FALSE(anim.isPlaying()) << "a standing car plays nothing";
  car.StartMove();
  Frames(2);
  // The start reports the car that was inside all along. In two frames at 4 m/s the car moves
  // about 0.13 m, so there has been no fresh contact.
  EXPECT_EQ(met, 2);
  EXPECT_TRUE(anim.isPlaying());
}

TEST_F(TrafficTest, TheLightPacesItsAnimatorAndSwitchesTheSecondaryRoad) {
  struct Row {
    float red, green;
    float redSpeed, greenSpeed;
    int errors;
  };
  // The playback speed is one over the duration: 3 s give 1/3 and 4 s give 0.25. A duration of 0
  // or less is reported and leaves the speed at 1, the parameter's default, so the last row has
  // two errors.
  const Row rows[] = {{3.0f, 4.0f, 1.0f / 3.0f, 0.25f, 0},
                      {0.0f, 4.0f, 1.0f, 0.25f, 1},
                      {-1.0f, 0.0f, 1.0f, 1.0f, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.red) + " " + std::to_string(row.green));
    ctx.DestroyAllImmediate();
    ctx.log().ClearCaptured();
    engine::GameObject& go = Make("Light");
    auto& animator = go.AddComponent<engine::Animator>();
    auto controller = std::make_shared<engine::AnimatorController>();
    for (const char* name : {"redSpeed", "greenSpeed"}) {
      engine::AnimatorParameter p;
      p.name = name;
      p.defaultFloat = 1.0f;
      controller->parameters.push_back(p);
    }
    animator.controller = controller;
    auto& light = go.AddComponent<SetTrafficLight>();
    light.trafficAnimator = &animator;
    light.durationRed = row.red;
    light.durationGreen = row.green;
    engine::GameObject& road = Make("Road");
    engine::GameObject& mainSwitch = Make("Main Switch");
    engine::GameObject& secondSwitch = Make("Second Switch");
    // The empty entry has to be skipped when the list is switched.
    light._secondaryRoadVisualObjects = {&road, nullptr};
    light._mainRoadSwitchTrigger = &mainSwitch;
    light._secondaryRoadSwitchTrigger = &secondSwitch;
    // Ends on false, so that the start in the next frame meets a disabled animator. The two road
    // switches are always set opposite to each other.
    for (bool enable : {false, true, false}) {
      light.EnableSecondaryRoad(enable);
      EXPECT_EQ(animator.enabled(), enable);
      EXPECT_EQ(road.activeSelf(), enable);
      EXPECT_EQ(mainSwitch.activeSelf(), !enable);
      EXPECT_EQ(secondSwitch.activeSelf(), enable);
    }
    Frames(1);  // its start writes the speeds on the disabled animator
    EXPECT_FLOAT_EQ(animator.GetFloat("redSpeed"), row.redSpeed);
    EXPECT_FLOAT_EQ(animator.GetFloat("greenSpeed"), row.greenSpeed);
    EXPECT_EQ(ctx.log().Count("needs a duration above 0"), row.errors);
  }
}

TEST_F(TrafficTest, TheCrossingLightTurnsGreenAtTheFirstObstacleThatLeaves) {
  engine::GameObject& go = Make("Semafor");
  auto& animator = go.AddComponent<engine::Animator>();
  auto controller = std::make_shared<engine::AnimatorController>();
  engine::AnimatorParameter p;
  p.name = "isGreen";
  p.type = engine::AnimatorParameterType::Bool;
  // Green by default, so the first false below can only come from the obstacle's entry.
  p.defaultBool = true;
  controller->parameters.push_back(p);
  animator.controller = controller;
  auto& semafor = go.AddComponent<Semafor>();
  semafor.semaforAnimator = &animator;
  engine::GameObject& a = Make("A");
  a.SetTag("Obstacle");
  auto& ca = a.AddComponent<engine::BoxCollider>();
  engine::GameObject& b = Make("B");
  b.SetTag("Obstacle");
  auto& cb = b.AddComponent<engine::BoxCollider>();
  engine::GameObject& truck = Make("Truck");
  auto& ct = truck.AddComponent<engine::BoxCollider>();
  semafor.OnTriggerEnter(ca);
  EXPECT_FALSE(animator.GetBool("isGreen"));
  semafor.OnTriggerEnter(cb);
  EXPECT_FALSE(animator.GetBool("isGreen"));
  // The truck carries no obstacle tag, so neither its exit nor its later entry changes the light.
  semafor.OnTriggerExit(ct);
  EXPECT_FALSE(animator.GetBool("isGreen")) << "only obstacles count";
  semafor.OnTriggerExit(ca);
  EXPECT_TRUE(animator.GetBool("isGreen")) << "no count: B is still inside";
  semafor.OnTriggerEnter(ct);
  EXPECT_TRUE(animator.GetBool("isGreen"));
}

TEST_F(TrafficTest, TheCarPrefabIsAnObstacleWithItsSensorsAndTheLightPrefabCyclesItsZone) {
  auto& assets = ctx.Get<engine::AssetRegistry>();
  engine::Prefab* carPrefab = assets.Load<engine::Prefab>("prefabs/traffic_car.json");
  engine::Prefab* lightPrefab = assets.Load<engine::Prefab>("prefabs/traffic_light.json");
  ASSERT_TRUE(carPrefab != nullptr && lightPrefab != nullptr);
  engine::GameObject* carObject = engine::Instantiate(*carPrefab);
  ASSERT_NE(carObject, nullptr);
  auto* car = carObject->GetComponent<DynamicObstacle>();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(carObject->tag(), "Obstacle");
  EXPECT_TRUE(car->_selfRigidbody && car->_selfRigidbody->isKinematic);
  // The references that the code reads from the prefab have to be filled in by the file itself,
  // since nothing here assigns them as MakeCar does.
  EXPECT_TRUE(car->_triggerModule && car->_frontTrigger && car->soundTrigger && car->selfCollider &&
              car->_carTransform && car->_selfAnimation);
  car->Init(MakePath(1000.0f));
  car->StartMove();

  engine::GameObject* lightObject = engine::Instantiate(*lightPrefab);
  ASSERT_NE(lightObject, nullptr);
  // Moved off the car's road, so the contact made by hand is the one that counts.
  lightObject->transform().SetPosition({100.0f, 0.0f, 0.0f});
  Zone zone{lightObject->GetComponent<RedLight>(),
            lightObject->GetComponent<engine::BoxCollider>()};
  ASSERT_TRUE(zone.light != nullptr && zone.collider != nullptr);
  EXPECT_EQ(lightObject->tag(), "redLight");
  engine::GameObject& redOn = lightObject->transform().Find("Red On")->gameObject();
  engine::GameObject& greenOn = lightObject->transform().Find("Green On")->gameObject();
  Frames(1);
  Enter(*car, zone);
  ASSERT_FALSE(car->IsMove());
  // Red for 3 s, then green for 4 s: the green releases the zone and
  // switches it off, the red switches it on again.
  Frames(FramesFor(3.0f) - 3);
  EXPECT_TRUE(zone.collider->enabled());
  EXPECT_TRUE(redOn.activeSelf());
  EXPECT_FALSE(car->IsMove());
  Frames(4);
  EXPECT_TRUE(car->IsMove());
  EXPECT_FALSE(zone.collider->enabled());
  EXPECT_TRUE(greenOn.activeSelf());
  EXPECT_FALSE(redOn.activeSelf());
  Frames(FramesFor(4.0f) - 4);
  EXPECT_FALSE(zone.collider->enabled());
  Frames(4);
  EXPECT_TRUE(zone.collider->enabled());
  EXPECT_TRUE(redOn.activeSelf());
  // One green phase has begun, and switching the zone on again with red writes no event.
  EXPECT_EQ(log.Count("light"), 1u);
}

// Follows the whole chain from the trigger through the animator to the lamp objects.
TEST_F(TrafficTest, TheCrossingLightPrefabShowsRedWhileTrafficPasses) {
  engine::Prefab* prefab =
      ctx.Get<engine::AssetRegistry>().Load<engine::Prefab>("prefabs/crossing_light.json");
  ASSERT_NE(prefab, nullptr);
  engine::GameObject* light = engine::Instantiate(*prefab);
  ASSERT_NE(light, nullptr);
  auto* semafor = light->GetComponent<Semafor>();
  ASSERT_NE(semafor, nullptr);
  engine::GameObject& redOn = light->transform().Find("Red On")->gameObject();
  engine::GameObject& greenOn = light->transform().Find("Green On")->gameObject();
  engine::GameObject& car = Make("Car");
  car.SetTag("Obstacle");
  auto& collider = car.AddComponent<engine::BoxCollider>();
  Frames(1);
  EXPECT_TRUE(greenOn.activeSelf());
  EXPECT_FALSE(redOn.activeSelf());
  semafor->OnTriggerEnter(collider);
  // The trigger sets an animator parameter; the lamps follow when the animator is stepped, so each
  // change needs a frame before it shows.
  Frames(1);
  EXPECT_TRUE(redOn.activeSelf());
  EXPECT_FALSE(greenOn.activeSelf());
  semafor->OnTriggerExit(collider);
  Frames(1);
  EXPECT_TRUE(greenOn.activeSelf());
}

}  // namespace
}  // namespace towline
