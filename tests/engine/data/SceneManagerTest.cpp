/*
 * Loads scenes at once, at the next frame boundary and in the background, then checks which root
 * objects remain, which callbacks ran and what was logged. A test asks for a load, runs frames
 * until it takes effect, and reads the result back through RootNames, the active scene and the
 * journal. Tests that judge a single load by its callbacks clear the journal first. Others point
 * the asset registry at a temporary folder with a build list of their own, and the last test reads
 * the project's list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/Prefab.h"
#include "engine/data/SceneManager.h"
#include "tests/engine/data/TestComponents.h"

namespace engine::test {
namespace {

class SceneManagerTest : public DataFixture {
 protected:
  SceneManager& scenes = ctx.Get<SceneManager>();

  // Roots in kPrototypeScene are skipped, so the expected lists name only the remaining roots, in
  // the order RootObjects gives them.
  std::vector<std::string> RootNames() const {
    std::vector<std::string> out;
    for (GameObject* r : ctx.RootObjects()) {
      if (r->scene() != kPrototypeScene) out.push_back(r->name());
    }
    return out;
  }
};

TEST_F(SceneManagerTest, LoadsByIndexKeepsMarkedObjectsAndTearsDown) {
  EXPECT_EQ(scenes.sceneCountInBuildSettings(), 4);
  EXPECT_EQ(scenes.ScenePath(1), "scenes/second.json");
  ASSERT_TRUE(scenes.LoadScene(0));
  EXPECT_TRUE(RootNames().empty());  // at the frame boundary, not in the call
  Frames(1);
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"World", "Keeper", "Crate A"}));
  EXPECT_EQ(scenes.activeSceneName(), "first");
  EXPECT_EQ(scenes.activeSceneIndex(), 0);
  GameObject* world = ctx.FindObject("World");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetComponent<Recorder>()->other->name(), "Child");
  GameObject* crate = ctx.FindObject("Crate A");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(crate->GetComponent<Recorder>()->value, 42);
  EXPECT_EQ(crate->GetComponent<Recorder>()->other->name(), "Lid");

  // The prefab instance and "Loose" belong to no scene file, yet both must go when the next scene
  // replaces this one. Neither is in the root list expected below.
  Prefab* prefab = ctx.Get<AssetRegistry>().Load<Prefab>("prefabs/crate.json");
  ASSERT_NE(Instantiate(*prefab), nullptr);
  GameObject& loose = Make("Loose");
  GameObject* keeper = ctx.FindObject("Keeper");
  scenes.DontDestroyOnLoad(*keeper);
  // Made after the keeper was marked, so this shows that a child added later is kept too and
  // reports kKeptScene.
  GameObject& keptChild = Make("KeptChild", &keeper->transform());
  // The load destroys "Loose", which leaves the plain reference dangling. Only this Ref may be
  // asked about it afterwards.
  Ref<GameObject> looseRef(&loose);

  // Without this, front() would still be a callback from the first load.
  journal.clear();
  ASSERT_TRUE(scenes.LoadScene(1));
  Frames(1);
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Keeper", "Second"}));
  EXPECT_EQ(keeper->ChildObject(0).name(), "KeptChild");
  EXPECT_EQ(keptChild.scene(), kKeptScene);
  EXPECT_FALSE(looseRef);
  EXPECT_EQ(scenes.activeSceneName(), "second");
  // The old scene's disable and destroy calls come before the new creation calls.
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back(), "Second:OnEnable(9)");
  EXPECT_EQ(journal[journal.size() - 2], "Second:Awake(9)");
  EXPECT_EQ(journal.front(), "World:OnDisable(5->Child)");

  // Kept objects are not spared here: the count must reach zero with "Keeper" and its child
  // included.
  ctx.DestroyAllImmediate();
  EXPECT_EQ(ctx.ObjectCount(), 0u);
}

TEST_F(SceneManagerTest, KeepingAChildKeepsItsWholeHierarchy) {
  GameObject& root = Make("root");
  GameObject& child = Make("child", &root.transform());
  // The mark goes on the child, but the root above it is what must show up in the root list after
  // the load.
  scenes.DontDestroyOnLoad(child);
  ASSERT_TRUE(scenes.LoadSceneNow(1));
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"root", "Second"}));
}

// A build list index whose scene cannot be loaded, with text the error must contain.
struct BadLoad {
  int index;
  const char* message;
};

class SceneLoadErrorTest : public SceneManagerTest,
                           public ::testing::WithParamInterface<BadLoad> {};

TEST_P(SceneLoadErrorTest, LeavesTheLoadedSceneAsItWas) {
  ASSERT_TRUE(scenes.LoadSceneNow(1));
  journal.clear();
  // The request itself succeeds because the index is in the list. The bad file only comes to light
  // when the load runs in the next frame.
  ASSERT_TRUE(scenes.LoadScene(GetParam().index));
  Frames(1);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, GetParam().message)) << GetParam().message;
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Second"}));
  EXPECT_EQ(scenes.activeSceneName(), "second");
  // An empty journal shows that the failed load did not disable or destroy anything that records
  // its callbacks, nor create and then drop such objects.
  EXPECT_TRUE(journal.empty());
}

TEST_P(SceneLoadErrorTest, TheLoadKeepsItsReason) {
  const SceneLoadResult now = scenes.LoadSceneNow(GetParam().index);
  EXPECT_FALSE(now);
  EXPECT_THAT(now.error, ::testing::HasSubstr(GetParam().message));
  // A listed index gives an operation even if its file is bad, so the failure is reported through
  // the operation once frames have run. Its text must equal that of the immediate load.
  auto op = scenes.LoadSceneAsync(GetParam().index);
  ASSERT_NE(op, nullptr);
  Frames(3);
  EXPECT_TRUE(op->failed());
  EXPECT_EQ(op->error(), now.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoadErrorTest,
    ::testing::Values(
        BadLoad{2,
                "LoadScene: assets/scenes/broken.json: objects[1].components[0].value: expected "
                "an integer"},
        BadLoad{
            3,
            "LoadScene: assets/scenes/missing.json: cannot be read (No such file or directory)"}));

// The list has four entries, 0 to 3, so 4 is the first index past the end. Unlike a listed scene
// with a bad file, such an index is turned down in the call itself: LoadScene gives false and
// LoadSceneAsync gives null instead of a failed operation.
TEST_F(SceneManagerTest, UnknownIndexIsRefusedAtOnce) {
  EXPECT_FALSE(scenes.LoadScene(7));
  EXPECT_FALSE(scenes.LoadScene(-1));
  EXPECT_EQ(scenes.LoadSceneAsync(4), nullptr);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "no scene 7 in the build list"));
  EXPECT_EQ(scenes.LoadSceneNow(7).error, "LoadScene: no scene 7 in the build list");
}

// A build list with null entries keeps their indices and loads none of them.
TEST_F(SceneManagerTest, NullEntriesKeepTheirSlotsAndDoNotLoad) {
  // The process id keeps test programs running side by side out of each other's folders.
  const auto dir =
      std::filesystem::temp_directory_path() / ("towline-slots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  // The unnamed stream is closed at the end of the statement, so the file is complete before
  // SetRoot and the first query of the list.
  std::ofstream(dir / "build.json") << R"({"scenes": [null, "scenes/one.json"]})";
  std::ofstream(dir / "scenes" / "one.json") << R"({"objects": [{"id": 1, "name": "One"}]})";
  ctx.Get<AssetRegistry>().SetRoot(dir);
  EXPECT_EQ(scenes.sceneCountInBuildSettings(), 2);
  EXPECT_TRUE(scenes.IsEmptySlot(0));
  EXPECT_FALSE(scenes.IsEmptySlot(1));
  // Index 2 is past the end, which is not the same as an empty slot.
  EXPECT_FALSE(scenes.IsEmptySlot(2));
  EXPECT_EQ(scenes.ScenePath(0), "");
  EXPECT_FALSE(scenes.LoadSceneNow(0));
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "scene 0 is an empty slot of the build list"));
  EXPECT_TRUE(scenes.LoadSceneNow(1));
  EXPECT_EQ(scenes.activeSceneIndex(), 1);
  std::filesystem::remove_all(dir);
}

TEST_F(SceneManagerTest, BuildListEntriesAreFilesOrNull) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("towline-badlist-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // One entry of the wrong type, one empty path, and an object where the array should be. Each
  // makes the count 0 and logs an error naming build.json.
  for (const char* list : {R"({"scenes": [3]})", R"({"scenes": [""]})", R"({"scenes": {}})"}) {
    SCOPED_TRACE(list);
    // A new context per list, so neither the previous list nor its log lines can satisfy the
    // checks.
    Context fresh;
    fresh.log().SetStderr(false);
    fresh.log().SetCapture(true);
    std::ofstream(dir / "build.json") << list;
    fresh.Get<AssetRegistry>().SetRoot(dir);
    EXPECT_EQ(fresh.Get<SceneManager>().sceneCountInBuildSettings(), 0);
    EXPECT_TRUE(fresh.log().Contains(LogLevel::Error, "build.json"));
  }
  std::filesystem::remove_all(dir);
}

// A root of its own with one large scene, for background loads.
class BackgroundLoadTest : public SceneManagerTest {
 protected:
  BackgroundLoadTest() {
    dir = std::filesystem::temp_directory_path() /
          ("towline-scenes-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/big.json"]})";
    Json objects = Json::array();
    for (int i = 0; i < 300; ++i) {
      // Ids start at 1 but names at 0: the last object has id 300 and the name "object 299", which
      // FramesToLoad looks up to see that the whole file arrived.
      objects.push_back({{"id", i + 1},
                         {"name", "object " + std::to_string(i)},
                         {"transform", {{"position", {i, 0, 0}}}},
                         {"components", {{{"$type", "Counter"}, {"hits", i}}}}});
    }
    std::ofstream(dir / "scenes" / "big.json") << Json{{"objects", objects}}.dump(1);
    ctx.Get<AssetRegistry>().SetRoot(dir);
  }
  ~BackgroundLoadTest() override { std::filesystem::remove_all(dir); }

  // Frames until the load is done, checking progress on the way.
  int FramesToLoad(ThreadPriority priority) {
    scenes.backgroundLoadingPriority = priority;
    auto op = scenes.LoadSceneAsync(0);
    EXPECT_NE(op, nullptr);
    float last = op->progress();
    int frames = 0;
    int loads = 0;
    // The handler refers to the local counter, so it has to be cleared before this method returns.
    // Otherwise the next load would write to a variable that no longer exists.
    scenes.OnSceneLoaded.Add([&loads](int) { ++loads; });
    // The cap ends the loop if a load gets stuck, and the isDone check after it then fails.
    while (!op->isDone() && frames < 1000) {
      EXPECT_EQ(loads, 0);
      Frames(1);
      ++frames;
      EXPECT_GE(op->progress(), last);
      // An unfinished load may report 0.9 at most, so 1.0 can be read as done.
      if (!op->isDone()) {
        EXPECT_LE(op->progress(), 0.9f);
      }
      last = op->progress();
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(loads, 1);
    scenes.OnSceneLoaded.Clear();
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_NE(ctx.FindObject("object 299"), nullptr);
    return frames;
  }

  std::filesystem::path dir;
};

TEST_F(BackgroundLoadTest, ProgressAdvancesOverFramesAndPriorityShortensIt) {
  const int slow = FramesToLoad(ThreadPriority::Low);
  EXPECT_GE(slow, 5);
  const int fast = FramesToLoad(ThreadPriority::High);
  EXPECT_GE(fast, 2);
  // Only the relation between the two priorities is checked, as exact frame counts depend on how
  // fast the machine loads.
  EXPECT_LT(fast, slow);
  EXPECT_EQ(RootNames().size(), 300u);  // the second load replaced the first
}

TEST_F(BackgroundLoadTest, LoadsRunInTheOrderAsked) {
  auto first = scenes.LoadSceneAsync(0);
  auto second = scenes.LoadSceneAsync(0);
  host.RunUntil([&] { return first->isDone(); }, 100);
  // Both requests are for the same scene, yet they are not merged: when the first is done, the
  // second is still the one pending load.
  EXPECT_FALSE(second->isDone());
  EXPECT_EQ(scenes.PendingLoads(), 1u);
  host.RunUntil([&] { return second->isDone(); }, 100);
  EXPECT_EQ(RootNames().size(), 300u);
}

// Notes, when destroyed, how far a load had come.
class LoadWatcher : public Behaviour {
 public:
  using Behaviour::Behaviour;
  struct Seen {
    bool destroyed = false;
    bool done = false;
    float progress = -1.0f;
  };
  std::shared_ptr<SceneLoadOperation> op;
  // Points outside the component, because the test reads it after the component is gone. It must
  // be set before the object is destroyed, as OnDestroy writes through it unchecked.
  Seen* seen = nullptr;
  void OnDestroy() override { *seen = {true, op->isDone(), op->progress()}; }
};

TEST_F(BackgroundLoadTest, TheOutgoingSceneSeesItsLoadDone) {
  LoadWatcher::Seen seen;
  auto& watcher = Make("Boot").AddComponent<LoadWatcher>();
  watcher.seen = &seen;
  watcher.op = scenes.LoadSceneAsync(0);
  ASSERT_NE(watcher.op, nullptr);
  // The watcher goes away with its scene, so the test needs its own share of the operation for the
  // checks at the end.
  auto op = watcher.op;
  host.RunUntil([&] { return seen.destroyed; }, 100);
  ASSERT_TRUE(seen.destroyed);
  EXPECT_TRUE(seen.done);
  EXPECT_EQ(seen.progress, 1.0f);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
}

// The project's own build list (its scenes need the game's components, so
// only their presence and form are checked here).
TEST(ProjectAssetsTest, EverySceneInTheBuildListIsThere) {
  Context ctx;
  ctx.log().SetStderr(false);
  ctx.log().SetCapture(true);
  // The environment variable wins over the path compiled in, so the test can run against another
  // source folder.
  const char* source = std::getenv("TOWLINE_SOURCE_DIR");
  auto& assets = ctx.Get<AssetRegistry>();
  assets.SetRoot(std::filesystem::path(source != nullptr ? source : TOWLINE_TEST_SOURCE_DIR) /
                 "assets");
  auto& scenes = ctx.Get<SceneManager>();
  ASSERT_GE(scenes.sceneCountInBuildSettings(), 1);
  for (int i = 0; i < scenes.sceneCountInBuildSettings(); ++i) {
    // An empty slot has no file to read.
    if (scenes.IsEmptySlot(i)) continue;
    Json doc;
    std::string error;
    ASSERT_TRUE(assets.ReadJson(scenes.ScenePath(i), doc, error)) << error;
    EXPECT_TRUE(doc.contains("objects")) << scenes.ScenePath(i);
  }
}

}  // namespace
}  // namespace engine::test
