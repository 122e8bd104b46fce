// The boot switch: the bar's two shares, the timed phase, the bar following
// the load's progress frame by frame, the direct load, the loading priority
// and the shipped boot scene.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/SceneSwitch.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

using engine::ThreadPriority;

// A quarter second a frame: the timed phase ends on a frame exactly.
constexpr double kFrame = 0.25;

TEST(SceneSwitchBarTest, SharesAndProgressGiveTheBar) {
  struct Case {
    float delay, approx, progress, bar;
  };
  const std::vector<Case> cases = {
      {1, 1, 0.0f, 0.5f},     // the load phase starts at the delay share
      {1, 1, 0.25f, 0.95f},   // 0.5 + 1.8 p
      {1, 1, 0.27f, 0.986f},  //
      {1, 1, 0.28f, 1.0f},    // full near 28 %
      {1, 1, 0.5f, 1.0f},     //
      {0, 1, 1.0f, 0.9f},     // with no delay at most 0.9
      {3, 1, 0.0f, 0.75f},    //
      {1, 3, 0.5f, 0.85f},    // 0.25 + 1.2 p
      {0, 0, 0.5f, 0.45f},    // no positive sum: d 0, l 1
      {-2, 1, 0.5f, 0.45f},   //
      {1, 0, 0.0f, 1.0f},     // no load share: held at d, a number
  };
  for (const Case& c : cases) {
    const float bar = SceneSwitch::LoadBar(SceneSwitch::SharesOf(c.delay, c.approx), c.progress);
    EXPECT_NEAR(bar, c.bar, 1e-4f) << c.delay << " + " << c.approx << " at " << c.progress;
  }
}

// A build list of one scene whose file is large enough to load over several
// frames at high priority.
class SceneSwitchTest : public engine::testing::EngineFixture {
 protected:
  SceneSwitchTest() {
    host.SetFrameTime(kFrame);
    dir = std::filesystem::temp_directory_path() /
          ("towline-boot-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/next.json"]})";
    std::ofstream scene(dir / "scenes" / "next.json");
    scene << R"({"objects": [)";
    for (int i = 0; i < 40; ++i) {
      scene << (i > 0 ? "," : "") << R"({"id": )" << i + 1 << R"(, "name": "next )"
            << std::string(4000, 'x') << R"("})";
    }
    scene << "]}";
    scene.close();
    ctx.Get<engine::AssetRegistry>().SetRoot(dir);
    scenes.OnSceneLoaded.Add([this](int) { ++loads; });
  }
  ~SceneSwitchTest() override { std::filesystem::remove_all(dir); }

  // A switch made the way a scene makes it: fields first, then creation.
  SceneSwitch& MakeSwitch(float delay, float approx, bool async) {
    engine::GameObject& object = Make("Boot");
    object.SetActive(false);
    image = &Make("Bar", &object.transform()).AddComponent<engine::Image>();
    auto& sw = object.AddComponent<SceneSwitch>();
    sw.Delay = delay;
    sw._approximateLoadingTime = approx;
    sw.isAsync = async;
    sw.gameSceneIndex = 0;
    sw._progressbarModule.image = image;
    object.SetActive(true);
    switchRef = &sw;
    return sw;
  }

  float Bar() const { return image ? image->fillAmount() : -1.0f; }
  bool NextLoaded() const { return loads > 0; }
  std::vector<std::string> Phases() const {
    std::vector<std::string> out;
    for (const auto& e : events.Named("boot")) out.push_back(e.Text("phase"));
    return out;
  }

  std::filesystem::path dir;
  engine::SceneManager& scenes = ctx.Get<engine::SceneManager>();
  engine::Ref<engine::Image> image;
  engine::Ref<SceneSwitch> switchRef;
  RunEventLog events{ctx};
  int loads = 0;
};

TEST_F(SceneSwitchTest, TheBarRunsTheDelayThenFollowsTheLoad) {
  struct Case {
    float delay, approx;
    float d, l;       // the shares the bar must show
    int delayFrames;  // frames of the timed phase
  };
  const std::vector<Case> cases = {
      {1, 1, 0.5f, 0.5f, 4},
      {1, 3, 0.25f, 0.75f, 4},
      {0, 1, 0.0f, 1.0f, 1},  // the load phase at 0 from the first frame
      {0, 0, 0.0f, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.delay << " + " << c.approx);
    events.Clear();
    loads = 0;
    SceneSwitch& sw = MakeSwitch(c.delay, c.approx, true);
    EXPECT_EQ(Bar(), 0.0f);  // at once, before any frame
    if (c.delayFrames > 1) {
      Frames(2);
      EXPECT_NEAR(Bar(), c.d * 0.5f, 0.03f);  // linear: half way at half time
      EXPECT_EQ(sw.Operation(), nullptr);
      Frames(c.delayFrames - 3);
      EXPECT_LT(Bar(), c.d);
      EXPECT_EQ(sw.Operation(), nullptr);
    }
    Frames(1);
    ASSERT_NE(sw.Operation(), nullptr);
    EXPECT_FLOAT_EQ(Bar(), c.d);
    EXPECT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::High);
    int loadFrames = 0;
    std::vector<float> seen;
    while (!NextLoaded() && loadFrames < 50) {
      // The routine pass reads the progress the last frame's end left.
      const float p = switchRef->Operation()->progress();
      Frames(1);
      ++loadFrames;
      if (NextLoaded()) break;
      EXPECT_FLOAT_EQ(Bar(), std::min(1.0f, c.d + p * 0.9f / c.l)) << "at progress " << p;
      EXPECT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::High);
      seen.push_back(Bar());
    }
    EXPECT_TRUE(NextLoaded());
    EXPECT_GE(seen.size(), 3u);  // the bar moved over several frames
    EXPECT_FALSE(switchRef);     // the boot went with the load
    EXPECT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::BelowNormal);
    EXPECT_EQ(Phases(), (std::vector<std::string>{"delay", "load", "done"}));
    const auto boot = events.Named("boot");
    EXPECT_EQ(boot[0].Number("bar"), 0.0);
    EXPECT_NEAR(boot[1].Number("bar"), c.d, 1e-6);
    EXPECT_DOUBLE_EQ(boot[1].t - boot[0].t, c.delayFrames * kFrame);
    ctx.DestroyAllImmediate();
    scenes.backgroundLoadingPriority = ThreadPriority::BelowNormal;
  }
}

TEST_F(SceneSwitchTest, ADirectLoadHoldsTheBarAtTheDelayShare) {
  MakeSwitch(1, 1, false);
  Frames(3);
  EXPECT_FALSE(NextLoaded());
  Frames(1);  // the delay ends; the scene comes at this frame's end
  EXPECT_TRUE(NextLoaded());
  EXPECT_FALSE(switchRef);
  EXPECT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::BelowNormal);  // untouched
  EXPECT_EQ(Phases(), (std::vector<std::string>{"delay", "load", "done"}));
  EXPECT_NEAR(events.Named("boot")[1].Number("bar"), 0.5, 1e-6);
}

TEST_F(SceneSwitchTest, ThePriorityGoesBackHoweverTheLoadEnds) {
  enum class End { SwitchDestroyed, SwitchKept };
  for (End end : {End::SwitchDestroyed, End::SwitchKept}) {
    SCOPED_TRACE(end == End::SwitchKept ? "kept" : "destroyed mid-load");
    events.Clear();
    loads = 0;
    SceneSwitch& sw = MakeSwitch(0, 1, true);
    if (end == End::SwitchKept) scenes.DontDestroyOnLoad(sw.gameObject());
    Frames(2);
    ASSERT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::High);
    ASSERT_FALSE(NextLoaded());
    if (end == End::SwitchDestroyed) {
      ctx.Destroy(sw.gameObject());
      Frames(1);
      EXPECT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::BelowNormal);
      host.RunUntil([&] { return NextLoaded(); }, 100);
      EXPECT_EQ(Phases(), (std::vector<std::string>{"delay", "load"}));  // no done of its own
    } else {
      host.RunUntil([&] { return NextLoaded(); }, 100);
      Frames(1);  // the kept switch sees the load done in its next pass
      EXPECT_TRUE(switchRef);
      EXPECT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::BelowNormal);
      EXPECT_EQ(Phases(), (std::vector<std::string>{"delay", "load", "done"}));
    }
    ctx.DestroyAllImmediate();
  }
}

class BootSceneTest : public testing::SceneTest {};

TEST_F(BootSceneTest, FillsItsBarAndLoadsTheSceneItNames) {
  host.SetFrameTime(kFrame);
  ASSERT_NO_FATAL_FAILURE(LoadScene("boot"));
  auto* sw = ctx.FindObjectOfType<SceneSwitch>();
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->gameSceneIndex, 1);  // the game scene's place in the build list
  engine::Ref<engine::Image> bar = sw->_progressbarModule.image;
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->fillAmount(), 0.0f);
  auto& scenes = ctx.Get<engine::SceneManager>();
  sw->gameSceneIndex = scenes.SceneIndexOf("stack_tow");
  Frames(2);
  EXPECT_NEAR(bar->fillAmount(), 0.25f, 0.03f);
  Frames(2);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
  host.RunUntil([&] { return scenes.activeSceneName() == "stack_tow"; }, 20);
  EXPECT_EQ(scenes.activeSceneName(), "stack_tow");
  EXPECT_EQ(scenes.backgroundLoadingPriority, ThreadPriority::BelowNormal);
  const auto boot = events.Named("boot");
  ASSERT_EQ(boot.size(), 3u);
  EXPECT_EQ(boot[0].Text("phase"), "delay");
  EXPECT_DOUBLE_EQ(boot[0].t, 0.0);
  EXPECT_EQ(boot[1].Text("phase"), "load");
  EXPECT_DOUBLE_EQ(boot[1].t, 1.0);
  EXPECT_NEAR(boot[1].Number("bar"), 0.5, 1e-6);
  EXPECT_EQ(boot[2].Text("phase"), "done");
  EXPECT_EQ(ctx.FindObjectOfType<SceneSwitch>(), nullptr);
}

}  // namespace
}  // namespace towline
