/*
 * Checks how three settings switches decide the Christmas theme and what follows from it in a
 * scene. SetSwitches writes the switches into the settings, a GameThemeController created
 * afterwards reads them once, and activators created after that swap their two lists of objects if
 * the theme fits their type. That order is needed, as neither step looks again later. The last
 * test leaves the settings aside and drives a gift directly through trigger contacts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/GameThemeController.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

class ThemeTest : public testing::FoundationFixture {
 protected:
  // Edits a copy of the current document, so everything but the three switches keeps its value.
  // The assertions inside end only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void SetSwitches(bool christmas, bool environment, bool car) {
    ASSERT_TRUE(InstallGameSettings(ctx));
    nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
    auto& features = doc["gameplaySettings"]["christmasFeatures"];
    features["christmasOnOff"] = christmas;
    features["enviromentOnOff"] = environment;
    features["xmasCarOnOff"] = car;
    ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  }

  RunEventLog events{ctx};

  // An activator of `type` with one object of each list; true when it swapped.
  bool Acts(ChristmasType type) {
    engine::GameObject& xmas = Make("xmas");
    xmas.SetActive(false);
    engine::GameObject& plain = Make("plain");
    {
      engine::CreationBatch batch(ctx);  // the lists are data: set before its creation
      auto& activator = Make("activator").AddComponent<ChristmasObjectsActivator>();
      activator.christmasObjects = {&xmas};
      activator.notChristmasObjects = {&plain};
      activator.christmasType = type;
    }
    // Both objects must have flipped from the state set above; an activator that showed one and
    // left the other alone counts as not acting.
    return xmas.activeSelf() && !plain.activeSelf();
  }
};

TEST_F(ThemeTest, TheSwitchesGiveTheThemeAndActivatorsNeedChristmasWithEveryPartOfTheirType) {
  // raw follows from the environment and car switches alone, while seen is Nothing as long as
  // christmas is off. With (false, true, true) raw is All and seen is Nothing, and no activator
  // acts.
  struct Row {
    bool christmas, environment, car;
    ChristmasType seen;
    ChristmasType raw;
    const char* acting;  // Car, Environment, All, -1, Nothing: letter when it acts
  };
  const Row rows[] = {
      {false, false, false, ChristmasType::Nothing, ChristmasType::Nothing, "....."},
      {false, true, true, ChristmasType::Nothing, ChristmasType::All, "....."},
      {false, true, false, ChristmasType::Nothing, ChristmasType::Environment, "....."},
      {false, false, true, ChristmasType::Nothing, ChristmasType::Car, "....."},
      {true, false, false, ChristmasType::Nothing, ChristmasType::Nothing, "....N"},
      {true, true, false, ChristmasType::Environment, ChristmasType::Environment, ".E..N"},
      {true, false, true, ChristmasType::Car, ChristmasType::Car, "C...N"},
      {true, true, true, ChristmasType::All, ChristmasType::All, "CEA-N"},
  };
  // The order is that of the letters below and of the acting strings. The value -1 is none of the
  // named types; it acts only when both parts are on, as All does, whereas Nothing asks for no
  // part and acts whenever christmas is on.
  const ChristmasType activators[] = {ChristmasType::Car, ChristmasType::Environment,
                                      ChristmasType::All, static_cast<ChristmasType>(-1),
                                      ChristmasType::Nothing};
  const char letters[] = "CEA-N";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.christmas) + std::to_string(row.environment) +
                 std::to_string(row.car));
    ctx.DestroyAllImmediate();
    // Cleared for each row, so that the single theme event expected below can only come from this
    // row's controller.
    events.Clear();
    ASSERT_NO_FATAL_FAILURE(SetSwitches(row.christmas, row.environment, row.car));
    auto& theme = Make("theme").AddComponent<GameThemeController>();

    EXPECT_EQ(theme.Christmas(), row.christmas);
    EXPECT_EQ(theme.GetChristmasType(), row.seen);
    EXPECT_EQ(theme.RawChristmasType(), row.raw);
    EXPECT_EQ(GameThemeController::TypeOf(ctx), row.seen);
    ASSERT_EQ(events.Count("theme"), 1u);
    EXPECT_EQ(events.Named("theme")[0].Bool("christmas"), row.christmas);
    EXPECT_EQ(events.Named("theme")[0].Int("type"), static_cast<int>(row.seen));
    std::string acting;
    for (int i = 0; i < 5; ++i) acting += Acts(activators[i]) ? letters[i] : '.';
    EXPECT_EQ(acting, row.acting);
  }
}

TEST_F(ThemeTest, WithoutAControllerThereIsNoThemeAndALaterControllerReplacesTheEarlier) {
  EXPECT_FALSE(GameThemeController::IsChristmas(ctx));
  EXPECT_EQ(GameThemeController::TypeOf(ctx), ChristmasType::Nothing);
  // Even the type that asks for no part needs Christmas itself, and without a controller there is
  // none.
  EXPECT_FALSE(Acts(ChristmasType::Nothing));

  ASSERT_NO_FATAL_FAILURE(SetSwitches(true, true, false));
  auto& first = Make("first").AddComponent<GameThemeController>();
  ASSERT_NO_FATAL_FAILURE(SetSwitches(true, false, true));
  auto& second = Make("second").AddComponent<GameThemeController>();
  EXPECT_EQ(GameThemeController::s_InstObj(ctx), &second);
  EXPECT_EQ(GameThemeController::TypeOf(ctx), ChristmasType::Car);
  // The theme is read once: a later document changes no controller.
  ASSERT_NO_FATAL_FAILURE(SetSwitches(false, false, false));
  // The first controller keeps what it read at its creation, although two documents have been
  // applied since.
  EXPECT_EQ(first.GetChristmasType(), ChristmasType::Environment);
  EXPECT_TRUE(GameThemeController::IsChristmas(ctx));

  ctx.DestroyImmediate(second.gameObject());
  // Destroying the current controller does not bring back the earlier one, though that still
  // exists.
  EXPECT_EQ(GameThemeController::s_InstObj(ctx), nullptr);
  EXPECT_FALSE(GameThemeController::IsChristmas(ctx));
}

TEST_F(ThemeTest, AGiftCreatedWhenFirstActiveStartsWholeAndBurstsOnceAtAPressContact) {
  engine::GameObject& group = Make("christmas group");
  // Everything below is built under an inactive parent, so the gift's references are in place
  // before it first becomes active.
  group.SetActive(false);
  engine::GameObject& box = Make("gift", &group.transform());
  auto& collider = box.AddComponent<engine::BoxCollider>();
  collider.isTrigger = true;
  // Switched off here so that the check after activation proves the gift switches it on itself.
  collider.SetEnabled(false);
  auto& renderer = box.AddComponent<engine::MeshRenderer>();
  auto& particles = Make("burst", &box.transform()).AddComponent<engine::ParticleSystem>();
  // Without this the system could play on its own, and the play count would no longer stand for
  // bursts alone.
  particles.playOnAwake = false;
  auto& gift = box.AddComponent<ChristmasGift>();
  gift.visual = &renderer;
  gift.selfCollider = &collider;
  gift.deactivatePS = &particles;
  engine::GameObject& press = Make("press");
  press.SetTag("Press");
  auto& pressCollider = press.AddComponent<engine::BoxCollider>();
  engine::GameObject& truck = Make("truck");
  truck.SetTag("Player");
  auto& truckCollider = truck.AddComponent<engine::BoxCollider>();

  group.SetActive(true);
  EXPECT_TRUE(collider.enabled());
  EXPECT_FALSE(gift.IsDeactivated());

  // The truck touches the gift first and must leave it whole, since only an object tagged Press
  // sets it off.
  gift.OnTriggerEnter(truckCollider);
  EXPECT_FALSE(gift.IsDeactivated());
  EXPECT_TRUE(renderer.enabled());

  gift.OnTriggerEnter(pressCollider);
  // A second contact with the press must neither play the burst again nor send another event.
  gift.OnTriggerEnter(pressCollider);
  EXPECT_TRUE(gift.IsDeactivated());
  EXPECT_FALSE(renderer.enabled());
  EXPECT_EQ(particles.playCount(), 1);
  EXPECT_EQ(events.Count("gift"), 1u);
}

}  // namespace
}  // namespace towline
