// A level's creation step (remote scenery, prices, onboarding, car taps),
// its teardown a slice per frame, and the timed level's teardown of its
// untaken cars.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/levels/BaseLevel.h"
#include "game/levels/LevelFlow.h"
#include "game/levels/LevelsComponents.h"
#include "tests/game/truck/CarFixture.h"

namespace towline {
namespace {

using Strings = std::vector<std::string>;
using Objects = std::vector<engine::Ref<engine::GameObject>>;

// The game controller's part: the override of the current position.
class FlowStub : public engine::Behaviour, public LevelFlow {
 public:
  using Behaviour::Behaviour;
  LevelOverride override;
  int counter = 0;
  LevelOverride CurrentOverride() const override { return override; }
  int LevelSceneIndex() const override { return counter; }
  void Awake() override { Register(*this, *this); }
};

class LevelTest : public testing::CarTestBase {
 protected:
  LevelTest() {
    RegisterLevelsComponents(ctx);
    EXPECT_TRUE(InstallGameSettings(ctx));
  }

  template <class L>
  L& MakeLevel(const std::function<void(L&)>& set = {}) {
    L* made = nullptr;
    Built([&] {
      made = &Make("level").AddComponent<L>();
      made->spline = road;
      if (set) set(*made);
    });
    return *made;
  }

  // A root of `count` scenery objects: the root and its leaves.
  engine::GameObject& Scenery(BaseLevel& level, int count) {
    engine::GameObject& root = Make("scenery", &level.transform());
    tracked.emplace_back(&root);
    for (int i = 1; i < count; ++i) {
      tracked.emplace_back(&Make("leaf " + std::to_string(i), &root.transform()));
    }
    level.levelVisual.emplace_back(&root);
    return root;
  }

  // Starts the teardown; the tracked objects gone at its start and after
  // each frame, until the level itself is gone (at most `limit` frames).
  std::vector<int> RunTeardown(BaseLevel& level, int limit = 100) {
    engine::Ref<BaseLevel> alive(&level);
    level.StartRoutine(level.DestroyLevelRoutine());
    std::vector<int> counts;
    std::size_t gone = 0;
    for (int frame = 0; frame < limit && alive.IsAlive(); ++frame) {
      counts.push_back(static_cast<int>(Gone() - gone));
      gone = Gone();
      Frames(1);
    }
    levelGone = !alive.IsAlive();
    return counts;
  }
  std::size_t Gone() {
    std::size_t n = 0;
    for (const auto& o : tracked) n += o.IsAlive() ? 0 : 1;
    return n;
  }

  void ApplySettings(const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json doc = ProjectGameSettings(*ProjectGameSettings::Current(ctx)).ToJson();
    edit(doc["gameplaySettings"]);
    ASSERT_TRUE(ctx.Get<engine::RemoteSettings>().ApplyRemote(doc.dump()));
  }

  // The cars of `carRefs` still there, by name.
  Strings Alive() const {
    Strings out;
    for (const auto& car : carRefs) {
      if (car.IsAlive()) out.push_back(car->gameObject().name());
    }
    return out;
  }

  Objects tracked;
  bool levelGone = false;
  CollectableCar* towing = nullptr;
  std::vector<engine::Ref<CollectableCar>> carRefs;
};

// A level of two cars (100, 150) with a secondary road (both lists start
// on, which no switch leaves) and a meshes group of three sets.
class LevelCreationTest : public LevelTest {
 protected:
  void SetUp() override {
    ApplySettings([](nlohmann::json& g) {
      g["environmentName"] = {"summer", "winter"};
      g["levelSubsequence"] = {
          {{"levelName", 0}, {"environmentName", "summer"}, {"splitRoadOnOff", false}},
          {{"levelName", 1}, {"environmentName", "winter"}, {"splitRoadOnOff", true}},
          {{"levelName", 2}, {"environmentName", "autumn"}, {"splitRoadOnOff", true}}};
      g["levels"] = {{{"cars", {{{"price", 10}, {"rv", false}}, {{"price", 20}, {"rv", true}}}}},
                     {{"cars", {{{"price", 30}, {"rv", false}}}}},
                     {{"cars", {{{"price", 40}, {"rv", false}}, {{"price", 50}, {"rv", false}}}}}};
    });
    for (int i = 0; i < 3; ++i) meshes.push_back(std::make_shared<engine::Mesh>());
  }

  Level& Make(int index, bool withFlow = false, int overridden = 0) {
    if (withFlow) {
      Built([&] {
        flow = &Make("flow");
        flow->AddComponent<FlowStub>().override = {true, overridden};
      });
    }
    return MakeLevel<Level>([&](Level& level) {
      level.IndexForGameSettings = index;
      road2 = &Make("road 2", &level.transform());
      bypass = &Make("bypass", &level.transform());
      level._levelVisualModule.switchRoadObjects.necessaryObjects = {road2};
      level._levelVisualModule.switchRoadObjects.unnecessaryObjects = {bypass};
      engine::GameObject& group = Make("houses", &level.transform());
      auto& meshesGroup = group.AddComponent<MeshesGroup>();
      for (const auto& m : meshes) meshesGroup._avaibleMeshes.emplace_back(m);
      filter = &Make("house", &group.transform()).AddComponent<engine::MeshFilter>();
      level._levelVisualModule._meshesGroups = {&meshesGroup};
      a = &AddCar({.price = 100}, "a", &level.transform());
      b = &AddCar({.price = 150}, "b", &level.transform());
      level.AllCarsOnLevel = {a, b};
    });
  }
  using LevelTest::Make;

  std::string Road() const {
    if (road2->activeSelf() && bypass->activeSelf()) return "untouched";
    return road2->activeSelf() ? "on" : "off";
  }
  int MeshSet() const {
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      if (filter->sharedMesh() == meshes[i]) return static_cast<int>(i);
    }
    return -1;
  }
  std::string Prices() const {
    auto one = [](const CollectableCar* c) {
      return std::to_string(c->Price()) + (c->IsRv() ? " rv" : "");
    };
    return one(a) + ", " + one(b);
  }

  std::vector<std::shared_ptr<engine::Mesh>> meshes;
  engine::GameObject* road2 = nullptr;
  engine::GameObject* bypass = nullptr;
  engine::MeshFilter* filter = nullptr;
  CollectableCar* a = nullptr;
  CollectableCar* b = nullptr;
  engine::GameObject* flow = nullptr;
};

TEST_F(LevelCreationTest, ThePositionsEntryPicksRoadAndSceneryAndTheOwnIndexThePrices) {
  struct Case {
    std::string name;
    int index;
    bool overridden;
    int overrideIndex;
    std::string road;
    int meshSet;  // -1: untouched
    std::string prices;
    int warnings = 0;
  };
  const std::vector<Case> cases = {
      {"first", 0, false, 0, "off", 0, "10, 20 rv"},
      {"car count differs", 1, false, 0, "on", 1, "100, 150", 1},
      {"unknown scenery", 2, false, 0, "on", -1, "40, 50"},
      {"beyond the lists", 5, false, 0, "untouched", -1, "100, 150"},
      {"negative", -1, false, 0, "untouched", -1, "100, 150"},
      {"overridden", 0, true, 1, "on", 1, "10, 20 rv"},
      {"overridden below 0", 0, true, -2, "untouched", -1, "10, 20 rv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = ctx.log().Count("the scene's prices stay");
    Level& level = Make(c.index, c.overridden, c.overrideIndex);
    Frames(2);
    EXPECT_EQ(Road(), c.road);
    EXPECT_EQ(MeshSet(), c.meshSet);
    EXPECT_EQ(Prices(), c.prices);
    EXPECT_EQ(ctx.log().Count("the scene's prices stay") - before, c.warnings);
    ctx.DestroyImmediate(level.gameObject());
    if (flow != nullptr) ctx.DestroyImmediate(*flow);
    flow = nullptr;
  }
}

TEST_F(LevelCreationTest, OnboardingHintsShowOnlyForOne) {
  for (int onboarding : {0, 1, 2}) {
    SCOPED_TRACE(onboarding);
    ApplySettings([&](nlohmann::json& g) { g["onboarding"] = onboarding; });
    engine::GameObject* hint = nullptr;
    MakeLevel<BonusLevel>([&](BonusLevel& level) {
      hint = &Make("hint", &level.transform());
      level.OnboardingObjects = {hint};
    });
    EXPECT_EQ(hint->activeSelf(), onboarding == 1);
  }
}

TEST_F(LevelCreationTest, ATappedCarIsReportedOncePerTap) {
  Level& level = Make(0);
  Strings tapped;
  level.OnClickCar.Add([&](CollectableCar& car) { tapped.push_back(car.gameObject().name()); });
  b->OnClick.Invoke();
  a->OnClick.Invoke();
  b->OnClick.Invoke();
  EXPECT_EQ(tapped, (Strings{"b", "a", "b"}));
}

TEST_F(LevelTest, ALevelWithoutSceneryGoesAtTheFirstStep) {
  BonusLevel& level = MakeLevel<BonusLevel>();
  engine::Ref<BonusLevel> alive(&level);
  level.StartRoutine(level.DestroyLevelRoutine());
  EXPECT_FALSE(alive.IsAlive());
}

TEST_F(LevelTest, SceneryGoesLeavesFirstAtMostItsShareOfFramesPerFrame) {
  struct Case {
    int objects;
    int framesToDestroy;
    std::vector<int> perFrame;  // at the start, then after each frame
  };
  const std::vector<Case> cases = {
      // 94 leaves nine a frame, the root on the pass after, then the level.
      {95, 10, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 4, 1}},
      {5, 10, {1, 1, 1, 1, 0, 1, 0}},
      {3, 0, {2, 1}},  // no slices counts as one
      {3, -4, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    tracked.clear();
    Level& level = MakeLevel<Level>([&](Level& l) { l.framesToDestroy = c.framesToDestroy; });
    Scenery(level, c.objects);
    EXPECT_EQ(RunTeardown(level), c.perFrame);
    EXPECT_TRUE(levelGone);
  }
}

TEST_F(LevelTest, AChainGoesOneDepthAPassAndAForeignChildCannotHoldItBack) {
  Level& level = MakeLevel<Level>();
  engine::GameObject& root = Make("root", &level.transform());
  engine::GameObject& middle = Make("middle", &root.transform());
  engine::GameObject& tip = Make("tip", &middle.transform());
  level.levelVisual = {&root};
  tracked = {&tip, &middle, &root};
  engine::Ref<BaseLevel> alive(&level);
  level.StartRoutine(level.DestroyLevelRoutine());
  EXPECT_FALSE(tracked[0].IsAlive());
  EXPECT_TRUE(tracked[1].IsAlive());
  // A car parked under the scenery meanwhile is no part of it.
  engine::Ref<engine::GameObject> foreign(&Make("foreign", &middle.transform()));
  // The frame each one went in.
  std::vector<int> went(tracked.size(), 0);
  for (int frame = 1; frame <= 20 && alive.IsAlive(); ++frame) {
    Frames(1);
    for (std::size_t i = 0; i < tracked.size(); ++i) {
      if (went[i] == 0 && !tracked[i].IsAlive()) went[i] = frame;
    }
  }
  // One frame per slice and one more at the end of each pass.
  EXPECT_EQ(went, (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(alive.IsAlive());
  EXPECT_FALSE(foreign.IsAlive());
}

TEST_F(LevelTest, ATimedLevelDropsItsUntakenCarsFirstThenTearsDownWithHalfTheSlices) {
  BonusLevel& level = MakeLevel<BonusLevel>();
  std::vector<CollectableCar*> cars;
  Built([&] {
    for (const char* name : {"a", "b", "taken", "freed", "c"}) {
      cars.push_back(&AddCar({}, name, &level.transform()));
    }
    towing = &AddCar({}, "towing");
  });
  cars[2]->ConnectTo(towing, true);
  for (CollectableCar* car : cars) level.AllCarsOnLevel.emplace_back(car);
  for (CollectableCar* car : cars) carRefs.emplace_back(car);
  ctx.DestroyImmediate(cars[3]->gameObject());
  Scenery(level, 10);
  level.StartRoutine(level.DestroyLevelRoutine());
  // One untaken car a frame: three of them, 3 / 5 slices counting as 1.
  EXPECT_EQ(Alive(), (Strings{"b", "taken", "c"}));
  Frames(1);
  EXPECT_EQ(Alive(), (Strings{"taken", "c"}));
  Frames(1);
  EXPECT_EQ(Alive(), (Strings{"taken"}));
  EXPECT_EQ(level.framesToDestroy, 5);
  Frames(1);
  EXPECT_EQ(Gone(), 2u) << "the scenery two a frame: 10 objects in 5 slices";
  EXPECT_EQ(Alive(), (Strings{"taken"}));
}

TEST_F(LevelTest, ATimedLevelWithOneSliceStillTearsDown) {
  BonusLevel& level = MakeLevel<BonusLevel>([](BonusLevel& l) { l.framesToDestroy = 1; });
  Built([&] {
    for (const char* name : {"a", "b"}) {
      level.AllCarsOnLevel.emplace_back(&AddCar({}, name, &level.transform()));
    }
  });
  for (const auto& car : level.AllCarsOnLevel) carRefs.push_back(car);
  engine::Ref<BaseLevel> alive(&level);
  level.StartRoutine(level.DestroyLevelRoutine());
  EXPECT_TRUE(Alive().empty());
  Frames(3);
  EXPECT_FALSE(alive.IsAlive());
}

}  // namespace
}  // namespace towline
