/*
 * Drives the game's road triggers in a headless engine and checks what they do: forks, stop
 * points, pause points, speed zones, tagged contact events and object activators. The fork tests
 * build their objects through one helper, then switch a collider or object, advance frames and
 * read the result back. A stop point depends on two things that outlive it, the stored
 * "sawSwitcher" value and a static flag read from it at creation, so the order of storing,
 * creating and triggering matters. Components whose fields are data get them before their creation
 * call, through a creation batch or an inactive object.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/CustomEditorTrigger.h"
#include "game/levels/ObjectsActivator.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

// One fork: its switch, its pause point, its hint and its stop point.
struct Fork {
  // Plain pointers to objects held by the context; they must not be used after
  // DestroyAllImmediate.
  SwitchPathTrigger* path = nullptr;
  engine::BoxCollider* pathCollider = nullptr;
  PauseAutoMoveTrigger* pause = nullptr;
  engine::GameObject* hint = nullptr;
  StopBeforeSwitch* stop = nullptr;
};

class RoadTriggerTest : public testing::FoundationFixture {
 protected:
  // The two stop times differ so that StopTime() alone tells which set of rules a stop point is
  // using.
  static constexpr float kFirstStop = 3.0f;
  static constexpr float kDefaultStop = 1.0f;

  // Builds a complete fork with the hint hidden. With withReferences false, the stop point keeps
  // null switch and pause pointers, which the missing-reference test needs; the other objects are
  // still made and returned.
  Fork MakeFork(bool isTruePath = true, bool withReferences = true) {
    Fork f;
    engine::GameObject& sw = Make("switch");
    f.pathCollider = &sw.AddComponent<engine::BoxCollider>();
    f.pathCollider->isTrigger = true;
    f.path = &sw.AddComponent<SwitchPathTrigger>();
    f.path->selfCollider = f.pathCollider;
    f.path->isTruePath = isTruePath;
    engine::GameObject& pause = Make("pause");
    pause.AddComponent<engine::BoxCollider>().isTrigger = true;
    // Its selfTrigger is not assigned here although tests read it through this pointer, so the
    // component is expected to pick up the collider added just before it.
    f.pause = &pause.AddComponent<PauseAutoMoveTrigger>();
    f.hint = &Make("hint");
    f.hint->SetActive(false);
    // The stop point's fields are data: set before its creation call.
    engine::CreationBatch batch(ctx);
    // The batch lasts until the function returns, so the references, hint and settings assigned
    // below are in place when the creation call runs.
    f.stop = &Make("stop").AddComponent<StopBeforeSwitch>();
    if (withReferences) {
      f.stop->switchPathTrigger = f.path;
      f.stop->pauseAutoMoveTrigger = f.pause;
    }
    f.stop->firstSwitcherObjects.necessaryObjects = {f.hint};
    // The order is: stop when the road is the true path, stop when it is not, stop time. The first
    // rules stop on both roads, the default rules only on the true one.
    f.stop->firstSwitcherSettings = {true, true, kFirstStop};
    f.stop->defaultSwitcherSettings = {true, false, kDefaultStop};
    return f;
  }
  // An absent key reads as 0, so "never stored" and "stored 0" look the same to the tests.
  int Stored() { return store().GetInt("sawSwitcher", 0); }
};

// Runs the combinations of stored value, fork reached and level result. Only the first triggered
// fork with nothing stored shows its hint and uses the 3.0 stop time. The last row wins without
// reaching a fork and must still store nothing, so winning alone is not enough.
TEST_F(RoadTriggerTest, StopPointsShowTheHintAndFirstRulesAtTheFirstForkUntilAWonLevelStoresIt) {
  struct Row {
    int stored;
    int fork;  // which of the level's two forks is looked at; 0: none reached
    bool won;
    bool hint;
    float stopTime;
    int storedAfter;
  };
  const Row rows[] = {
      {0, 1, true, true, kFirstStop, 1},    {0, 1, false, true, kFirstStop, 0},
      {0, 2, true, false, kDefaultStop, 1}, {0, 2, false, false, kDefaultStop, 0},
      {1, 1, true, false, kDefaultStop, 1}, {1, 1, false, false, kDefaultStop, 1},
      {1, 2, true, false, kDefaultStop, 1}, {1, 2, false, false, kDefaultStop, 1},
      {0, 0, true, false, kDefaultStop, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("stored " + std::to_string(row.stored) + " fork " + std::to_string(row.fork) +
                 (row.won ? " won" : " lost"));
    // Rows share one fixture, so objects and store are both wiped before the row's own value is
    // written.
    ctx.DestroyAllImmediate();
    store().DeleteAll();
    if (row.stored != 0) store().SetInt("sawSwitcher", row.stored);
    // The flag is static and survives the wipe. Starting from true, a row with stored 0 passes the
    // check below only if creation really overwrites it.
    StopBeforeSwitch::SetGotCaught(true);  // a leftover of an earlier level
    Fork first = MakeFork();
    Fork second = MakeFork();
    EXPECT_EQ(StopBeforeSwitch::s_gotCaught(), row.stored == 1) << "read at creation";
    EXPECT_EQ(first.stop->StopTime(), kDefaultStop) << "the default rules until a trigger";

    if (row.fork >= 1) first.stop->Trigger();
    if (row.fork == 2) second.stop->Trigger();
    // With fork 0 neither stop point was triggered, and the first one is looked at to show it kept
    // its default state.
    const Fork& seen = row.fork == 2 ? second : first;
    EXPECT_EQ(seen.hint->activeSelf(), row.hint);
    EXPECT_EQ(seen.stop->StopTime(), row.stopTime);
    if (row.won) StopBeforeSwitch::CheckSawSwitcher();
    EXPECT_EQ(Stored(), row.storedAfter);

    // The next level's forks read the store again.
    Fork next = MakeFork();
    // In a lost row such as stored 0, fork 1, the earlier trigger must not carry over: the store
    // still holds 0, so the new fork shows its hint again.
    next.stop->Trigger();
    EXPECT_EQ(next.hint->activeSelf(), row.storedAfter == 0);
  }
}

// The road counts as the true path when isTruePath equals "collider enabled and object active".
// For example, a false-path switch with its collider off gives false == false, so true.
// IsActiveTruePath ignores both switches: it starts as the opposite of isTruePath and matches it
// once GetPath has run.
TEST_F(RoadTriggerTest, TheForkReportsTheRoadTheTruckWillTake) {
  struct Row {
    bool isTruePath, colliderOn, objectActive, moveTruePath;
  };
  const Row rows[] = {{true, true, true, true},   {true, false, true, false},
                      {true, true, false, false}, {false, true, true, false},
                      {false, false, true, true}, {false, true, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.isTruePath) + std::to_string(row.colliderOn) +
                 std::to_string(row.objectActive));
    Fork f = MakeFork(row.isTruePath);
    f.pathCollider->SetEnabled(row.colliderOn);
    f.path->gameObject().SetActive(row.objectActive);
    EXPECT_EQ(f.path->IsMoveTruePath(), row.moveTruePath);
    EXPECT_EQ(f.stop->IsActiveTruePath(), !row.isTruePath) << "starts on the other road";
    f.path->GetPath();
    EXPECT_EQ(f.stop->IsActiveTruePath(), row.isTruePath) << "after the branch was taken";
  }
}

// The expected answer is onTrue when the truck will take the true path and onFalse otherwise; the
// eight rows cover every combination.
TEST_F(RoadTriggerTest, TheStopPointAsksToStopByItsRulesAndTheFork) {
  struct Row {
    bool onTrue, onFalse, moveTruePath, needStop;
  };
  const Row rows[] = {{false, false, true, false}, {false, false, false, false},
                      {true, false, true, true},   {true, false, false, false},
                      {false, true, true, false},  {false, true, false, true},
                      {true, true, true, true},    {true, true, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.onTrue) + std::to_string(row.onFalse) +
                 std::to_string(row.moveTruePath));
    Fork f = MakeFork(true);
    f.stop->defaultSwitcherSettings = {row.onTrue, row.onFalse, 2.0f};
    // Stored before the second stop point below is created, so that one reads 1 and uses the
    // default rules even on its first trigger.
    store().SetInt("sawSwitcher", 1);
    engine::GameObject& holder = Make("holder");
    // An inactive holder delays the creation call until SetActive(true), which leaves room to fill
    // in the fields.
    holder.SetActive(false);
    StopBeforeSwitch& stop = holder.AddComponent<StopBeforeSwitch>();
    stop.switchPathTrigger = f.path;
    stop.pauseAutoMoveTrigger = f.pause;
    stop.defaultSwitcherSettings = {row.onTrue, row.onFalse, 2.0f};
    holder.SetActive(true);
    stop.Trigger();
    // The road is set after Trigger, so the answer must be worked out when asked. In the row true,
    // false, false the road was still the true one at the trigger, yet no stop is expected.
    f.pathCollider->SetEnabled(row.moveTruePath);
    EXPECT_EQ(stop.IsNeedStop(), row.needStop);
    EXPECT_EQ(stop.StopTime(), 2.0f);
  }
}

// Both missing fields are named in a single message. Trigger, setup and two frames must then add
// no further message and change neither hint, flag nor pause collider.
TEST_F(RoadTriggerTest, AStopPointMissingAReferenceLogsOnceAndStaysInert) {
  ctx.log().ClearCaptured();
  Fork f = MakeFork(true, false);
  EXPECT_EQ(ctx.log().Count("StopBeforeSwitch stop misses switchPathTrigger, pauseAutoMoveTrigger"),
            1);
  f.stop->Trigger();
  f.stop->SetupPauseAutoMoveTrigger(false);
  Frames(2);
  EXPECT_FALSE(f.stop->IsNeedStop());
  EXPECT_FALSE(f.hint->activeSelf());
  EXPECT_FALSE(StopBeforeSwitch::s_gotCaught());
  EXPECT_TRUE(f.pause->selfTrigger->enabled());
  EXPECT_EQ(ctx.log().Count("StopBeforeSwitch"), 1);
}

// The argument says whether the car's branch is the true path. Each frame the pause collider is on
// exactly when the fork's current road differs from it: road true against argument false gives on,
// road false against false gives off.
TEST_F(RoadTriggerTest, TheTappedCarsBranchSetsThePausePointEachFrameUntilActivate) {
  Fork f = MakeFork(true);
  engine::Collider& pause = *f.pause->selfTrigger;
  f.stop->SetupPauseAutoMoveTrigger(false);
  EXPECT_FALSE(pause.enabled()) << "off in the routine's first frame";
  Frames(1);
  EXPECT_TRUE(pause.enabled()) << "the fork is set against the car";
  f.pathCollider->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(pause.enabled()) << "set towards the car";
  // The road is still false, so the new argument true gives on, while a surviving first routine
  // would keep switching the collider off.
  f.stop->SetupPauseAutoMoveTrigger(true);  // replaces the first
  Frames(1);
  EXPECT_TRUE(pause.enabled());
  f.stop->Activate();
  EXPECT_TRUE(f.stop->WasActivate());
  // Road and argument now agree on true, so a routine still running would switch the collider off;
  // staying on proves that Activate ended it.
  f.pathCollider->SetEnabled(true);
  Frames(2);
  EXPECT_TRUE(pause.enabled()) << "the collider keeps its last state";
}

// Each row notes the frame in which the callback ran. Waiting on the collider releases in the
// frame it goes off, or inside the call if it is already off. The timer row loses its collider at
// frame 3 and still waits about 0.5 * 60 = 30 frames. An unknown mode never releases, even with
// the collider off.
TEST_F(RoadTriggerTest, PausePointsReleaseByTheirModeOnFrames) {
  struct Row {
    const char* name;
    ContinueAutoMove mode;
    bool colliderOn;
    int releaseFrame;  // -1: never; 0: inside the call
    int switchOffAt;   // frame at which the collider is switched off; -1: never
  };
  const Row rows[] = {
      {"already off", ContinueAutoMove::OnDeactivateCollider, false, 0, -1},
      {"switched off", ContinueAutoMove::OnDeactivateCollider, true, 5, 5},
      {"never off", ContinueAutoMove::OnDeactivateCollider, true, -1, -1},
      {"timer, collider ignored", ContinueAutoMove::OnTimer, true, 30, 3},
      {"unknown mode", static_cast<ContinueAutoMove>(2), false, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::GameObject& go = Make("pause");
    go.AddComponent<engine::BoxCollider>().SetEnabled(row.colliderOn);
    PauseAutoMoveTrigger& point = go.AddComponent<PauseAutoMoveTrigger>();
    point.continueAutoMove = row.mode;
    point.continueMoveDelay = 0.5f;
    // -2 means the callback never ran, distinct from 0, which is a release inside the call.
    int released = -2;
    // Declared outside the loop because the callback captures it by reference and reads its value
    // at the moment of release.
    int frame = 0;
    point.WaitToContinueMove([&] { released = frame; });
    // Forty frames leave a margin past the timer's thirtieth.
    for (frame = 1; frame <= 40; ++frame) {
      if (frame == row.switchOffAt) point.SetActive(false);
      Frames(1);
    }
    if (row.releaseFrame < 0) {
      EXPECT_EQ(released, -2);
    } else if (row.mode == ContinueAutoMove::OnTimer) {
      EXPECT_NEAR(released, row.releaseFrame, 1) << "0.5 s of 1/60 s frames";
    } else {
      EXPECT_EQ(released, row.releaseFrame);
    }
  }
}

TEST_F(RoadTriggerTest, ARestartedWaitDropsTheFirstCallbackAndAGoneOwnerIsNotCalled) {
  engine::GameObject& go = Make("pause");
  go.AddComponent<engine::BoxCollider>();
  PauseAutoMoveTrigger& point = go.AddComponent<PauseAutoMoveTrigger>();
  std::vector<std::string> log;
  point.WaitToContinueMove([&] { log.push_back("first"); });
  point.WaitToContinueMove([&] { log.push_back("second"); });
  engine::GameObject& truck = Make("truck");
  PauseAutoMoveTrigger& other = Make("other").AddComponent<PauseAutoMoveTrigger>();
  // This object has no collider of its own, so it borrows the first point's; one switch-off then
  // meets the condition of both waits, and only the destroyed owner keeps "owned" out of the log.
  other.selfTrigger = point.selfTrigger;
  other.WaitToContinueMove([&] { log.push_back("owned"); }, &truck);
  ctx.Destroy(truck);
  // The collider is still on during these frames, so the truck is gone before either wait could
  // release.
  Frames(2);
  point.SetActive(false);
  Frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"second"});

  // A release inside the call whose callback waits again: that new wait is
  // the one a later restart drops.
  point.WaitToContinueMove([&] {
    log.push_back("again");
    point.SetActive(true);
    point.WaitToContinueMove([&] { log.push_back("inner"); });
  });
  // The collider was off at the previous call, so that callback ran at once, switched it on and
  // left "inner" waiting. This restart must drop "inner", or it would be logged next to "third".
  point.WaitToContinueMove([&] { log.push_back("third"); });
  point.SetActive(false);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "again", "third"}));
}

// Speed-up zones take accelerationDownHill and slow-down zones decelerationUpHill. A zero or
// missing value, or no settings at all, keeps the zone's own 1.1 with a warning. A
// return-to-default zone keeps its own factor without a warning, even when remote values exist.
TEST_F(RoadTriggerTest, ZoneFactorsComeFromTheRemoteSettingsWhenUsable) {
  enum class Remote { Value, Zero, Missing, NoDocument };
  struct Row {
    SpeedUpTriggerType type;
    Remote remote;
    float factor;
    bool warned;
  };
  const Row rows[] = {
      {SpeedUpTriggerType::speedUp, Remote::Value, 1.3f, false},
      {SpeedUpTriggerType::speedUp, Remote::Zero, 1.1f, true},
      {SpeedUpTriggerType::speedUp, Remote::Missing, 1.1f, true},
      {SpeedUpTriggerType::speedUp, Remote::NoDocument, 1.1f, true},
      {SpeedUpTriggerType::slowDown, Remote::Value, 0.7f, false},
      {SpeedUpTriggerType::slowDown, Remote::Zero, 1.1f, true},
      {SpeedUpTriggerType::slowDown, Remote::Missing, 1.1f, true},
      {SpeedUpTriggerType::returnToDefault, Remote::Value, 1.1f, false},
      {SpeedUpTriggerType::returnToDefault, Remote::NoDocument, 1.1f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type) * 10 + static_cast<int>(row.remote));
    engine::testing::ScopedDataHome home;
    // Declared first so that it is destroyed last, after the host and context that run inside it.
    engine::Context local;
    engine::Context::Running running(local);  // the row's own context, not the fixture's
    local.log().SetStderr(false);
    local.log().SetCapture(true);
    engine::HeadlessHost run(local);
    // NoDocument rows skip the installation entirely, which is why each row needs a fresh context.
    if (row.remote != Remote::NoDocument) {
      ASSERT_TRUE(InstallGameSettings(local));
      // Starts from a copy of the current settings, so the document stays complete apart from the
      // two speed values changed here.
      nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current()).ToJson();
      auto& speed = doc["gameplaySettings"]["speed"];
      speed["accelerationDownHill"] = row.remote == Remote::Value ? 1.3 : 0.0;
      speed["decelerationUpHill"] = row.remote == Remote::Value ? 0.7 : 0.0;
      if (row.remote == Remote::Missing) {
        speed.erase("accelerationDownHill");
        speed.erase("decelerationUpHill");
      }
      ASSERT_TRUE(local.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
    }
    // Drops anything logged during installation, leaving only what the zone itself causes.
    local.log().ClearCaptured();
    SpeedUpTrigger& zone = local.CreateObject("zone").AddComponent<SpeedUpTrigger>();
    zone._speedMultiplicator = 1.1f;
    // Set after AddComponent has returned, so the factor has to be settled later than that, at the
    // latest by the end of the frame below.
    zone.SpeedChangeType = row.type;
    run.RunFrames(1);
    EXPECT_FLOAT_EQ(zone.SpeedMultiplicator(), row.factor);
    EXPECT_EQ(local.log().Contains(engine::LogLevel::Warning, "keeps its factor"), row.warned);
    local.DestroyAllImmediate();
  }
}

// Entry 1 wants another tag and entry 2 another contact type, so entering runs 0 and 3, in list
// order and after the plain enter event. The repeated Enter/Player entry is not merged with the
// first.
TEST_F(RoadTriggerTest, TriggersRaiseTheEnginesContactsAndRunTheirTaggedEvents) {
  engine::GameObject& zone = Make("zone");
  zone.AddComponent<engine::BoxCollider>().isTrigger = true;
  BaseTrigger& trigger = zone.AddComponent<BaseTrigger>();
  std::vector<std::string> log;
  trigger.OnEnter.Add([&](engine::Collider& c) { log.push_back("enter " + c.name()); });
  trigger.OnExit.Add([&](engine::Collider& c) { log.push_back("exit " + c.name()); });
  {
    // Holds back the creation call until the block ends, when all four settings are filled in.
    engine::CreationBatch batch(ctx);
    CustomEditorTrigger& custom = zone.AddComponent<CustomEditorTrigger>();
    const std::pair<TriggerType, const char*> settings[] = {{TriggerType::Enter, "Player"},
                                                            {TriggerType::Enter, "Car"},
                                                            {TriggerType::Exit, "Player"},
                                                            {TriggerType::Enter, "Player"}};
    custom._triggerSettings.resize(4);
    for (std::size_t i = 0; i < 4; ++i) {
      custom._triggerSettings[i]._triggerType = settings[i].first;
      custom._triggerSettings[i]._targetTag = settings[i].second;
      // The index is captured by value because the loop changes it; the log is shared by reference
      // and outlives the block.
      custom._triggerSettings[i]._event.AddListener(
          [&log, i] { log.push_back("event " + std::to_string(i)); });
    }
  }
  engine::GameObject& truck = Make("truck");
  truck.SetTag("Player");
  truck.transform().SetPosition({0, 0, -5});
  truck.AddComponent<engine::BoxCollider>();
  truck.AddComponent<engine::RigidBody>().isKinematic = true;

  // Contacts come with physics steps (0.02 s), not with every frame.
  Frames(3);
  EXPECT_TRUE(log.empty());
  truck.transform().SetPosition({0, 0, 0});
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"enter truck", "event 0", "event 3"}));
  log.clear();
  truck.transform().SetPosition({0, 0, 5});
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"exit truck", "event 2"}));
}

// The activator sets the necessary list to the given state, then the unnecessary list to its
// opposite. An object in both lists therefore ends opposite to the argument, and a null entry is
// skipped.
TEST_F(RoadTriggerTest, ActivatorsAndTheTutorialCarsTrigger) {
  engine::GameObject& a = Make("a");
  engine::GameObject& both = Make("both");
  engine::GameObject& b = Make("b");
  ObjectsActivator activator;
  activator.necessaryObjects = {&a, nullptr, &both};
  activator.unnecessaryObjects = {&b, &both};
  activator.SetActive(true);
  EXPECT_TRUE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  EXPECT_FALSE(both.activeSelf()) << "the second list wins";
  activator.SetActive(false);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(both.activeSelf());

  engine::GameObject& car = Make("car");
  // Kept inactive while the trigger reference is assigned, so the car can switch that collider off
  // when activation creates it.
  car.SetActive(false);
  engine::BoxCollider& trigger = car.AddComponent<engine::BoxCollider>();
  car.AddComponent<TutorialCar>()._carTrigger = &trigger;
  car.SetActive(true);
  EXPECT_FALSE(trigger.enabled()) << "off from the car's creation";
  car.GetComponent<TutorialCar>()->SetActiveCarTrigger(true);
  EXPECT_TRUE(trigger.enabled());
}

}  // namespace
}  // namespace towline
