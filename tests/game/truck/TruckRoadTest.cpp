// The truck meeting the road: the order of a crash's steps, bumps with and
// without cars, the stop before a switch against the finger and a disallow,
// the ads and the application pause braking a truck driven by hand, the
// tutorial car, path switches, speed zones and auto-move pause points.
#include "game/foundation/AdController.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;
using testing::Crash;

// Tests here follow one pattern: build the truck, set up what it meets, trigger the meeting, then
// read the truck's state and the recorded events. Most hand a collider straight to the side
// trigger or call the truck directly, which pins the moment of contact; the obstacle test instead
// lets physics steps find it. Time is counted in frames, 60 to the second, so checks sit a few
// frames either side of a deadline.
class TruckRoadTest : public testing::TruckTestBase {
 protected:
  // A road object of component T on a collider tagged `tag`.
  template <class T>
  T& RoadObject(const std::string& name, const std::string& tag) {
    // The collider is filed under the object's name, so a test that needs two objects must name
    // them differently or the second replaces the first in the map.
    engine::GameObject& object = Make(name);
    object.SetTag(tag);
    colliders[name] = &object.AddComponent<engine::BoxCollider>();
    colliders[name]->isTrigger = true;
    return object.AddComponent<T>();
  }
  // The car must already have been made with Car under this name, since at() throws otherwise. The
  // 40 frames let the hooking run on before the test goes further.
  void Hook(const std::string& name) {
    truck->AddToStack(*cars.at(name), true);
    Frames(40);
  }
  // Leaves the finger down, so whatever halts the truck later is tested against a held finger
  // unless the test lifts it.
  void DriveByHand(int frames = 70) {
    touch->FingerDown();
    Frames(frames);
  }

  std::map<std::string, engine::Collider*> colliders;
};

TEST_F(TruckRoadTest, AnObstacleKnocksOffFirstThenTheCrashSoundStopAndBumpComeOnce) {
  MakeTruck();
  truck->Drive()._splineController->SetAbsolutePosition(40.0f);  // the towed car off the truck
  Car("a", 100);
  Hook("a");
  // Clears what the hooking recorded, so the exact lists compared below hold the crash alone.
  ctx.Get<engine::Haptics>().ClearTaps();
  truckLog.clear();
  Obstacle& obstacle = RoadObject<Obstacle>("cone", "Obstacle");
  obstacle._playerSideCollisionSettings._loseCarCount = LoseCarCount::One;
  obstacle._playerFrontCollisionSettings._loseCarCount = LoseCarCount::One;
  // Two steps with the cone away from the truck come first, so that moving it onto the truck makes
  // both triggers meet it in the same step. Both sides are set to lose one car, yet a single
  // removal is expected.
  obstacle.transform().SetPosition({50.0f, 0.0f, 0.0f});
  obstacle.gameObject().AddComponent<engine::RigidBody>().isKinematic = true;
  RunSteps(2);
  obstacle.transform().SetPosition(truck->transform().position());
  RunSteps(1);  // side and front meet it in one step
  EXPECT_EQ(truckLog, (Strings{"remove:0", "stop after crash", "bump after crash"}));
  EXPECT_EQ(Sounded(), Strings{"crash"});
  // The only towed car was worth 100, so losing it leaves nothing.
  EXPECT_EQ(truck->MoneyCount(), 0);
  EXPECT_EQ(truck->CarsTaken(), 0);
  EXPECT_TRUE(truck->Drive().IsFlyAway());
}

// The loss is the damage cost times the front car's price: 0.1 of 100 takes 10 and leaves 90. With
// no car towed the loss is 0, but the bump is still reported.
struct BumpCase {
  const char* name;
  bool withCar;
  int lost;
  int money;
};

class TruckBumpTest : public TruckRoadTest, public ::testing::WithParamInterface<BumpCase> {};

TEST_P(TruckBumpTest, ABumpDentsTheFrontCarAndSendsTheMoneyLost) {
  MakeTruck();
  if (GetParam().withCar) {
    Car("a", 100);
    Hook("a");
  }
  RunEventLog run(ctx);
  Hummock& bump = RoadObject<Hummock>("bump", "Hummock");
  bump._damageCost = 0.1f;
  bump._analyticsId = "bump1";
  side->OnTriggerEnter(*colliders.at("bump"));
  // Only the last sound is compared, because nothing here clears what was recorded before the
  // bump.
  EXPECT_EQ(Sounded().back(), "bump");
  EXPECT_EQ(Crashes(), (std::vector<Crash>{{"front", "bump1", GetParam().lost}}));
  EXPECT_EQ(truck->MoneyCount(), GetParam().money);
  const auto reports = run.Named("obstacle");
  // Stops the test unless there is exactly one report, which keeps the reports[0] reads below in
  // range.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text("kind"), "bump1");
  EXPECT_EQ(reports[0].Text("effect"), "price");
  EXPECT_EQ(reports[0].Int("value"), GetParam().lost);
  EXPECT_EQ(reports[0].Text("contact"), "truck_bump");
  EXPECT_FALSE(reports[0].Bool("crashed"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TruckBumpTest,
                         ::testing::Values(BumpCase{"NoCars", false, 0, 0},
                                           BumpCase{"OneCar", true, 10, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class During { Held, Lifted, Disallowed };

// Moving and being allowed to move are checked apart: once the stop's time is up a lifted finger
// leaves the truck allowed but standing, while a disallow during the stop leaves it neither.
struct StopCase {
  const char* name;
  During during;
  bool movingAfter;
  bool allowedAfter;
};

class TruckStopTest : public TruckRoadTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TruckStopTest, AStopBeforeASwitchAllowsTheDriveAfterItsTimeUnlessDisallowed) {
  MakeTruck();
  DriveByHand();
  if (GetParam().during == During::Lifted) touch->FingerUp();
  truck->Stop(2.0f);
  EXPECT_FALSE(truck->IsMove());
  Frames(60);  // 1 s
  if (GetParam().during == During::Disallowed) truck->DisallowMove();
  EXPECT_FALSE(truck->IsMove());
  // 60 + 58 = 118 frames is just short of the 2 s stop, and the 4 frames after it make 122, just
  // past it.
  Frames(58);
  EXPECT_FALSE(truck->IsMove());
  Frames(4);  // past 2 s
  EXPECT_EQ(truck->IsMove(), GetParam().movingAfter);
  EXPECT_EQ(truck->Drive().IsAllowMove(), GetParam().allowedAfter);
  EXPECT_FALSE(truck->IsStopPending());
}

INSTANTIATE_TEST_SUITE_P(Cases, TruckStopTest,
                         ::testing::Values(StopCase{"Held", During::Held, true, true},
                                           StopCase{"Lifted", During::Lifted, false, true},
                                           StopCase{"DisallowedAt1s", During::Disallowed, false,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What happens to the truck one second into a two-second stop.
enum class Cut { NewStop, ForceStop, Crash, Init };

struct CutCase {
  const char* name;
  Cut cut;
  bool movingAt2s;  // just after the first stop's time, the finger still held
};

class TruckStopCutTest : public TruckRoadTest, public ::testing::WithParamInterface<CutCase> {};

// The first stop would end at frame 120, and the last check falls at frame 60 + 65 = 125. A truck
// moving there is wrong for every case but the crash, whose own course has it driving again by
// then.
TEST_P(TruckStopCutTest, ATimedStopsAllowDiesWithWhatTheTruckDoesNext) {
  MakeTruck();
  DriveByHand();
  truck->Stop(2.0f);
  Frames(60);
  switch (GetParam().cut) {
    case Cut::NewStop:
      truck->Stop(2.0f);
      break;
    case Cut::ForceStop:
      truck->ForceStop();
      break;
    case Cut::Crash:
      truck->OnCrush(RoadObject<Obstacle>("cone", "Obstacle"));
      break;
    case Cut::Init:
      truck->Init(road, MechanicType::Core, &level->transform(), 2, true);
      break;
  }
  // Only a new stop leaves a timer pending: its own, due at frame 180, so the truck still stands
  // at frame 125.
  EXPECT_EQ(truck->IsStopPending(), GetParam().cut == Cut::NewStop);
  Frames(65);
  EXPECT_EQ(truck->IsMove(), GetParam().movingAt2s);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruckStopCutTest,
                         ::testing::Values(CutCase{"NewStop", Cut::NewStop, false},
                                           CutCase{"ForceStop", Cut::ForceStop, false},
                                           CutCase{"Crash", Cut::Crash, true},
                                           CutCase{"Init", Cut::Init, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using AdList = CallbackList<>& (*)(engine::Context&);

// The list is held as a function taking the context, because the context exists only once the test
// is running.
struct AdCase {
  const char* name;
  AdList list;
  bool autoDrive;
};

class TruckAdTest : public TruckRoadTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(TruckAdTest, AnAdStopsOnlyATruckDrivenByHand) {
  MakeTruck();
  if (GetParam().autoDrive) {
    truck->AutoMoveToCar(Car("c", 10));
  } else {
    DriveByHand();
  }
  Frames(5);
  GetParam().list(ctx).Invoke();
  Frames(20);
  EXPECT_EQ(truck->IsMove(), GetParam().autoDrive);
  // The checks below concern braking, which an auto-driven truck is expected to ignore.
  if (GetParam().autoDrive) return;
  EXPECT_FLOAT_EQ(truck->Speed(), 0.0f);
  Frames(30);
  EXPECT_FALSE(truck->IsMove());  // the finger is still down: no new start
}

// Four callback lists, each run once by hand and once on auto drive.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruckAdTest,
    ::testing::Values(
        AdCase{"CompleteInterstitialHand", &AdController::s_OnCompleteInterstitial, false},
        AdCase{"CompleteInterstitialAuto", &AdController::s_OnCompleteInterstitial, true},
        AdCase{"CompleteRewardHand", &AdController::s_OnCompleteReward, false},
        AdCase{"CompleteRewardAuto", &AdController::s_OnCompleteReward, true},
        AdCase{"StartInterstitialHand", &AdController::s_OnStartInterstitial, false},
        AdCase{"StartInterstitialAuto", &AdController::s_OnStartInterstitial, true},
        AdCase{"StartRewardHand", &AdController::s_OnStartReward, false},
        AdCase{"StartRewardAuto", &AdController::s_OnStartReward, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TruckRoadTest, APauseWhileDrivingBrakesInATenthOfASecondAndOnlyATouchDrivesOn) {
  MakeTruck();
  DriveByHand();
  // Makes sure there is real speed to lose, or the braking check could pass on a truck that hardly
  // moved.
  ASSERT_GT(truck->Speed(), 5.0f);
  host.RequestPause(true);
  Frames(1);
  EXPECT_FALSE(truck->IsMove());
  // With the frame before, 7 frames or about 0.12 s, just over the tenth of a second allowed.
  Frames(6);
  EXPECT_FLOAT_EQ(truck->Speed(), 0.0f);
  host.RequestPause(false);
  Frames(30);
  EXPECT_FALSE(truck->IsMove());
  // The first touch was never lifted, so resuming with it held is not enough; this new press
  // starts the truck at once, before another frame runs.
  touch->FingerDown();
  EXPECT_TRUE(truck->IsMove());
}

TEST_F(TruckRoadTest, ATutorialCarHaltsTheTruckThenTellsTheTutorial) {
  MakeTruck();
  DriveByHand();
  Strings seen;
  truck->OnEnterTutorialCar.Add(
      [&](TutorialCar&) { seen.push_back(truck->IsMove() ? "moving" : "halted"); });
  RoadObject<TutorialCar>("tutorial", "TutorialCar");
  side->OnTriggerEnter(*colliders.at("tutorial"));
  EXPECT_EQ(seen, Strings{"halted"});
  Frames(1);
  EXPECT_FLOAT_EQ(truck->Speed(), 0.0f);
}

TEST_F(TruckRoadTest, APathSwitchGoesOffAndHandsOverTheBranchOnlyToAListener) {
  MakeTruck();
  auto& branch = Make("branch").AddComponent<engine::Spline>();
  int generated = 0;
  std::vector<engine::Spline*> handed;
  // The unlistened round must come first, as the listener added in the second stays on the truck.
  // Each round needs its own switch because the contact deactivates it.
  for (const bool listened : {false, true}) {
    const std::string name = listened ? "switch 2" : "switch 1";
    auto& fork = RoadObject<SwitchPathTrigger>(name, "SwitchPath");
    fork.otherPath = &branch;
    fork.OnGeneratePath.Add([&] { ++generated; });
    if (listened) truck->OnSwitchPath.Add([&](engine::Spline* s) { handed.push_back(s); });
    side->OnTriggerEnter(*colliders.at(name));
    EXPECT_FALSE(fork.gameObject().activeSelf());
    // Without a listener on the truck the switch still goes off, but its path is not generated.
    EXPECT_EQ(generated, listened ? 1 : 0);
  }
  EXPECT_EQ(handed, std::vector<engine::Spline*>{&branch});
}

TEST_F(TruckRoadTest, ASpeedZoneRaisesTheTopSpeedFromTheNextStart) {
  MakeTruck();
  // Entered while the truck stands, so the raised speed applies to the start that follows.
  side->OnEnterSpeedUp.Invoke(1.5f);
  DriveByHand(90);
  EXPECT_FLOAT_EQ(truck->Speed(), 15.0f);
}

TEST_F(TruckRoadTest, APausePointHoldsAnAutoDriveUntilItsTimeIsUp) {
  MakeTruck();
  truck->AutoMoveToCar(Car("c", 10));
  Frames(5);
  auto& pause = RoadObject<PauseAutoMoveTrigger>("pause", "PauseAutoMove");
  pause.continueAutoMove = ContinueAutoMove::OnTimer;
  pause.continueMoveDelay = 1.0f;
  side->OnTriggerEnter(*colliders.at("pause"));
  EXPECT_FALSE(truck->IsMove());
  // The pause holds the truck without ending the auto drive, which is why it can go on with no
  // touch.
  EXPECT_TRUE(truck->Drive().IsAutoMove());
  // 55 frames is about 0.92 s of the 1 s delay; 10 more make 65, about 1.08 s.
  Frames(55);
  EXPECT_FALSE(truck->IsMove());
  Frames(10);
  EXPECT_TRUE(truck->IsMove());
}

}  // namespace
}  // namespace towline
