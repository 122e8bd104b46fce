/*
 * Loads the real road prefabs from their data and checks that each has the tags, components and
 * links its game code relies on. The fixture registers the component and asset types, and Place
 * turns a prefab path into a live object. One table covers what the road objects have in common;
 * the later tests play single prefabs through their main action on the stepped clock. The shower
 * and crusher tests also register the truck's components, and do so before placing anything.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimationData.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraComponents.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/particles/ParticleComponents.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/RemoteSettings.h"
#include "engine/spline/SplineComponents.h"
#include "engine/tween/TweenComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/interface/InterfaceComponents.h"
#include "game/interface/RewardPanel.h"
#include "game/interface/TouchController.h"
#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/GiftBox.h"
#include "game/levels/LevelsComponents.h"
#include "game/levels/MoneyShower.h"
#include "game/levels/Obstacle.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/TutorialCar.h"
#include "game/levels/Yardstick.h"
#include "game/truck/CollectebleTruck.h"
#include "game/truck/TruckComponents.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class RoadPrefabTest : public engine::testing::EngineFixture {
 protected:
  // Prefab data can only be turned into components whose types are known, so the registration has
  // to be finished before the first Place. A new kind of component in a prefab needs its
  // registration here, or in the test that loads it.
  RoadPrefabTest() {
    auto& registry = ctx.Get<engine::ComponentRegistry>();
    auto& assets = ctx.Get<engine::AssetRegistry>();
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterRenderAssets(assets);
    engine::RegisterAnimComponents(registry);
    engine::RegisterAnimAssets(assets);
    engine::RegisterUiComponents(registry);
    engine::RegisterSplineComponents(registry);
    engine::RegisterCameraComponents(registry);
    engine::RegisterTweenComponents(registry);
    engine::RegisterParticleComponents(registry);
    engine::RegisterAudioComponents(registry);
    engine::RegisterAudioAssets(assets);
    RegisterLevelsComponents(ctx);
    RegisterInterfaceComponents(ctx);
  }

  // Returns a fresh instance, so a test may change it freely. If the prefab or its root is missing
  // it records a failure and returns null, which every caller checks with ASSERT_NE before going
  // on.
  engine::GameObject* Place(const std::string& path) {
    engine::Prefab* prefab = ctx.Get<engine::AssetRegistry>().Load<engine::Prefab>(path);
    if (prefab == nullptr || prefab->Root() == nullptr) {
      ADD_FAILURE() << path << " does not load";
      return nullptr;
    }
    return engine::Instantiate(*prefab);
  }
};

TEST_F(RoadPrefabTest, EveryRoadObjectLoadsWithItsTagAndComponent) {
  struct Row {
    const char* path;
    const char* tag;  // of the root, or of the child named `child`
    const char* child;
    // A plain function pointer is enough, because the lambdas below capture nothing. It lets each
    // row ask for a different component type.
    bool (*has)(const engine::GameObject&);
  };
  const Row rows[] = {
      {"prefabs/cone.json", "Obstacle", "",
       [](const engine::GameObject& g) { return g.GetComponent<Obstacle>() != nullptr; }},
      {"prefabs/gate.json", "Obstacle", "",
       [](const engine::GameObject& g) { return g.GetComponent<Obstacle>() != nullptr; }},
      {"prefabs/barrier.json", "Obstacle", "",
       [](const engine::GameObject& g) { return g.GetComponent<Barrier>() != nullptr; }},
      {"prefabs/bump.json", "Hummock", "",
       [](const engine::GameObject& g) { return g.GetComponent<Hummock>() != nullptr; }},
      {"prefabs/speed_up.json", "SpeedUp", "",
       [](const engine::GameObject& g) { return g.GetComponent<SpeedUpTrigger>() != nullptr; }},
      {"prefabs/slow_down.json", "SpeedUp", "",
       [](const engine::GameObject& g) { return g.GetComponent<SpeedUpTrigger>() != nullptr; }},
      {"prefabs/fork.json", "StopBeforeSwitch", "Stop Point",
       [](const engine::GameObject& g) { return g.GetComponent<StopBeforeSwitch>() != nullptr; }},
      {"prefabs/toll_barrier.json", "BarrierPass", "Pass Zone",
       [](const engine::GameObject& g) { return g.GetComponent<BarrierPassTrigger>() != nullptr; }},
      {"prefabs/pile_of_cash.json", "PileOfCash", "",
       [](const engine::GameObject& g) { return g.GetComponent<PileOfCashTrigger>() != nullptr; }},
      {"prefabs/breakable_gate.json", "Obstacle", "Intact",
       [](const engine::GameObject& g) { return g.GetComponent<Obstacle>() != nullptr; }},
      {"prefabs/truck_stop.json", "Untagged", "",
       [](const engine::GameObject& g) { return g.GetComponent<TruckStop>() != nullptr; }},
      {"prefabs/money_shower.json", "Untagged", "",
       [](const engine::GameObject& g) { return g.GetComponent<MoneyShower>() != nullptr; }},
      {"prefabs/gift_box.json", "GiftBox", "",
       [](const engine::GameObject& g) {
         // Finding the component is not enough here: the links to its trigger and animation and
         // the name of its ad location come from the prefab's data and could be lost there.
         const GiftBox* box = g.GetComponent<GiftBox>();
         return box != nullptr && box->selfTrigger && box->selfAnimation &&
                !box->locationNameRV.empty();
       }},
      {"prefabs/tutorial_car.json", "TutorialCar", "",
       [](const engine::GameObject& g) { return g.GetComponent<TutorialCar>() != nullptr; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    engine::GameObject* root = Place(row.path);
    ASSERT_NE(root, nullptr);
    // Stays the root unless the row names a child. The tag, the component and the collider are
    // then all expected on this one object.
    engine::GameObject* target = root;
    if (*row.child != '\0') {
      engine::Transform* child = root->transform().Find(row.child);
      // Stops at a renamed child, which would otherwise be dereferenced on the next line.
      ASSERT_NE(child, nullptr);
      target = &child->gameObject();
    }
    EXPECT_EQ(target->tag(), row.tag);
    EXPECT_TRUE(row.has(*target));
    // A contact starts from a collider and looks for tag and component on its object, so a trigger
    // on some other child would not do.
    const auto* trigger = target->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    // Asked of every row, not only of those that expect an Obstacle. The body is what a crash sets
    // loose, and the id is null unless the data gives one.
    if (const Obstacle* o = target->GetComponent<Obstacle>()) {
      EXPECT_TRUE(o->_selfRigidbody) << "an obstacle that may crash has its body";
      EXPECT_TRUE(o->AnalyticsId().has_value());
    }
  }
  // Checked once after the table, so it also catches errors logged by a prefab whose own checks
  // passed.
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, ""));
}

TEST_F(RoadPrefabTest, TheGiftBoxHasItsOpeningClip) {
  engine::GameObject* root = Place("prefabs/gift_box.json");
  ASSERT_NE(root, nullptr);
  // Play reports whether it could start the clip, so this fails when the clip's name in the data
  // and the constant in the code drift apart.
  EXPECT_TRUE(root->GetComponent<GiftBox>()->selfAnimation->Play(GiftBox::kOpenClip));
}

TEST_F(RoadPrefabTest, TheBarrierOpensItsArmAndShowsTheLabel) {
  engine::GameObject* root = Place("prefabs/barrier.json");
  ASSERT_NE(root, nullptr);
  Barrier& barrier = *root->GetComponent<Barrier>();
  engine::Transform& arm = *root->transform().Find("Arm");
  // Lets some frames pass before the first checks, which shows that the barrier stays shut until
  // it is told to open.
  Frames(5);
  EXPECT_FLOAT_EQ(arm.localEulerAngles().z, 0.0f);
  EXPECT_FALSE(barrier._moneyLostText->activeSelf());
  // Taken from the root, not from the arm that turns.
  const engine::Collider& arm_collider = *root->GetComponent<engine::Collider>();
  EXPECT_TRUE(arm_collider.enabled());
  barrier.Open(true);
  Frames(60);
  // The arm should have come to rest at 80 degrees by now; the small tolerance is for the rounding
  // of the tween and the angle conversion.
  EXPECT_NEAR(arm.localEulerAngles().z, 80.0f, 0.01f);
  EXPECT_TRUE(barrier._moneyLostText->activeSelf());
  EXPECT_FALSE(arm_collider.enabled()) << "an open barrier lets the truck through";
}

// An offer panel on its own canvas, drawn and hit above the touch surface's.
void ExpectAboveTheTouchSurface(const engine::Component& panel) {
  // A panel without a parent gives null here and fails the check below, instead of asking for a
  // rect transform it may not have. That ASSERT returns from this helper only, so the caller's
  // later checks still run.
  const engine::Canvas* canvas = panel.gameObject().transform().parent() != nullptr
                                     ? panel.GetComponent<engine::RectTransform>()->rootCanvas()
                                     : nullptr;
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->sortingOrder, 0);
  // An offer has to stay hidden until it is made; left active, it would cover the touch surface
  // from the start.
  EXPECT_FALSE(panel.gameObject().activeSelf());
}

TEST_F(RoadPrefabTest, TheTollBarrierAndThePileHoldTheirOffers) {
  engine::GameObject* toll = Place("prefabs/toll_barrier.json");
  ASSERT_NE(toll, nullptr);
  const BarrierPassTrigger& trigger = *toll->GetComponentInChildren<BarrierPassTrigger>();
  // The link must lead to the barrier of this very instance. A reference still pointing into the
  // prefab would not compare equal.
  EXPECT_EQ(trigger.TargetBarrier.Get(), toll->GetComponentInChildren<Barrier>());
  // All three links are checked before the lines below follow them.
  ASSERT_TRUE(trigger._dialoguePanel && trigger._moneyAnimation && trigger._flyMoneyTarget);
  EXPECT_TRUE(trigger._moneyAnimation->_moneyPrafab);
  EXPECT_GT(trigger.PassPrice(), 0);
  EXPECT_GT(trigger._freePassReward, 0);
  ExpectAboveTheTouchSurface(*trigger._dialoguePanel);
  // The zone has the smaller z, so the offer can come before the truck is at the arm.
  EXPECT_LT(trigger.transform().position().z, trigger.TargetBarrier->transform().position().z)
      << "the pass zone lies before the arm";

  engine::GameObject* pile = Place("prefabs/pile_of_cash.json");
  ASSERT_NE(pile, nullptr);
  const PileOfCashTrigger& cash = *pile->GetComponent<PileOfCashTrigger>();
  // Stops here if a link is missing, as the panel is dereferenced next.
  ASSERT_TRUE(cash._rewardPanel && cash._fanAnim && cash._moneyGO && cash._selfCollider);
  const RewardPanel& panel = *cash._rewardPanel;
  // The price and the ad location are data of the prefab, so changing them there means changing
  // them here too.
  EXPECT_EQ(panel.RewardSize, 200);
  EXPECT_EQ(panel._rewardAdLocationName, "reward_pile_of_cash");
  EXPECT_TRUE(panel.ApplyButton && panel.DenyButton && panel._flyMoneyAnim);
  ExpectAboveTheTouchSurface(panel);
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, ""));
}

TEST_F(RoadPrefabTest, TheBreakableGateBreaksAtItsFirstHitWithItsSwitch) {
  ASSERT_TRUE(InstallGameSettings(ctx));
  nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
  // The gate's switch is turned on in the settings before the prefab is placed, so the gate finds
  // it on from its first frame.
  doc["gameplaySettings"]["paygateOnOff"] = true;
  ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  engine::GameObject* root = Place("prefabs/breakable_gate.json");
  ASSERT_NE(root, nullptr);
  Gate& gate = *root->GetComponent<Gate>();
  ASSERT_TRUE(gate.obstacle);
  Frames(1);
  // A hit alone breaks the gate, with no crash before it. The two children then trade places:
  // "Intact" goes dark and "Broken" shows.
  gate.obstacle->Hit();
  EXPECT_TRUE(gate.IsBroken());
  EXPECT_FALSE(root->transform().Find("Intact")->gameObject().activeSelf());
  EXPECT_TRUE(root->transform().Find("Broken")->gameObject().activeSelf());
}

TEST_F(RoadPrefabTest, TheTruckStopFrownsAtThePlayerWithTheDrawnClip) {
  engine::GameObject* root = Place("prefabs/truck_stop.json");
  ASSERT_NE(root, nullptr);
  Frames(1);
  TruckStop& stop = *root->GetComponent<TruckStop>();
  engine::GameObject& truck = Make("truck body");
  // The tag is what makes this collider count as the player.
  truck.SetTag(TruckStop::kPlayerTag);
  engine::Collider& player = truck.AddComponent<engine::BoxCollider>();
  for (const char* clip : {"EmojiAngry_2", "EmojiAngry"}) {
    SCOPED_TRACE(clip);
    // The two ends, 0 and 1, leave nothing to luck, so each pass knows its clip. The comparison
    // goes through std::string because == on two char pointers would compare addresses.
    stop.chance = std::string(clip) == "EmojiAngry" ? 1 : 0;
    stop.OnTriggerEnter(player);
    EXPECT_TRUE(stop.emojiAnimation->IsPlaying(clip));
    // Clears the first clip, so the second pass starts with nothing playing.
    stop.emojiAnimation->Stop();
  }
}

// The shower pours into a container under it with its sound on its own
// source, and shows its empty sign when it has poured everything.
TEST_F(RoadPrefabTest, TheMoneyShowerPoursWithItsOwnSoundAndSignsEmpty) {
  RegisterTruckComponents(ctx);
  engine::GameObject* root = Place("prefabs/money_shower.json");
  ASSERT_NE(root, nullptr);
  MoneyShower& shower = *root->GetComponent<MoneyShower>();
  // Small enough to run out within the test: 100 at 10 a step is 10 steps, or 0.2 s.
  shower.moneyCount = 100;
  ASSERT_TRUE(shower.showerPS && shower.noMoneyObject);
  ASSERT_EQ(shower.activateOnEnable.size(), 1u);
  // The sound is switched by its object's active flag and loops, so it lasts exactly as long as
  // the pour.
  engine::GameObject& sound = *shower.activateOnEnable[0];
  engine::AudioSource* source = sound.GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->loop);
  EXPECT_FALSE(sound.activeSelf());
  engine::GameObject& container = Make("body");
  container.SetTag("TruckBody");
  engine::Collider& collider = container.AddComponent<engine::BoxCollider>();
  // Room for ten times the money, so the shower stops because it is empty and not because the body
  // is full.
  container.AddComponent<TruckBody>().maxMoneyCount = 1000;
  Frames(1);
  shower.OnTriggerEnter(collider);
  EXPECT_TRUE(sound.activeSelf());
  // The pour should be over at about 0.7 s, which leaves 0.3 s to spare.
  host.RunSeconds(1.0);  // 0.5 s delay, then 10 a step
  EXPECT_EQ(container.GetComponent<TruckBody>()->CurrentMoneyCount(), 100);
  EXPECT_TRUE(shower.noMoneyObject->activeSelf());
  EXPECT_FALSE(sound.activeSelf());
  EXPECT_FALSE(shower.IsEnable());
}

// The box stands beside the road, its volume across it; its opening clip
// lifts the lid.
TEST_F(RoadPrefabTest, TheGiftBoxCoversTheRoadAndOpensItsLid) {
  engine::GameObject* root = Place("prefabs/gift_box.json");
  ASSERT_NE(root, nullptr);
  GiftBox& box = *root->GetComponent<GiftBox>();
  EXPECT_EQ(box.locationNameRV, "reward_unlimited_capacity");
  ASSERT_TRUE(box.selfTrigger && box.selfAnimation);
  // Half of 7 is 3.5, the same figure the box's sideways offset has to exceed below: the trigger
  // spans the road while the visible box stands outside it.
  EXPECT_GE(box.selfTrigger->bounds().Size().x, 7.0f);
  engine::Transform& lid = *root->transform().Find("Visual/Lid");
  EXPECT_GT(lid.parent()->localPosition().x, 3.5f);
  // Copied before the clip starts, as the lid's position changes while it plays.
  const float closed = lid.localPosition().y;
  ASSERT_TRUE(box.selfAnimation->Play(GiftBox::kOpenClip));
  Frames(60);
  EXPECT_GT(lid.localPosition().y, closed + 1.0f);
}

// The crusher's press animation closes at half its clip and ends at its
// end, and stands still while no finger is held.
TEST_F(RoadPrefabTest, TheCrusherPressesOnlyWhileHeldAndCountsDown) {
  RegisterTruckComponents(ctx);
  engine::GameObject* root = Place("prefabs/crusher.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Yardstick");
  Yardstick& yardstick = *root->GetComponent<Yardstick>();
  // The path and its tween are checked before the press, since the crusher moves the stack along
  // them.
  ASSERT_NE(yardstick.PlayerPath(), nullptr);
  ASSERT_TRUE(yardstick._stackPath && yardstick._stackPath->TweenPath());
  EXPECT_FALSE(yardstick._virtualCamera->activeSelf());
  PressController& press = *yardstick._press;
  ASSERT_TRUE(press._pressCounter);
  EXPECT_GT(yardstick._speedMoveStackToStart, 0.0f);
  // The sum is tested rather than each value, so either one may be zero in the data as long as the
  // car moves.
  EXPECT_GT(yardstick._startSpeedCar + yardstick._speedStepCar, 0.0f);

  press.Init(1);
  int closed = 0, ended = 0;
  press.Press([&] { ++closed; }, [&] { ++ended; });
  // Three times the length of the whole clip at speed 1, so a press that ignored the missing
  // finger would have ended long ago.
  host.RunSeconds(3.0);
  EXPECT_EQ(closed + ended, 0);  // no finger: the press stands still
  press.SetMaxInteractable();
  // Time counts from the touch: closed at 0.5 s and ended at 1 s, checked at 0.55 and 1.05 s.
  host.RunSeconds(0.55);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ended, 0);
  host.RunSeconds(0.5);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(press._pressCounter->_tmpMoneyCount->text, "0/1");
  // One ended press adds one step of 0.25 to the starting speed of 1.
  EXPECT_FLOAT_EQ(press.CurrentSpeed(), 1.25f);
}

// While the golden offer shows, a touch anywhere but its buttons reaches
// nothing: the touch surface below it never hears a press.
TEST_F(RoadPrefabTest, TheGoldenOfferCoversTheTouchSurface) {
  RegisterTruckComponents(ctx);
  engine::GameObject& canvas = Make("canvas");
  canvas.AddComponent<engine::RectTransform>();
  canvas.AddComponent<engine::Canvas>();
  engine::GameObject& surface = Make("touch surface", &canvas.transform());
  auto& rect = surface.AddComponent<engine::RectTransform>();
  // Anchors at both corners and no extra size stretch the surface over its whole parent, so a tap
  // near any edge falls on it.
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 1.0f};
  rect.sizeDelta = {0.0f, 0.0f};
  surface.AddComponent<engine::Image>();
  auto& touch = surface.AddComponent<TouchController>();
  int downs = 0;
  touch.OnDown.Add([&downs] { ++downs; });
  engine::GameObject* root = Place("prefabs/crusher.json");
  ASSERT_NE(root, nullptr);
  Yardstick& yardstick = *root->GetComponent<Yardstick>();
  ASSERT_TRUE(yardstick.goldenCrusherScreen);
  GoldenCrusherScreen& panel = *yardstick.goldenCrusherScreen;
  EXPECT_EQ(panel._rewardAdLocationName, "reward_golden_crusher");
  EXPECT_TRUE(panel.ApplyButton && panel.DenyButton);
  // Compares the canvases by their order; the taps below then show the effect.
  ExpectAboveTheTouchSurface(panel);
  const float height = ctx.Get<engine::Screen>().size().y;
  auto& script = ctx.Get<engine::Input>().AddSource<engine::ScriptedInput>(ctx);
  // The two taps sit at opposite ends of the screen's height, close to the left edge and away from
  // the buttons.
  script.Tap(0.1, {10.0f, 10.0f});
  script.Tap(0.6, {10.0f, height - 10.0f});
  host.RunSeconds(0.3);
  // Without this first tap the test could pass for the wrong reason, with a surface that never
  // hears anything.
  ASSERT_EQ(downs, 1) << "the surface takes touches while no offer shows";
  panel.Show();
  // Runs from 0.3 to 0.9 s, which takes in the second tap at 0.6 s. The count must still be 1.
  host.RunSeconds(0.6);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(panel.multiplicatorText->text, "+2");
}

}  // namespace
}  // namespace towline
