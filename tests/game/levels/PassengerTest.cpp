// The passenger stop's offer (free first, then a video), its reward, looks,
// timings and the truck's remarks, on the headless host's stepped clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/Ads.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/AdController.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/GameThemeController.h"
#include "game/levels/NPCMinigame.h"
#include "tests/game/foundation/FoundationFixture.h"
#include "tests/game/levels/DialoguePanelFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;

class PassengerTest : public testing::FoundationFixture {
 protected:
  // One frame is 0.05 s, so Frames(6) is 0.3 s. The tests check a little before and a little after
  // each deadline, with margins of at least a frame or two.
  PassengerTest() { host.SetFrameTime(0.05); }

  // Takes the current project settings as JSON, changes the few values under test and applies the
  // whole document as a remote answer. The non-const [] of nlohmann::json adds a missing key
  // silently, so a key spelled differently from the one the settings read would not fail here. A
  // failed ASSERT leaves this helper only; the calling test carries on.
  void Remote(std::vector<int> rewards, bool christmas = false, bool environment = false,
              bool car = false) {
    ASSERT_TRUE(InstallGameSettings(ctx));
    nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
    doc["gameplaySettings"]["rewardvideo"]["personinperil"] = rewards;
    // A reference into doc, so the writes below land in the document that is dumped at the end.
    auto& features = doc["gameplaySettings"]["christmasFeatures"];
    features["christmasOnOff"] = christmas;
    features["enviromentOnOff"] = environment;
    features["xmasCarOnOff"] = car;
    ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  }

  DialoguePanel& Panel(const std::string& name, engine::Transform* parent = nullptr) {
    return testing::MakeDialoguePanel(ctx, name, parent);
  }

  // Each look is a child object with its own dialogue panel beneath it, which lets a test tell
  // from the panel which look was chosen. Without the Christmas look, christmasVisual is left
  // unset.
  NpcController& Person(const std::string& name, bool withChristmas) {
    engine::GameObject& o = Make(name);
    auto& person = o.AddComponent<NpcController>();
    auto look = [&](const std::string& kind) {
      engine::GameObject& l = Make(name + " " + kind, &o.transform());
      auto& visual = l.AddComponent<NpcVisual>();
      visual.dialoguePanel = &Panel(name + " " + kind + " panel", &l.transform());
      return &visual;
    };
    person.standartVisual = look("standard");
    if (withChristmas) person.christmasVisual = look("christmas");
    return person;
  }

  // Builds the complete stop inside one batch. The delays of 1 s and 2 s are the ones the timing
  // tests count with: a fare is paid 3 s after it is accepted.
  NPCMinigame& MakeGame(int sceneReward = 7, int index = 0, bool christmasLooks = true) {
    engine::CreationBatch batch(ctx);
    game = &Make("stop").AddComponent<NPCMinigame>();
    game->_reward = sceneReward;
    game->GameSettingIndex = index;
    game->WalkAnimDelay = 1.0f;
    game->DisablePickupAnimCharacterDelay = 2.0f;
    screen = &Make("offer").AddComponent<NPCScreen>();
    // Hidden at first, so a visible screen proves that ShowOffer opened it.
    screen->gameObject().SetActive(false);
    screen->ButtonWithAd = &Make("with ad");
    screen->ButtonWithoutAd = &Make("without ad");
    screen->ButtonWithAdRewardText = screen->ButtonWithAd->AddComponent<engine::Text>();
    screen->ButtonWithoutAdRewardText = screen->ButtonWithoutAd->AddComponent<engine::Text>();
    game->RVScreen = screen;
    game->FirstCamera = Make("first").AddComponent<engine::VirtualCamera>();
    game->SecondCamera = Make("second").AddComponent<engine::VirtualCamera>();
    game->FirstCamera->SetEnabled(false);
    game->SecondCamera->SetEnabled(false);
    game->NpcPickup = &Person("waiting", christmasLooks);
    game->NpcDrop = &Person("arriving", christmasLooks);
    game->PickupNpcTransform = game->NpcPickup->transform();
    game->PickupNpcMovePoint = Make("pickup target").transform();
    // Three units from the start at 1.5 a second make a walk of 2 s.
    game->PickupNpcMovePoint->SetPosition({3.0f, 0.0f, 0.0f});
    game->PickupNPCWalkSpeed = 1.5f;
    game->PickupNpcVisual = &game->NpcPickup->gameObject();
    game->PickupNPCTrigger = Make("pickup").AddComponent<NPCPickupTrigger>();
    game->DropNPCTrigger = Make("drop").AddComponent<NPCDropTrigger>();
    // The starting layout: pickup point open and drop point closed, pickup barrier down and drop
    // barrier up. Accepting or declining an offer is checked against this.
    game->DropNPCTrigger->gameObject().SetActive(false);
    game->PickupBarrierTrigger = Make("pickup barrier").AddComponent<BaseTrigger>();
    game->DropBarrierTrigger = Make("drop barrier").AddComponent<BaseTrigger>();
    game->PickupBarrierTrigger->gameObject().SetActive(false);
    return *game;
  }

  // The count stands between the deny and close callbacks. All three write to the same log, so
  // their order can be compared as well as their presence.
  void Offer(int count) {
    game->ShowOffer([this] { log.push_back("apply"); }, [this] { log.push_back("deny"); }, count,
                    [this] { log.push_back("close"); });
  }
  Strings States() const {
    Strings out;
    for (const auto& e : events.Named("passenger")) out.push_back(e.Text("state"));
    return out;
  }
  engine::Ads& backend() { return ctx.Get<engine::Ads>(); }
  // Reads the object's own switch and not that of its parents.
  bool Active(engine::Component* c) const { return c->gameObject().activeSelf(); }

  NPCMinigame* game = nullptr;
  NPCScreen* screen = nullptr;
  Strings log;
  RunEventLog events{ctx};
};

TEST_F(PassengerTest, TheFirstOfferIsFreeAndLaterOnesPayOnlyAfterAFinishedVideo) {
  struct Row {
    const char* name;
    int count;
    engine::AdOutcome outcome;
    bool asksVideo;
    Strings log;
    bool screenStays;
  };
  // The free row stands first on purpose: its check needs an empty ad history, and the loop does
  // not clear one. A skipped or failed video leaves the log empty and the screen open, so the
  // player can still answer.
  const Row rows[] = {
      {"count 0", 0, engine::AdOutcome::Finished, false, {"close", "apply"}, false},
      {"count 1, finished", 1, engine::AdOutcome::Finished, true, {"close", "apply"}, false},
      {"count 1, skipped", 1, engine::AdOutcome::Skipped, true, {}, true},
      {"count 1, failed", 1, engine::AdOutcome::Failed, true, {}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    log.clear();
    Make("ads").AddComponent<AdController>();
    MakeGame();
    // Sets the video's outcome in advance, before the offer can ask for it. In the free row the
    // outcome is never used.
    backend().Script(NPCMinigame::kPaygate, r.outcome);
    Offer(r.count);
    EXPECT_TRUE(Active(screen));
    screen->Apply();
    Frames(6);
    // Longer than the 3 s of both delays, so a fare that is going to be paid has been paid by now.
    host.RunSeconds(3.5);
    EXPECT_EQ(log, r.log);
    EXPECT_EQ(!backend().History().empty(), r.asksVideo);
    EXPECT_EQ(Active(screen), r.screenStays);
    // Each row builds its own ad controller and stop, so the old ones are removed first.
    ctx.DestroyAllImmediate();
  }
}

TEST_F(PassengerTest, TheFirstAnswerHolds) {
  Make("ads").AddComponent<AdController>();
  MakeGame();
  // Keeps the video unfinished until Resolve, which leaves room for Deny to come in while it is
  // still running.
  backend().Hold(NPCMinigame::kPaygate);
  Offer(1);
  screen->Apply();
  screen->Deny();
  Frames(3);
  // True means a video was really pending, so the Deny did meet an unfinished one.
  ASSERT_TRUE(backend().Resolve(NPCMinigame::kPaygate, engine::AdOutcome::Finished));
  host.RunSeconds(4.0);
  EXPECT_EQ(log, (Strings{"deny", "close"}));  // the late video pays nothing

  log.clear();
  Offer(0);
  // With count 0 there is no video to wait for: Apply is the answer at once and the Deny after it
  // is ignored.
  screen->Apply();
  screen->Deny();
  host.RunSeconds(4.0);
  EXPECT_EQ(log, (Strings{"close", "apply"}));
  // The event log runs over both offers, while log was cleared between them.
  EXPECT_EQ(States(), (Strings{"offer", "declined", "offer", "accepted"}));
}

TEST_F(PassengerTest, TheRewardComesFromTheRemoteListWhenTheIndexIsInside) {
  const struct {
    int index;
    // The list holds three rewards, so 3 is the first index past its end. Both 3 and -1 fall back
    // to the scene's 7, while 0 and 1 read 100 and 200.
    int reward;
  } rows[] = {{3, 7}, {-1, 7}, {1, 200}, {0, 100}};
  Remote({100, 200, 300});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(MakeGame(7, r.index).Reward(), r.reward);
  }
}

TEST_F(PassengerTest, TheButtonsShowTheRewardAndTheVideoButtonOnlyAfterTheFirstPassenger) {
  // The index of -1 lies outside any list, which makes the scene's 250 the reward.
  MakeGame(250, -1);
  Offer(0);
  // Both texts are filled in whichever button shows, so the check covers the hidden one too.
  EXPECT_EQ(screen->ButtonWithAdRewardText->text, "+$250");
  EXPECT_EQ(screen->ButtonWithoutAdRewardText->text, "+$250");
  EXPECT_FALSE(screen->ButtonWithAd->activeSelf());
  EXPECT_TRUE(screen->ButtonWithoutAd->activeSelf());
  // A second offer over the open one must swap the buttons, not just add the other.
  Offer(2);
  EXPECT_TRUE(screen->ButtonWithAd->activeSelf());
  EXPECT_FALSE(screen->ButtonWithoutAd->activeSelf());
}

TEST_F(PassengerTest,
       PeopleWearTheChristmasLookOnlyWithTheEnvironmentPartAndKeepTheirOwnWithoutOne) {
  const struct {
    const char* name;
    bool environment;
    bool car;
    bool lookSet;
    // The expected result. The general Christmas switch is on in every row, so the rows differ in
    // the two parts and in whether a Christmas look exists. The car part alone changes nothing,
    // and a person without the look keeps the standard one even with everything on.
    bool christmas;
  } rows[] = {
      {"nothing", false, false, true, false},     {"car", false, true, true, false},
      {"environment", true, false, true, true},   {"all", true, true, true, true},
      {"all, no look", true, true, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Remote({}, true, r.environment, r.car);
    // Comes after the remote settings are applied and before the people are made.
    Make("theme").AddComponent<GameThemeController>();
    MakeGame(7, 0, r.lookSet);
    NpcController& person = *game->NpcPickup;
    EXPECT_EQ(person.standartVisual->gameObject().activeSelf(), !r.christmas);
    // The remark for being ignored has to appear on the look that is worn, as the other one's
    // panel belongs to a hidden object.
    EXPECT_EQ(game->IgnoreDialoguePanel(),
              (r.christmas ? person.christmasVisual : person.standartVisual)->GetDialoguePanel());
    ctx.DestroyAllImmediate();
  }
}

// Counted from Apply: at 0.9 s the first camera still holds, at 1.1 s the second has taken over,
// at 2.9 s nothing is paid, and at 3.1 s the fare is paid and the second camera is off.
TEST_F(PassengerTest, TheFarePaysAfterBothDelaysWhileTheCamerasHandOver) {
  MakeGame();
  Offer(0);
  EXPECT_TRUE(game->FirstCamera->enabled());
  EXPECT_FALSE(Active(game->DropBarrierTrigger.Get()));
  screen->Apply();
  // The points change over at once, without waiting for either delay.
  EXPECT_FALSE(Active(game->PickupNPCTrigger.Get()));
  EXPECT_TRUE(Active(game->DropNPCTrigger.Get()));
  host.RunSeconds(0.9);
  EXPECT_TRUE(game->FirstCamera->enabled());
  host.RunSeconds(0.2);
  EXPECT_FALSE(game->FirstCamera->enabled());
  EXPECT_TRUE(game->SecondCamera->enabled());
  // The pickup barrier comes up with the change of cameras, not with the answer.
  EXPECT_TRUE(Active(game->PickupBarrierTrigger.Get()));
  host.RunSeconds(1.8);
  EXPECT_EQ(log, (Strings{"close"}));
  host.RunSeconds(0.2);
  EXPECT_EQ(log, (Strings{"close", "apply"}));
  EXPECT_FALSE(game->SecondCamera->enabled());
  host.RunSeconds(2.0);  // turned and walked 3 units at 1.5 a second
  EXPECT_FALSE(game->PickupNpcVisual->activeSelf());
}

TEST_F(PassengerTest, DecliningClosesBothPointsAndOpensBothBarriers) {
  MakeGame();
  Offer(0);
  screen->Deny();
  // Declining reports deny before close, whereas accepting closes first and pays later. No time
  // needs to pass.
  EXPECT_EQ(log, (Strings{"deny", "close"}));
  EXPECT_FALSE(Active(screen));
  EXPECT_FALSE(Active(game->PickupNPCTrigger.Get()));
  EXPECT_FALSE(Active(game->DropNPCTrigger.Get()));
  EXPECT_TRUE(Active(game->PickupBarrierTrigger.Get()));
  EXPECT_TRUE(Active(game->DropBarrierTrigger.Get()));
}

class RemarkTest : public PassengerTest {
 protected:
  // Puts three separate panels under the truck, so a test can see which kind of remark is showing.
  // The keys are taken by value and moved into the controller.
  NPCDialogueController& MakeRemarks(NPCDialogueController::Keys rideKeys) {
    engine::GameObject& truck = Make("truck");
    remarks = &truck.AddComponent<NPCDialogueController>();
    remarks->RideDialoguesKeys = std::move(rideKeys);
    remarks->RideDialoguePanel = &Panel("ride", &truck.transform());
    remarks->CrashDialoguePanel = &Panel("crash", &truck.transform());
    remarks->PickupDialoguePanel = &Panel("pickup", &truck.transform());
    return *remarks;
  }
  bool RideShown() const { return remarks->RideDialoguePanel->Shown(); }

  NPCDialogueController* remarks = nullptr;
};

TEST_F(RemarkTest, RideRemarksComeEveryDelayForTheirDurationUntilStopped) {
  MakeRemarks({"Npc/Ride1"});
  remarks->StartRideDialogues();
  remarks->StartRideDialogues();  // a second start keeps one routine
  // The first remark waits for a full delay of 15 s: nothing at 14.9 s, shown at 15.1 s.
  host.RunSeconds(14.9);
  EXPECT_FALSE(RideShown());
  host.RunSeconds(0.2);
  EXPECT_TRUE(RideShown());
  host.RunSeconds(1.0);
  EXPECT_FALSE(RideShown());
  // Now at 30.1 s. The second remark is already up, so the 15 s run from one remark's start to the
  // next, not from the end of the last one.
  host.RunSeconds(14.0);
  EXPECT_TRUE(RideShown());
  // Two routines would have logged four remarks by now.
  EXPECT_EQ(events.Named("remark").size(), 2u);
  remarks->StopRideDialogues();
  EXPECT_FALSE(RideShown());
  // Long enough for two more remarks, had the routine survived the stop.
  host.RunSeconds(31.0);
  EXPECT_EQ(events.Named("remark").size(), 2u);
}

TEST_F(RemarkTest, AnEmptyListSaysSoAndAMissingOrHiddenPanelSaysNothing) {
  MakeRemarks({});
  remarks->StartRideDialogues();
  host.RunSeconds(15.1);
  EXPECT_EQ(remarks->RideDialoguePanel->DiaulogueText->text, NPCDialogueController::kEmptyList);
  remarks->DropDialogue(nullptr);
  DialoguePanel& hidden = Panel("hidden");
  hidden.gameObject().SetActive(false);
  // The panel exists but its object is inactive, so the remark is dropped just like the one with a
  // null panel above.
  remarks->IgnoreDialogue(&hidden);
  EXPECT_FALSE(hidden.Shown());
  // The one event is the ride remark with the empty-list text; the two dropped remarks log
  // nothing.
  EXPECT_EQ(events.Named("remark").size(), 1u);
}

TEST_F(RemarkTest, ACrashRemarkHidesTheRideRemark) {
  MakeRemarks({"Npc/Ride1"});
  remarks->StartRideDialogues();
  host.RunSeconds(15.1);
  ASSERT_TRUE(RideShown());
  remarks->CrashDialogue();
  EXPECT_FALSE(RideShown());
  EXPECT_TRUE(remarks->CrashDialoguePanel->Shown());
  // The crash remark leaves by itself after about a second. The ride routine's next turn is far
  // off, so it cannot interfere.
  host.RunSeconds(1.1);
  EXPECT_FALSE(remarks->CrashDialoguePanel->Shown());
}

}  // namespace
}  // namespace towline
