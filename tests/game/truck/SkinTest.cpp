// Truck skins: the level rule of the upgrade decorations, setting a skin
// from the catalogue (unknown ids, the stored id, the kept levels, one body
// and one wheels set), a towed car riding on a body that is swapped, the
// wheels' spin and their trails, and the per-skin placement settings.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/VisualModule.h"
#include "tests/game/truck/StackFixture.h"

namespace towline {
namespace {

using engine::Json;

// Writes small skin prefabs to a folder of its own, loads them through the asset registry and
// gives them to a visual module as a catalogue. The tests then check the module from outside,
// through the objects under its two parents, the key-value store, the log and the reported events.
class SkinTest : public testing::StackTestBase {
 protected:
  SkinTest() {
    // The trail tests load a prefab that names a TrailRenderer, so the render components must be
    // registered too.
    engine::RegisterRenderComponents(ctx.Get<engine::ComponentRegistry>());
    // Must come before the first Skin call below, because Prefab writes its files under the
    // registry's current root.
    ctx.Get<engine::AssetRegistry>().SetRoot(assetRoot);
    base = &Make("base").transform();
    bodyParent = &Make("body parent", base).transform();
    wheelsParent = &Make("wheels parent", base).transform();
    catalogue = std::make_unique<PlayerSkinsSO>(ctx);
    // Only ids 3 and 1 exist, and 3 is also the default. Id 0 is left out on purpose for the
    // tests: the one that needs it adds it.
    catalogue->Skins = {Skin(3, "Tow", false), Skin(1, "Carrier", true)};
    catalogue->DefaultSkin = Skin(3, "Tow", false);
    visual.PlayerSkins = {"test/skins.json", catalogue.get()};
    visual.BodySkinParent = bodyParent;
    visual.WheelsSkinParent = wheelsParent;
  }

  // A prefab file under the test's own asset root, loaded as the game
  // loads its prefabs (so copies take the root's active flag).
  engine::AssetRef<engine::Prefab> Prefab(const std::string& name, const Json& objects) {
    auto& assets = ctx.Get<engine::AssetRegistry>();
    const std::string path = "test/" + name + ".json";
    std::filesystem::create_directories(assets.root() / "test");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next line reads the file back.
    std::ofstream(assets.root() / path) << Json{{"objects", objects}}.dump();
    return engine::AssetRef<engine::Prefab>(path, assets.Load<engine::Prefab>(path));
  }

  // A body with four capacity objects (ids 2 to 5) and a holder point (6).
  engine::AssetRef<engine::Prefab> Body(const std::string& name, bool carrier) {
    Json objects = Json::array();
    // The numbers in the component refer to the ids of objects in the same file: 2 to 5 are the
    // capacity objects and 6 the holder point, all added below as children of object 1.
    objects.push_back({{"id", 1},
                       {"name", name + " Body"},
                       {"components",
                        {{{"$type", "SkinBody"},
                          {"CapacityUpgradeActivateGO", {2, 3, 4, 5}},
                          {"stackSettings",
                           {{"canTakeOnCar", carrier}, {"holderPoint", 6}, {"length", 6.5}}}}}}});
    // Object id 2 becomes "Capacity 1" and id 5 "Capacity 4".
    for (int id = 2; id <= 5; ++id) {
      objects.push_back(
          {{"id", id}, {"parent", 1}, {"name", "Capacity " + std::to_string(id - 1)}});
    }
    objects.push_back({{"id", 6},
                       {"parent", 1},
                       {"name", "Holder"},
                       {"transform", {{"position", {0, 1.5, -1.5}}}}});
    return Prefab(name + "Body", objects);
  }

  engine::AssetRef<engine::Prefab> Wheels(const std::string& name) {
    Json objects = Json::array();
    // 10 and 11 are the ids of the two wheel components added below, not of objects.
    objects.push_back(
        {{"id", 1},
         {"name", name + " Wheels"},
         {"components", {{{"$type", "SkinWheels"}, {"_wheelControllers", {10, 11}}}}}});
    // For object 2 the component gets id 10 and its visual is object 4; for object 3 they are 11
    // and 5. The offsets of 8 and 2 keep the ids in the file distinct.
    for (int id : {2, 3}) {
      objects.push_back(
          {{"id", id},
           {"parent", 1},
           {"name", "Wheel"},
           {"components", {{{"$type", "WheelController"}, {"$id", id + 8}, {"_visual", id + 2}}}}});
      objects.push_back({{"id", id + 2}, {"parent", id}, {"name", "Rim"}});
    }
    return Prefab(name + "Wheels", objects);
  }

  // Sets only the id and the two prefabs. The skin has no body or wheels instance until the module
  // builds one.
  PlayerSkin Skin(int id, const std::string& name, bool carrier) {
    PlayerSkin skin;
    skin._id = id;
    skin.BodyPrefab = Body(name, carrier);
    skin.WheelsPrefab = Wheels(name);
    return skin;
  }

  // Looks at the children of the parent rather than at what the module remembers, so a body left
  // behind by an earlier skin would be counted. WheelSets does the same for wheels.
  std::vector<SkinBody*> Bodies() {
    std::vector<SkinBody*> out;
    for (engine::Transform* child : bodyParent->Children()) {
      if (auto* body = child->gameObject().GetComponent<SkinBody>()) out.push_back(body);
    }
    return out;
  }
  std::vector<SkinWheels*> WheelSets() {
    std::vector<SkinWheels*> out;
    for (engine::Transform* child : wheelsParent->Children()) {
      if (auto* wheels = child->gameObject().GetComponent<SkinWheels>()) out.push_back(wheels);
    }
    return out;
  }
  // Gives the active flags in list order, so a test can compare the whole row and see both the
  // object that is on and those that must be off.
  std::vector<bool> CapacityShown() {
    std::vector<bool> shown;
    for (const auto& object : visual._currentSkin.Body()->CapacityUpgradeActivateGO) {
      shown.push_back(object->activeSelf());
    }
    return shown;
  }
  // Counts only lines at error level whose text matches in full; a longer message that merely
  // contains the text does not count.
  int Errors(const std::string& text) {
    int n = 0;
    for (const auto& e : ctx.log().Captured()) {
      n += e.level == engine::LogLevel::Error && e.message == text ? 1 : 0;
    }
    return n;
  }

  ~SkinTest() override {
    // This form of remove_all reports failure through `ec` instead of throwing, and an exception
    // must not leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(assetRoot, ec);
  }

  // The process id keeps test processes that run at the same time from writing to or deleting each
  // other's files. As a member it is ready before the constructor body uses it.
  const std::filesystem::path assetRoot =
      std::filesystem::temp_directory_path() / ("towline-skin-test-" + std::to_string(::getpid()));
  engine::Transform* base = nullptr;
  engine::Transform* bodyParent = nullptr;
  engine::Transform* wheelsParent = nullptr;
  std::unique_ptr<PlayerSkinsSO> catalogue;
  VisualModule visual;
  // Records the reported run events. The inherited `events` is a separate list of strings about
  // the stack.
  RunEventLog trace{ctx};
};

// ---- the level rule ----

struct LevelCase {
  // The first two fields are the lengths of the lists given to the rule. They may differ, because
  // objects and colours are picked independently of each other.
  int objects;
  int colors;
  // The level as passed in, before any clamping; it may lie below 0 or beyond both lists.
  int level;
  int shown;  // the one object on; -1: every object as it was
  int color;  // the colour set; -1: none
};

class LevelRuleTest : public SkinTest, public ::testing::WithParamInterface<LevelCase> {};

// The rule clamps the level to each list on its own. Level 3 with four objects and two colours
// turns on object 3 but uses colour 1. With an empty list that half of the rule does nothing.
TEST_P(LevelRuleTest, OneObjectAndOneColourAreChosenByTheClampedLevel) {
  const LevelCase& c = GetParam();
  const std::vector<engine::Color> palette = {
      {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  SkinBody::Objects objects;
  for (int i = 0; i < c.objects; ++i) objects.emplace_back(Make("object"));
  // The second entry refers to no renderer; the rule must pass over it and still paint the first.
  SkinBody::Renderers renderers = {Make("painted").AddComponent<engine::MeshRenderer>(),
                                   engine::Ref<engine::MeshRenderer>()};
  SkinBody::Colors colors(palette.begin(), palette.begin() + c.colors);
  SkinBody::EnableObjectAndSetColorByLevel(objects, renderers, colors, c.level);
  for (int i = 0; i < c.objects; ++i) {
    // Freshly made objects are active, so with -1 each of them must still be on.
    EXPECT_EQ(objects[i]->activeSelf(), c.shown < 0 || i == c.shown) << i;
  }
  // A new renderer is white, and it stays white when there is no colour to pick.
  EXPECT_EQ(renderers[0]->color(), c.color < 0 ? engine::Color::White() : palette[c.color]);
}

// Level 7 clamps to index 3 and level -1 to index 0; level 5 with three colours gives colour 2.
INSTANTIATE_TEST_SUITE_P(Levels, LevelRuleTest,
                         ::testing::Values(LevelCase{4, 4, 7, 3, 3},   // beyond the lists
                                           LevelCase{4, 4, -1, 0, 0},  // below 0
                                           LevelCase{4, 4, 2, 2, 2},
                                           LevelCase{4, 2, 3, 3, 1},   // lists of other lengths
                                           LevelCase{4, 0, 1, 1, -1},  // no colours
                                           LevelCase{0, 3, 5, -1, 2},  // no objects
                                           LevelCase{0, 0, 1, -1, -1}));

// ---- setting a skin ----

TEST_F(SkinTest, AnUnknownIdSetsTheDefaultSkinAndStoresItsIdUnflushed) {
  std::vector<int> raised;
  visual.OnSetSkin.Add([&](const PlayerSkin& skin) { raised.push_back(skin.ID()); });
  // Taken before the call, so the test can see exactly one more change waiting: the id has been
  // written to the store but not flushed.
  const std::size_t pending = ctx.Get<engine::KeyValueStore>().PendingChanges();
  visual.SetSkin(42);
  EXPECT_EQ(visual.CurrentSkin().ID(), 3);
  ASSERT_EQ(Bodies().size(), 1u);
  // The copy carries the prefab's name with a suffix, which shows that the default skin's body was
  // built and not another one's.
  EXPECT_EQ(Bodies()[0]->gameObject().name(), "Tow Body(Clone)");
  EXPECT_EQ(ctx.Get<engine::KeyValueStore>().GetInt("skin_id", -1), 3);
  EXPECT_EQ(ctx.Get<engine::KeyValueStore>().PendingChanges(), pending + 1);
  // Subscribers get the skin that was really set, 3, and not the 42 that was asked for.
  EXPECT_EQ(raised, std::vector<int>{3});
  ASSERT_EQ(trace.Count("skin"), 1u);
  EXPECT_EQ(trace.Named("skin")[0].Int("id"), 3);
  EXPECT_FALSE(trace.Named("skin")[0].Bool("carrier"));
  EXPECT_FALSE(catalogue->SkinExists(42));
}

TEST_F(SkinTest, TwoSwapsLeaveOneBodyAndOneWheelsSetAndTheCatalogueUntouched) {
  visual.SetSkin(1);
  visual.SetSkin(3);
  // The counts are taken a frame later, so the first skin's objects have had time to go.
  Frames(1);
  ASSERT_EQ(Bodies().size(), 1u);
  ASSERT_EQ(WheelSets().size(), 1u);
  EXPECT_EQ(Bodies()[0], visual.CurrentSkin().Body());
  EXPECT_EQ(WheelSets()[0], visual.CurrentSkin().Wheels());
  // The instances belong to the module's own copy of the skin. The catalogue's entries keep null,
  // so choosing a skin again starts from a clean entry.
  for (const PlayerSkin& skin : catalogue->Skins) EXPECT_EQ(skin.Body(), nullptr);
  EXPECT_EQ(catalogue->DefaultSkin.Body(), nullptr);
  const auto skins = trace.Named("skin");
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_TRUE(skins[0].Bool("carrier"));
  EXPECT_FALSE(skins[1].Bool("carrier"));
}

// Goes through three states of the store: no id gives 0, a stored 1 gives 1, and a foreign 7 is
// overwritten by the current skin's id on Save.
TEST_F(SkinTest, TheStoredSkinIsLoadedAndAMissingOneIsZero) {
  // Needed because a missing id counts as 0. Without a skin 0 in the catalogue the lookup would
  // fall back to the default 3, and the test could not tell the two rules apart.
  catalogue->Skins.push_back(Skin(0, "Zero", false));
  visual.LoadSkin();
  EXPECT_EQ(visual.CurrentSkin().ID(), 0);
  ctx.Get<engine::KeyValueStore>().SetInt("skin_id", 1);
  visual.LoadSkin();
  EXPECT_EQ(visual.CurrentSkin().ID(), 1);
  // Changed behind the module's back without loading, so the current skin is still 1 when Save
  // runs.
  ctx.Get<engine::KeyValueStore>().SetInt("skin_id", 7);
  visual.Save();
  EXPECT_EQ(ctx.Get<engine::KeyValueStore>().GetInt("skin_id"), 1);
}

// The arguments of UpdateSkin are the speed, capacity and offline profit levels, in that order.
// Capacity level 7 with four objects shows the last one, and skin 1 shows the same without another
// update.
TEST_F(SkinTest, UpgradeLevelsCarryOverToEveryLaterSkin) {
  visual.SetSkin(3);
  visual.UpdateSkin(0, 7, 0);
  EXPECT_EQ(CapacityShown(), (std::vector<bool>{false, false, false, true}));
  visual.SetSkin(1);
  EXPECT_EQ(CapacityShown(), (std::vector<bool>{false, false, false, true}));
  visual.UpdateSkin(0, -1, 0);
  EXPECT_EQ(CapacityShown(), (std::vector<bool>{true, false, false, false}));
  // Clamping applies only to what is shown: the first object is on, but the level itself is kept
  // as the -1 that was given.
  EXPECT_EQ(visual.CurrentSkin().CapacityLevel(), -1);
}

// The current skin is 1, yet the default skin 3 must come back with the levels just set. It has no
// instance to apply them to, which is reported by exactly one error line.
TEST_F(SkinTest, TheDefaultSkinCarriesTheLevelsWithoutABodyAndSaysSo) {
  engine::Context::Running running(ctx);  // the error line goes to the context's log
  visual.SetSkin(1);
  visual.UpdateSkin(2, 3, 4);
  const PlayerSkin skin = visual.DefaultSkin();
  EXPECT_EQ(skin.ID(), 3);
  EXPECT_EQ(skin.Body(), nullptr);
  EXPECT_EQ(skin.SpeedLevel(), 2);
  EXPECT_EQ(skin.CapacityLevel(), 3);
  EXPECT_EQ(skin.OfflineProfitLevel(), 4);
  EXPECT_EQ(Errors("Body of the skin 3 is not initialized"), 1);
}

// Copies of a skin are handed out by value, so an update on a copy must not reach the listeners of
// the module's own skin. The body is shared: both point to the same instance.
TEST_F(SkinTest, ACopyOfTheSkinCarriesNoneOfItsSubscribers) {
  visual.SetSkin(3);
  int updates = 0;
  visual._currentSkin.OnUpdateSkin.Add([&] { ++updates; });
  PlayerSkin copy = visual.CurrentSkin();
  copy.UpdateSkin();
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(copy.Body(), visual._currentSkin.Body());  // instances shared
  // The module's own update does reach the subscriber, and only once.
  visual.UpdateSkin(1, 1, 1);
  EXPECT_EQ(updates, 1);
}

TEST_F(SkinTest, TheNewWheelsLearnTheBaseAndSpinOnceEachAfterASecondInit) {
  // The skin is set before Init, so the wheels already exist when the base arrives and must still
  // be told about it.
  visual.SetSkin(1);
  visual.Init(base);
  ASSERT_EQ(visual.Wheels().size(), 2u);
  auto& tweens = engine::TweenManager::Of(ctx);
  for (const auto& wheel : visual.Wheels()) {
    EXPECT_EQ(wheel->_basePlayer.Get(), base);
    // One tween per rim: a second one would turn the same wheel at the same time.
    EXPECT_EQ(tweens.TweensOf(*wheel->_visual).size(), 1u);
  }
  visual.SetSkin(3);  // the next skin's wheels get the base too
  for (const auto& wheel : visual.Wheels()) EXPECT_EQ(wheel->_basePlayer.Get(), base);
}

// The effect takes x and z from the crash point but keeps its own height: the y of 0 given here
// leaves it at 1.2.
TEST_F(SkinTest, CrashParticlesKeepTheirHeightAndTheBonusTextTakesItsFormat) {
  engine::GameObject& crash = Make("crash", base);
  crash.transform().SetPosition({0.0f, 1.2f, 0.0f});
  visual._crashPS = crash.AddComponent<engine::ParticleSystem>();
  visual.PlayCrashPS({3.0f, 0.0f, -4.0f});
  EXPECT_EQ(crash.transform().position(), engine::Vector3(3.0f, 1.2f, -4.0f));
  EXPECT_TRUE(visual._crashPS->isPlaying());
  visual.BonusMoneyText = Make("bonus").AddComponent<engine::TextMesh>();
  visual.PlayBonusMoneyAnim(250);
  EXPECT_EQ(visual.BonusMoneyText->text, "+$250");
  // Each {0} in the format is replaced by the amount, not just the first one.
  visual.BonusMoneyTextFormat = "{0} x {0}";
  visual.PlayBonusMoneyAnim(3);
  EXPECT_EQ(visual.BonusMoneyText->text, "3 x 3");
}

// ---- a car riding on the body ----

TEST_F(SkinTest, ACarOnTheCarrierOutlivesTheBodyItRodeOn) {
  MakeStack(true);
  visual._carsStack = stack;
  // Subscribed before the first SetSkin, so the stack learns each new body's settings, among them
  // its holder point, as soon as the skin is set.
  visual.OnSetSkin.Add(
      [this](const PlayerSkin& skin) { stack->SetSettings(skin.StackSettings()); });
  visual.SetSkin(1);
  Car("A", 100);
  Hook("A");
  ASSERT_EQ(Names(stack->CollectedCars()), std::vector<std::string>{"A"});
  const SkinBody* first = visual.CurrentSkin().Body();
  // The car hangs under the body in the hierarchy, so destroying that body with the car still on
  // it would destroy the car too.
  ASSERT_TRUE(cars["A"]->transform().IsChildOf(first->transform()));

  // The same id again. Afterwards the car must hang under whichever body is current then.
  visual.SetSkin(1);
  // Two frames give a delayed destruction time to happen, so a car left under the old body would
  // be gone by the next check.
  Frames(2);
  ASSERT_TRUE(cars["A"]);
  EXPECT_EQ(Names(stack->CollectedCars()), std::vector<std::string>{"A"});
  EXPECT_TRUE(cars["A"]->transform().IsChildOf(visual.CurrentSkin().Body()->transform()));

  visual.SetSkin(3);  // to tow mode: towed behind, under the level
  Frames(2);
  ASSERT_TRUE(cars["A"]);
  EXPECT_EQ(cars["A"]->transform().parent(), &level->transform());
  // The car changed places but did not leave the stack: no event begins with "remove" over both
  // swaps.
  for (const std::string& e : events) EXPECT_EQ(e.rfind("remove", 0), std::string::npos) << e;
}

// ---- wheels and trails ----

class TrailTest : public SkinTest {
 protected:
  // Builds a wheel with a rim, a trail point and a trail prefab, apart from any skin. Init comes
  // last, once the fields it may need are set.
  WheelController& Wheel(bool drawsTrail) {
    engine::GameObject& object = Make("wheel", base);
    auto& wheel = object.AddComponent<WheelController>();
    wheel._visual = Make("rim", &object.transform()).transform();
    wheel._trailParent = Make("trail point", &object.transform()).transform();
    wheel._isDrawTrail = drawsTrail;
    // The Trail component points to the renderer beside it through id 9. Points last 0.5 s and
    // need only 0.01 m between them, so short moves already leave a line that soon fades.
    wheel._trailPrefab =
        Prefab("trail", Json::array({{{"id", 1},
                                      {"name", "Trail"},
                                      {"components",
                                       {{{"$type", "TrailRenderer"},
                                         {"$id", 9},
                                         {"time", 0.5},
                                         {"minVertexDistance", 0.01}},
                                        {{"$type", "Trail"}, {"_trailRenderer", 9}}}}}}));
    wheel.Init(base);
    return wheel;
  }
};

TEST_F(TrailTest, AWheelDrawsOneTrailAtATimeAndOnlyWhenItLeavesTrails) {
  WheelController& drawing = Wheel(true);
  WheelController& plain = Wheel(false);
  drawing.DrawTrail();
  Trail* first = drawing.CurrentTrail();
  ASSERT_NE(first, nullptr);
  // A second call while a trail is being drawn keeps the first one; the child count shows that no
  // other was made.
  drawing.DrawTrail();
  EXPECT_EQ(drawing.CurrentTrail(), first);
  EXPECT_EQ(drawing._trailParent->childCount(), 1);
  EXPECT_EQ(first->transform().parent(), drawing._trailParent.Get());
  plain.DrawTrail();
  EXPECT_EQ(plain.CurrentTrail(), nullptr);
  EXPECT_EQ(plain._trailParent->childCount(), 0);
}

TEST_F(TrailTest, AFinishedTrailStaysWhereItWasDrawnUntilItHasFadedThenGoes) {
  WheelController& wheel = Wheel(true);
  wheel.DrawTrail();
  // A reference that turns false once the trail is destroyed, which is what the wait at the end
  // looks for. A plain pointer could not tell.
  engine::Ref<Trail> trail = wheel.CurrentTrail();
  for (int i = 0; i < 5; ++i) {
    // Half a metre each frame, far more than the 0.01 m needed for a new point.
    wheel.transform().Translate({0.0f, 0.0f, 0.5f});
    Frames(1);
  }
  ASSERT_GT(trail->_trailRenderer->positionCount(), 1);
  const engine::Vector3 at = trail->transform().position();

  // Stopping hands the trail from the wheel to the base without changing its world position and
  // ends its emission. The wheel forgets it at once.
  wheel.StopDrawTrail();
  EXPECT_EQ(wheel.CurrentTrail(), nullptr);
  EXPECT_EQ(trail->transform().parent(), base);
  EXPECT_EQ(trail->transform().position(), at);
  EXPECT_FALSE(trail->_trailRenderer->emitting);
  // A large move of the wheel alone. A trail still attached to it would be carried along by 5 m.
  wheel.transform().Translate({0.0f, 0.0f, 5.0f});
  Frames(2);
  ASSERT_TRUE(trail);  // still fading
  EXPECT_EQ(trail->transform().position(), at);
  EXPECT_GT(trail->_trailRenderer->positionCount(), 0);

  // Waits until the trail has removed itself, with a limit so that a trail that stays on fails the
  // check below instead of hanging the test.
  host.RunUntil([&] { return !trail; }, 120);
  EXPECT_FALSE(trail);
  wheel.DrawTrail();  // a new one starts afresh
  EXPECT_NE(wheel.CurrentTrail(), nullptr);
}

TEST_F(TrailTest, TheModuleStartsAndEndsTrailsOnEveryWheel) {
  WheelController& a = Wheel(true);
  WheelController& b = Wheel(true);
  // Put straight into the module's list, so the calls below work on these two wheels without a
  // skin.
  visual._wheels = {a, b};
  visual.StartMoveAnimation();
  EXPECT_TRUE(a.CurrentTrail() && b.CurrentTrail());
  visual.StopDrawTrails();
  EXPECT_FALSE(a.CurrentTrail() || b.CurrentTrail());
  // Stopping the truck draws trails too, just as starting does; only StopDrawTrails ends them.
  visual.StopMoveAnimation();
  EXPECT_TRUE(a.CurrentTrail() && b.CurrentTrail());
}

// ---- placement settings ----

struct GroupCase {
  const char* name;
  // A pointer to one flag of SkinSettings, so a single test body can switch on a different flag
  // for each case.
  bool SkinSettings::*flag;
};

class SkinSettingsTest : public ::testing::TestWithParam<GroupCase> {
 protected:
  // Gives each position and scale a value of its own by counting up from `v`: Filled(0) holds 1 to
  // 13 and Filled(100) holds 101 to 113. The sounds take the last number into their names. No
  // value appears in both, so an equal field shows where it came from.
  static SkinSettings Filled(float v) {
    SkinSettings s;
    for (engine::Vector3* field :
         {&s.leftCollectTriggerPosition, &s.leftCollectTriggerScale, &s.rightCollectTriggerPosition,
          &s.rightCollectTriggerScale, &s.frontTriggerPosition, &s.frontTriggerScale,
          &s.sideTriggerPosition, &s.sideTriggerScale, &s.backTriggerPosition, &s.backTriggerScale,
          &s.jointAncor, &s.jointColliderCenter, &s.popupsPosition}) {
      *field = engine::Vector3(v += 1.0f);
    }
    s.moveSound = {"move" + std::to_string(v), nullptr};
    s.stopMoveSound = {"stop" + std::to_string(v), nullptr};
    return s;
  }
  // Which of the values came from the skin, field by field.
  static std::vector<bool> FromSkin(const SkinSettings& got, const SkinSettings& skin) {
    // Two fields per trigger for the five triggers, then the joint anchor, the collider centre,
    // the popups and the two sounds: 15 entries. Governed must keep the same order.
    return {got.leftCollectTriggerPosition == skin.leftCollectTriggerPosition,
            got.leftCollectTriggerScale == skin.leftCollectTriggerScale,
            got.rightCollectTriggerPosition == skin.rightCollectTriggerPosition,
            got.rightCollectTriggerScale == skin.rightCollectTriggerScale,
            got.frontTriggerPosition == skin.frontTriggerPosition,
            got.frontTriggerScale == skin.frontTriggerScale,
            got.sideTriggerPosition == skin.sideTriggerPosition,
            got.sideTriggerScale == skin.sideTriggerScale,
            got.backTriggerPosition == skin.backTriggerPosition,
            got.backTriggerScale == skin.backTriggerScale,
            got.jointAncor == skin.jointAncor,
            got.jointColliderCenter == skin.jointColliderCenter,
            got.popupsPosition == skin.popupsPosition,
            got.moveSound == skin.moveSound,
            got.stopMoveSound == skin.stopMoveSound};
  }
};

// The fields each flag governs, in FromSkin's order.
std::vector<bool> Governed(const char* name) {
  // Made a string so that == compares the text; on two character pointers it would compare
  // addresses.
  const std::string n = name;
  return {n == "left",  n == "left",     n == "right",  n == "right",  n == "front",
          n == "front", n == "side",     n == "side",   n == "back",   n == "back",
          n == "joint", n == "collider", n == "popups", n == "sounds", n == "sounds"};
}

// The skin has one flag on and the defaults fill the rest. Comparing the whole list catches both a
// field its flag forgot and a field taken from the skin by mistake.
TEST_P(SkinSettingsTest, EachFlagTakesItsOwnGroupFromTheSkinAndNothingElse) {
  const SkinSettings defaults = Filled(100.0f);
  SkinSettings skin = Filled(0.0f);
  skin.*(GetParam().flag) = true;
  EXPECT_EQ(FromSkin(skin.Applied(defaults), skin), Governed(GetParam().name));
}

// The last argument names each case after its group, so a failure says which flag went wrong.
INSTANTIATE_TEST_SUITE_P(Groups, SkinSettingsTest,
                         ::testing::Values(GroupCase{"left", &SkinSettings::changeLeftTrigger},
                                           GroupCase{"right", &SkinSettings::changeRightTrigger},
                                           GroupCase{"front", &SkinSettings::changeFrontTrigger},
                                           GroupCase{"side", &SkinSettings::changeSideTrigger},
                                           GroupCase{"back", &SkinSettings::changeBackTrigger},
                                           GroupCase{"joint", &SkinSettings::changeJoint},
                                           GroupCase{"collider",
                                                     &SkinSettings::changeJointCollider},
                                           GroupCase{"popups", &SkinSettings::changePopups},
                                           GroupCase{"sounds", &SkinSettings::changeSounds}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkinSettingsAllTest, AllFlagsThenNoneGivesTheSkinThenTheDefaultsBack) {
  SkinSettings defaults;
  defaults.sideTriggerPosition = {1, 2, 3};
  defaults.popupsPosition = {0, 4, 0};
  SkinSettings skin;
  skin.sideTriggerPosition = {9, 9, 9};
  skin.popupsPosition = {0, 8, 0};
  for (bool* flag : {&skin.changeLeftTrigger, &skin.changeRightTrigger, &skin.changeFrontTrigger,
                     &skin.changeSideTrigger, &skin.changeBackTrigger, &skin.changeJoint,
                     &skin.changeJointCollider, &skin.changePopups, &skin.changeSounds}) {
    *flag = true;
  }
  // With each flag on, the skin's values win over the defaults in both fields checked.
  const SkinSettings all = skin.Applied(defaults);
  EXPECT_EQ(all.sideTriggerPosition, skin.sideTriggerPosition);
  EXPECT_EQ(all.popupsPosition, skin.popupsPosition);
  // A plain SkinSettings has its flags off, so its own unset positions must not replace the
  // defaults. This is how a change back from a special skin restores the placement.
  const SkinSettings none = SkinSettings{}.Applied(defaults);
  EXPECT_EQ(none.sideTriggerPosition, defaults.sideTriggerPosition);
  EXPECT_EQ(none.popupsPosition, defaults.popupsPosition);
}

}  // namespace
}  // namespace towline
