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
  std::vector<int> TearDown(BaseLevel& level, int limit = 100) {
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
      {3, 0, {2, 1}},    // no slices counts as one
      {3, -4, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    tracked.clear();
    Level& level = MakeLevel<Level>([&](Level& l) { l.framesToDestroy = c.framesToDestroy; });
    Scenery(level, c.objects);
    EXPECT_EQ(TearDown(level), c.perFrame);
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
