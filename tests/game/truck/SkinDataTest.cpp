// The game's skin catalogue: a tow skin and a carrier skin whose bodies and
// wheels hold what the truck reads from them.
#include "engine/data/AssetRegistry.h"
#include "game/GameSetup.h"
#include "game/truck/VisualModule.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// Loads the shipped catalogue and wires a visual module by hand to two empty parents, so skins can
// be built without a whole truck.
class SkinDataTest : public engine::testing::EngineFixture {
 protected:
  SkinDataTest() {
    RegisterGameTypes(ctx);
    catalogue = ctx.Get<engine::AssetRegistry>().Load<PlayerSkinsSO>("truck/skins.json");
    base = &Make("base").transform();
    visual.PlayerSkins = {"truck/skins.json", catalogue};
    visual.BodySkinParent = Make("body", base).transform();
    visual.WheelsSkinParent = Make("wheels", base).transform();
  }

  PlayerSkinsSO* catalogue = nullptr;
  engine::Transform* base = nullptr;
  VisualModule visual;
};

TEST_F(SkinDataTest, TheCatalogueHoldsATowSkinAndACarrierSkin) {
  // The lines below read through the catalogue, so the test stops here if it did not load.
  ASSERT_NE(catalogue, nullptr);
  EXPECT_TRUE(catalogue->SkinExists(0));
  EXPECT_TRUE(catalogue->SkinExists(1));
  EXPECT_EQ(catalogue->SkinDefault().ID(), 0);
  const SkinSettings carrier = catalogue->GetSkin(1).SkinSettings();
  EXPECT_TRUE(carrier.changeSideTrigger && carrier.changeBackTrigger && carrier.changePopups);
  const SkinSettings tow = catalogue->GetSkin(0).SkinSettings();
  EXPECT_FALSE(tow.changeSideTrigger || tow.changeBackTrigger || tow.changeSounds);
}

// Both rows use the same module, so the second skin also replaces a first one that has been
// initialised and animated.
TEST_F(SkinDataTest, EachSkinBuildsABodyAndWheelsWithEveryPartSet) {
  for (const auto& [id, carrier, length] :
       std::vector<std::tuple<int, bool, float>>{{0, false, 5.0f}, {1, true, 7.0f}}) {
    visual.SetSkin(id);
    visual.Init(base);
    const PlayerSkin skin = visual.CurrentSkin();
    ASSERT_NE(skin.Body(), nullptr) << id;
    ASSERT_NE(skin.Wheels(), nullptr) << id;
    const StackSettings stack = skin.StackSettings();
    EXPECT_EQ(stack.canTakeOnCar, carrier) << id;
    EXPECT_EQ(stack.length, length) << id;
    ASSERT_TRUE(stack.holderPoint) << id;
    // The holder point must belong to the copy that was built, under its own body, so that cars
    // placed on it move with the truck.
    EXPECT_TRUE(stack.holderPoint->IsChildOf(skin.Body()->transform()));
    const SkinBody& body = *skin.Body();
    EXPECT_EQ(body.CapacityUpgradeActivateGO.size(), 4u) << id;
    EXPECT_FALSE(body.CapacityUpgradeLevelColors.empty()) << id;
    EXPECT_FALSE(body.SpeedUpgradeLevelColors.empty()) << id;
    const PlayerParticlesModule& ps = body.particlesModule;
    EXPECT_TRUE(ps.movePS && ps.stopPS && ps.addCarPS && ps.superSpeedPS && ps.upgradeSpeedPS &&
                ps.upgradeCapacityPS)
        << id;
    ASSERT_EQ(visual.Wheels().size(), 4u) << id;
    int trails = 0;
    for (const auto& wheel : visual.Wheels()) {
      EXPECT_TRUE(wheel->_visual);
      // Wheels that draw no trail may be anywhere; those that do must lie behind the origin, at
      // negative z, and there must be exactly two.
      if (!wheel->_isDrawTrail) continue;
      ++trails;
      EXPECT_LT(wheel->transform().localPosition().z, 0.0f) << "only rear wheels leave trails";
    }
    EXPECT_EQ(trails, 2) << id;

    visual.StartMoveAnimation();
    for (const auto& wheel : visual.Wheels()) {
      // After the start of a move a wheel has a trail exactly when it is marked to draw one.
      EXPECT_EQ(wheel->CurrentTrail() != nullptr, wheel->_isDrawTrail) << id;
    }
    EXPECT_TRUE(ps.movePS->isPlaying());
    // Ends the trails before the next row replaces the wheels that draw them.
    visual.StopDrawTrails();
  }
  // Runs two frames before reading the log, so errors from the built parts' own updates are seen
  // too.
  Frames(2);
  for (const auto& e : ctx.log().Captured()) {
    EXPECT_NE(e.level, engine::LogLevel::Error) << e.message;
  }
}

}  // namespace
}  // namespace towline
