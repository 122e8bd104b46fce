// The truck and an in-level gift box: the gift ring fills only once the
// truck stands inside the box's volume; a full ring asks the box for its
// video, and a finished video gives the stack unlimited capacity until the
// next level load. Leaving first shows no offer; a failed video changes
// nothing and the box can be offered again.
#include <string>

#include "engine/anim/Animation.h"
#include "engine/services/Ads.h"
#include "engine/ui/Graphic.h"
#include "game/levels/GiftBox.h"
#include "game/levels/LevelsComponents.h"
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

constexpr const char* kPlacement = "reward_unlimited_capacity";

class TruckGiftBoxTest : public testing::TruckTestBase {
 protected:
  TruckGiftBoxTest() { RegisterLevelsComponents(ctx); }

  void MakeAll() {
    MakeTruck(false, 1);
    Built([&] {
      engine::GameObject& ringObject = Make("gift ring", &truck->transform());
      engine::GameObject& visual = Make("gift ring visual", &ringObject.transform());
      giftRing = &ringObject.AddComponent<PassBarrierProgress>();
      giftRing->BarrierPassProgress.image = visual.AddComponent<engine::Image>();
      giftRing->Visual = visual;
      giftRing->FillSpeed = 2.0f;  // full in 0.5 s
      truck->giftBoxProgress = giftRing;
      engine::GameObject& boxObject = Make("gift box");
      boxObject.SetTag("GiftBox");
      boxCollider = &boxObject.AddComponent<engine::BoxCollider>();
      boxCollider->isTrigger = true;
      box = &boxObject.AddComponent<GiftBox>();
      box->locationNameRV = kPlacement;
      box->selfTrigger = *boxCollider;
      box->selfAnimation = boxObject.AddComponent<engine::Animation>();
    });
    Frames(1);
  }

  void EnterBox() { side->OnTriggerEnter(*boxCollider); }
  void ExitBox() { side->OnTriggerExit(*boxCollider); }
  void Stand() {
    touch->FingerUp();
    Settle();
  }
  bool Unlimited() const { return stack->Unlimited; }

  PassBarrierProgress* giftRing = nullptr;
  engine::BoxCollider* boxCollider = nullptr;
  GiftBox* box = nullptr;
  // Videos of the box's placement answered so far.
  int Videos() {
    int count = 0;
    for (const engine::AdRecord& r : ctx.Get<engine::Ads>().History())
      count += r.placement == kPlacement;
    return count;
  }
};

TEST_F(TruckGiftBoxTest,
       StandingInTheBoxFillsTheRingAndAFinishedVideoLiftsTheLimitUntilTheNextLoad) {
  MakeAll();
  touch->FingerDown();
  Frames(20);
  EnterBox();
  host.RunSeconds(1.0);
  EXPECT_EQ(giftRing->Fill(), 0.0f) << "no fill while driving";
  EXPECT_EQ(Videos(), 0);

  Stand();
  host.RunSeconds(1.0);
  EXPECT_EQ(Videos(), 1);
  host.RunSeconds(0.5);
  EXPECT_TRUE(Unlimited());
  EXPECT_FALSE(boxCollider->enabled()) << "the opened box no longer meets the truck";

  truck->OnLoadLevel(true);
  EXPECT_FALSE(Unlimited());
}

TEST_F(TruckGiftBoxTest, LeavingBeforeStandingShowsNoOffer) {
  MakeAll();
  touch->FingerDown();
  Frames(20);
  EnterBox();
  Frames(10);
  ExitBox();
  Stand();
  host.RunSeconds(2.0);
  EXPECT_EQ(Videos(), 0);
  EXPECT_EQ(giftRing->Fill(), 0.0f);
  EXPECT_FALSE(Unlimited());
}

TEST_F(TruckGiftBoxTest, AFailedVideoChangesNothingAndTheBoxIsOfferedAgain) {
  MakeAll();
  ctx.Get<engine::Ads>().Script(kPlacement, engine::AdOutcome::Failed);
  EnterBox();
  host.RunSeconds(1.5);
  EXPECT_EQ(Videos(), 1);
  EXPECT_FALSE(Unlimited());
  EXPECT_TRUE(boxCollider->enabled());

  ctx.Get<engine::Ads>().Script(kPlacement, engine::AdOutcome::Finished);
  ExitBox();
  host.RunSeconds(1.0);
  EnterBox();
  host.RunSeconds(1.5);
  EXPECT_EQ(Videos(), 2);
  EXPECT_TRUE(Unlimited());
}

TEST_F(TruckGiftBoxTest, ASecondEntryReplacesTheWaitingRoutine) {
  MakeAll();
  touch->FingerDown();
  Frames(20);
  EnterBox();
  EnterBox();
  ExitBox();
  Stand();
  host.RunSeconds(2.0);
  EXPECT_EQ(Videos(), 0) << "the exit stops the routine the second entry holds, and no other runs";
}

}  // namespace
}  // namespace towline
