// A skin's placement of the truck's parts: each group from the skin when its
// flag is set, from the truck's own placement otherwise.
#include "tests/game/truck/TruckFixture.h"

namespace towline {
namespace {

using engine::Vector3;

// Compares snapshots of the truck's placement before a skin, with it and after going back. The
// constructor prepares a skin with every flag set, ready before the test makes the truck, and
// Now() reads the live parts into a Placement. Comparing whole snapshots catches a part that is
// not put back.
class TruckSkinTest : public testing::TruckTestBase {
 protected:
  TruckSkinTest() : catalogue(ctx) {
    PlayerSkin placed;
    placed._id = 1;
    SkinSettings& s = placed.skinSettings;
    // Every group is switched on, while the values below fill only some fields of each; the others
    // keep the defaults of SkinSettings.
    s.changeLeftTrigger = s.changeRightTrigger = s.changeFrontTrigger = s.changeSideTrigger =
        s.changeBackTrigger = s.changeJoint = s.changeJointCollider = s.changePopups =
            s.changeSounds = true;
    s.leftCollectTriggerPosition = Vector3(-4.0f, 0.0f, 0.0f);
    s.rightCollectTriggerScale = Vector3(2.0f);
    s.frontTriggerPosition = Vector3(0.0f, 0.0f, 4.0f);
    s.sideTriggerPosition = Vector3(0.0f, 1.0f, 0.0f);
    s.sideTriggerScale = Vector3(3.0f);
    s.backTriggerPosition = Vector3(0.0f, 0.0f, -4.0f);
    s.jointAncor = Vector3(0.0f, 2.0f, 0.0f);
    s.jointColliderCenter = Vector3(0.0f, 0.5f, 0.0f);
    s.popupsPosition = Vector3(0.0f, 6.0f, 0.0f);
    // No clip is loaded: the test compares the reference's path alone.
    s.moveSound = engine::AssetRef<engine::AudioClip>("skin/engine.wav", nullptr);
    catalogue.Skins.push_back(placed);
    skins = &catalogue;
  }

  // The sound target has no settings of its own; its position and scale are expected to follow the
  // side trigger's.
  struct Placement {
    Vector3 left, rightScale, front, side, sideScale, soundTarget, soundTargetScale, back, anchor,
        centre, popups;
    std::string engineClip;
    bool operator==(const Placement&) const = default;
  };
  // The values are matched to the fields by position, so their order must stay that of Placement.
  // Most are Vector3, and two swapped ones would still compile.
  Placement Now() const {
    return {left->transform().localPosition(),
            right->transform().localScale(),
            front->transform().localPosition(),
            side->transform().localPosition(),
            side->transform().localScale(),
            truck->soundTargetTrigger->localPosition(),
            truck->soundTargetTrigger->localScale(),
            truck->backTrigger->localPosition(),
            truck->joint->anchor,
            truck->jointCollider->center,
            truck->popups->localPosition(),
            truck->moveSoundModule.CurrentMoveSound().path()};
  }

  // A member rather than a local of the constructor, because skins keeps a pointer to it.
  PlayerSkinsSO catalogue;
};

TEST_F(TruckSkinTest, ASkinWithEveryFlagPlacesEverythingAndOneWithNonePutsItAllBack) {
  MakeTruck();
  // Must be taken before the first SetSkin, as it is the truck's own placement that the default
  // skin has to restore.
  const Placement own = Now();
  int changes = 0;
  truck->OnChangeSkin.Add([&] { ++changes; });
  truck->SetSkin(1);
  const Placement placed = Now();
  EXPECT_EQ(placed.left, Vector3(-4.0f, 0.0f, 0.0f));
  EXPECT_EQ(placed.rightScale, Vector3(2.0f));
  EXPECT_EQ(placed.soundTarget, Vector3(0.0f, 1.0f, 0.0f));  // with the side trigger
  EXPECT_EQ(placed.soundTargetScale, Vector3(3.0f));
  EXPECT_EQ(placed.anchor, Vector3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(placed.popups, Vector3(0.0f, 6.0f, 0.0f));
  EXPECT_EQ(placed.engineClip, "skin/engine.wav");
  truck->SetSkin(0);  // the default skin: no flag set
  EXPECT_EQ(Now(), own);
  // One notice for each SetSkin, the return to the default included.
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace towline
