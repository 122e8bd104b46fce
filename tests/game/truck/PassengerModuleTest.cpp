// The truck with its passenger module at a stop: the wait for the standstill,
// the ring, the offer and its answers, drive-through, drop-off, crash and the
// stored count.
#include "engine/data/KeyValueStore.h"
#include "engine/render/TextMesh.h"
#include "engine/services/Ads.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/NPCMinigame.h"
#include "game/levels/Obstacle.h"
#include "tests/game/levels/DialoguePanelFixture.h"
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

// Puts a truck next to a passenger stop and plays a visit through it. Trigger events raised on the
// truck's front lead to a wait for the standstill, then the ring fills, the offer screen opens,
// and Apply or Deny answers it. Results are read from the module, the money, the dialogue panels
// and the passenger events. A test calls MakeAll before anything else, as the pointers are null
// until then.
class PassengerModuleTest : public testing::TruckTestBase {
 protected:
  void MakeAll(bool passengers = true) {
    // Must be set before MakeTruck, which builds the truck with or without the module accordingly.
    withPassengers = passengers;
    MakeTruck();
    {
      // The batch ends with this scope, after the stop, its person and its triggers have been
      // linked to one another.
      engine::CreationBatch batch(ctx);
      game = &Make("stop").AddComponent<NPCMinigame>();
      game->_reward = 250;
      game->WalkAnimDelay = 1.0f;
      game->DisablePickupAnimCharacterDelay = 1.0f;
      screen = &Make("offer").AddComponent<NPCScreen>();
      // Offered reads this active flag, so the screen has to start hidden.
      screen->gameObject().SetActive(false);
      game->RVScreen = screen;
      engine::GameObject& person = Make("waiting");
      game->NpcPickup = person.AddComponent<NpcController>();
      auto& look = Make("look", &person.transform()).AddComponent<NpcVisual>();
      look.dialoguePanel = &Panel("waiting panel");
      game->NpcPickup->standartVisual = look;
      pickup = &Make("pickup").AddComponent<NPCPickupTrigger>();
      drop = &Make("drop").AddComponent<NPCDropTrigger>();
      pickup->Npc = game;
      drop->Npc = game;
      game->PickupNPCTrigger = pickup;
      game->DropNPCTrigger = drop;
    }
    // There is no module to wire up, and remarks stays null, so a test without passengers must not
    // use it.
    if (!passengers) return;
    InteractionWithNpsModule& m = *truck->PassengerModule();
    engine::GameObject& ringObject = Make("passenger ring");
    engine::GameObject& visual = Make("passenger ring visual", &ringObject.transform());
    auto& passRing = ringObject.AddComponent<PassBarrierProgress>();
    passRing.BarrierPassProgress.image = visual.AddComponent<engine::Image>();
    passRing.Visual = visual;
    // Fills the ring in about one second, which is why the tests wait 1.3 seconds for an offer.
    passRing.FillSpeed = 1.0f;
    m.NPCPickupProgress = passRing;
    remarks = &truck->gameObject().AddComponent<NPCDialogueController>();
    remarks->RideDialoguePanel = &Panel("ride");
    remarks->CrashDialoguePanel = &Panel("crash");
    remarks->PickupDialoguePanel = &Panel("pickup remark");
    m.DialogueController = remarks;
    Frames(1);
  }

  DialoguePanel& Panel(const std::string& name) { return testing::MakeDialoguePanel(ctx, name); }

  InteractionWithNpsModule& Module() { return *truck->PassengerModule(); }
  // Raises the event directly instead of driving into the trigger, so position plays no part.
  void EnterPickup() { front->OnEnterPickupNPCTrigger.Invoke(*pickup); }
  void ExitPickup() { front->OnExitPickupNPCTrigger.Invoke(*pickup); }
  bool Offered() const { return screen->gameObject().activeSelf(); }
  // The reported states in the order they came, so a comparison also checks the sequence.
  Strings States() const {
    Strings out;
    for (const auto& e : events.Named("passenger")) out.push_back(e.Text("state"));
    return out;
  }
  // Lifting the finger lets the truck come to rest; the wait then covers the filling of the ring
  // with some margin.
  void StopAndFill() {
    touch->FingerUp();
    host.RunSeconds(1.3);
  }

  NPCMinigame* game = nullptr;
  NPCScreen* screen = nullptr;
  NPCPickupTrigger* pickup = nullptr;
  NPCDropTrigger* drop = nullptr;
  NPCDialogueController* remarks = nullptr;
  RunEventLog events{ctx};
};

// The flag means something different in the tests that use it: counting a decline, or having a
// rider aboard.
class PassengerModuleFlagTest : public PassengerModuleTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_F(PassengerModuleTest, AStopAtThePointOffersAndTheAcceptedPassengerPaysRidesAndCounts) {
  MakeAll();
  touch->FingerDown();
  Frames(30);
  EnterPickup();
  // Long enough to fill the ring twice, so the missing offer is due to the truck still moving.
  host.RunSeconds(2.0);
  EXPECT_FALSE(Offered());  // still driving
  StopAndFill();
  ASSERT_TRUE(Offered());
  // The offer ends the wait at the point, and the truck is held until the answer has played out.
  EXPECT_EQ(truck->WaitingPickup(), nullptr);
  EXPECT_FALSE(truck->Drive().IsAllowMove());
  const int before = truck->GlobalMoneyCount();
  screen->Apply();
  // The two delays of one second add up to 2: nothing is paid at 1.9 seconds, and the 250 are
  // there at 2.1.
  host.RunSeconds(1.9);
  EXPECT_EQ(truck->GlobalMoneyCount(), before);
  host.RunSeconds(0.2);
  EXPECT_EQ(truck->GlobalMoneyCount(), before + 250);
  EXPECT_TRUE(truck->Drive().IsAllowMove());
  EXPECT_TRUE(Module().PickedNPC);
  EXPECT_EQ(Module().NPCPickupCount, 1);
  EXPECT_TRUE(remarks->RidesRemarks());
  const auto money = events.Named("money");
  ASSERT_FALSE(money.empty());
  EXPECT_EQ(money.back().Text("reason"), "passenger");

  EXPECT_EQ(ctx.Get<engine::KeyValueStore>().GetInt(InteractionWithNpsModule::kCountKey, -1),
            -1);  // only Save stores
  truck->Save();
  // A new module reads the count back from the store, which shows that Save wrote it.
  InteractionWithNpsModule fresh;
  fresh.Init(*truck);
  EXPECT_EQ(fresh.NPCPickupCount, 1);
}

TEST_F(PassengerModuleTest, OnceAPassengerWasTakenTheNextOfferWaitsForItsVideo) {
  auto& backend = ctx.Get<engine::Ads>();
  // Keeps the video open until Resolve, so the test can look at the moment in between.
  backend.Hold(NPCMinigame::kPaygate);
  MakeAll();
  EnterPickup();
  host.RunSeconds(1.3);
  screen->Apply();
  host.RunSeconds(2.2);
  ASSERT_EQ(Module().NPCPickupCount, 1);
  EXPECT_TRUE(backend.HeldPlacements().empty());  // the first one was free

  // Leaving and entering again is what brings the second offer.
  ExitPickup();
  EnterPickup();
  host.RunSeconds(1.3);
  ASSERT_TRUE(Offered());
  screen->Apply();
  Frames(2);
  EXPECT_EQ(backend.HeldPlacements(), Strings{NPCMinigame::kPaygate});
  // No second "accepted" yet: while the video is held, the passenger has not been taken.
  EXPECT_EQ(States(), (Strings{"offer", "accepted", "offer"}));
  ASSERT_TRUE(backend.Resolve(NPCMinigame::kPaygate, engine::AdOutcome::Finished));
  host.RunSeconds(2.7);
  EXPECT_EQ(States(), (Strings{"offer", "accepted", "offer", "accepted"}));
  EXPECT_EQ(Module().NPCPickupCount, 2);
}

// A second entry replaces the wait of the first: leaving the point ends the
// only one, so no orphan offers the passenger at the next stop.
TEST_F(PassengerModuleTest, ASecondEntryKeepsOneWaitAndLeavingEndsIt) {
  MakeAll();
  touch->FingerDown();
  Frames(30);
  auto noop = [] {};
  Module().EnterNPCPickup(pickup, noop, noop);
  Module().EnterNPCPickup(pickup, noop, noop);
  Frames(5);
  Module().ExitNPCPickup(pickup, false);
  touch->FingerUp();
  // Three seconds at a standstill would fill the ring for any wait still running.
  host.RunSeconds(3.0);
  EXPECT_FALSE(Offered());
  EXPECT_TRUE(States().empty());
}

TEST_P(PassengerModuleFlagTest, ADeclineCountsOnlyWhenToldTo) {
  const bool counts = GetParam();
  MakeAll();
  Module().CountNpcPickupOnDeny = counts;
  EnterPickup();
  host.RunSeconds(1.3);
  ASSERT_TRUE(Offered());
  screen->Deny();
  // The setting affects the count alone: either way nobody rides, the truck may drive again and
  // the person's remark is shown.
  EXPECT_EQ(Module().NPCPickupCount, counts ? 1 : 0);
  EXPECT_FALSE(Module().PickedNPC);
  EXPECT_TRUE(truck->Drive().IsAllowMove());
  EXPECT_TRUE(game->IgnoreDialoguePanel()->Shown());
}

TEST_F(PassengerModuleTest, PressingBeforeTheRingIsFullDrainsItAndLiftingAgainFillsFromEmpty) {
  MakeAll();
  EnterPickup();
  host.RunSeconds(0.5);
  touch->FingerDown();
  Frames(2);
  host.RunSeconds(1.0);
  EXPECT_FALSE(Offered());
  touch->FingerUp();
  // Had the first half second been kept, 0.5 + 0.8 would have filled the ring. From empty, 0.8
  // falls short and the next 0.5 completes it.
  host.RunSeconds(0.8);
  EXPECT_FALSE(Offered());
  host.RunSeconds(0.5);
  EXPECT_TRUE(Offered());
  EXPECT_EQ(States(), Strings{"offer"});  // the drive-off ignored nobody
}

TEST_P(PassengerModuleFlagTest, DrivingThroughSendsTheWaitingPersonOffUnlessAPassengerRides) {
  const bool riding = GetParam();
  MakeAll();
  // Set directly, as if a passenger had been taken earlier, so no offer has to be played first.
  Module().PickedNPC = riding;
  touch->FingerDown();
  Frames(30);
  EnterPickup();
  Frames(10);
  // Leaves without having stopped. With a rider aboard the person is neither reported as ignored
  // nor given a remark.
  ExitPickup();
  EXPECT_EQ(States(), riding ? Strings{} : Strings{"ignored"});
  EXPECT_EQ(game->IgnoreDialoguePanel()->Shown(), !riding);
  EXPECT_EQ(truck->WaitingPickup(), nullptr);
}

TEST_F(PassengerModuleTest, TheDropOffRingLetsThePassengerOutAndEndsTheRideRemarks) {
  MakeAll();
  Module().PickedNPC = true;
  // Started by hand because no pickup took place; otherwise their end at the drop-off would prove
  // nothing.
  remarks->StartRideDialogues();
  front->OnEnterDropNPCTrigger.Invoke(*drop);
  host.RunSeconds(1.3);
  EXPECT_FALSE(Module().PickedNPC);
  EXPECT_FALSE(remarks->RidesRemarks());
  EXPECT_EQ(States(), Strings{"dropped"});
}

TEST_P(PassengerModuleFlagTest, ACrashRemarksOnlyWithARiderAndAlwaysEmptiesTheRing) {
  const bool riding = GetParam();
  MakeAll();
  Module().PickedNPC = riding;
  EnterPickup();
  // Fills the ring about halfway, so that the 0 after the crash is a real change.
  host.RunSeconds(0.5);
  truck->OnCrush(Make("obstacle").AddComponent<Obstacle>());
  EXPECT_EQ(remarks->CrashDialoguePanel->Shown(), riding);
  EXPECT_EQ(Module().NPCPickupProgress->Fill(), 0.0f);
}

TEST_F(PassengerModuleTest, ATruckWithoutTheModuleMeetsNoPassengers) {
  MakeAll(false);
  // The event is raised all the same; without the module it must have no effect and report
  // nothing.
  EnterPickup();
  host.RunSeconds(2.0);
  EXPECT_FALSE(Offered());
  EXPECT_TRUE(States().empty());
}

// Runs the flag tests once with false and once with true.
INSTANTIATE_TEST_SUITE_P(Both, PassengerModuleFlagTest, ::testing::Bool());

}  // namespace
}  // namespace towline
