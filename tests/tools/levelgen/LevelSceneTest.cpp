// A level the tool writes is a scene the game loads like any other: it
// passes the data check, its road measures what the tool measured, and a
// truck's way selector takes the fork the source gave that selector.
#include <unistd.h>

#include <fstream>

#include "engine/data/AssetRegistry.h"
#include "engine/data/SceneManager.h"
#include "engine/spline/SplineFollower.h"
#include "game/DataCheck.h"
#include "game/GameSetup.h"
#include "game/truck/WaySelectModule.h"
#include "tests/support/EngineFixture.h"
#include "tools/levelgen/LevelGen.h"

namespace towline::levelgen {
namespace {

// The fork at 20 m lies within the first straight. The gate at 45 m stands in the bend, which runs
// from 30 to about 56.2 m (25 times pi / 3 is 26.18). "levelPrefab" names the object with id 2.
constexpr const char* kSource = R"({
  "road": {"line": "drive/line_material.json"},
  "roads": [
    {"name": "main", "segments": [{"straight": 30}, {"arc": 60, "radius": 25, "side": "left"},
                                  {"straight": 40, "slope": 0.05}]},
    {"name": "branch", "from": "main", "at": 20, "selector": 1,
     "segments": [{"arc": 30, "radius": 20, "side": "right"}, {"straight": 30}]}],
  "placements": [
    {"at": 10, "side": "right", "offset": 4.6, "prefab": "prefabs/cars/parked_car.json",
     "name": "Car", "overrides": [{"$target": 5, "_price": 150}]},
    {"at": 45, "side": "centre", "prefab": "prefabs/gate.json"},
    {"at": 15, "road": "branch", "side": "centre", "prefab": "prefabs/bump.json"}],
  "objects": [
    {"id": 1, "name": "Level Scene", "components": [{"$type": "SceneWithLevels", "levelPrefab": 2}]},
    {"id": 2, "name": "Level", "components": [
      {"$type": "Level", "spline": {"$ref": "main"}, "AllCarsOnLevel": [{"$ref": "Car"}]}]}]})";

class LevelSceneTest : public engine::testing::EngineFixture {
 protected:
  // Builds a private copy of the game's data, so the edits below never touch the source tree. They
  // must be finished before a context installs data from it.
  LevelSceneTest() {
    root = std::filesystem::temp_directory_path() / ("levelscene_" + std::to_string(::getpid())) /
           "assets";
    std::filesystem::remove_all(root.parent_path());
    std::filesystem::create_directories(root);
    std::filesystem::copy(engine::DefaultAssetRoot(), root,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "levels-src");
    std::ofstream(root / "levels-src/one.json") << kSource;
    // The one level of the list, in the first level slot; the other scenes
    // keep their entries, so scenes that name others by name still find them.
    Json list;
    std::ifstream(root / "build.json") >> list;
    Json scenes = Json::array();
    for (const Json& entry : list["scenes"]) {
      // The type is tested first because reading a non-string entry as a string throws; such
      // entries are kept.
      if (entry.is_string() && entry.get<std::string>().starts_with("levels/")) continue;
      scenes.push_back(entry);
    }
    // Index 2 is the one the test loads, so the two must change together.
    scenes.insert(scenes.begin() + 2, "levels/one.json");
    list["scenes"] = scenes;
    std::ofstream(root / "build.json") << list.dump();
    // The game scene plays that one level.
    Json game;
    std::ifstream(root / "scenes/game.json") >> game;
    for (Json& object : game["objects"]) {
      // Indexing a missing key on a changeable object would add a null "components" to the file
      // written back.
      if (!object.contains("components")) continue;
      for (Json& c : object["components"]) {
        if (c["$type"] == "GameController")
          c["levelScenesModule"] =
              Json::parse(R"({"scenesGroups": [{"Scenes": [{"ScenesNumber": "one"}]}]})");
      }
    }
    std::ofstream(root / "scenes/game.json") << game.dump();
    // Played by the one position of the sequence.
    Json settings = Json::parse(std::ifstream(root / "settings/game.json"));
    Json& gameplay = settings["gameplaySettings"];
    // Cut to its first position, to go with the single entry in "levels". The car there has the
    // price that the source gives to "Car".
    gameplay["levelSubsequence"] = Json::array({gameplay["levelSubsequence"][0]});
    gameplay["levels"] = Json::parse(R"([{"cars": [{"price": 150, "rv": false}]}])");
    std::ofstream(root / "settings/game.json") << settings.dump();
    std::vector<std::string> faults;
    // Writes levels/one.json, which build.json already lists. The streamed text is evaluated only
    // on failure, so an empty fault list is not read when all went well.
    EXPECT_TRUE(GenerateAll(root, false, faults)) << faults.front();
    // The same source expanded in memory, kept for the lengths the tool measured.
    level = Expand(Json::parse(kSource), root);
    // Without this the context would load the source tree's data instead of the copy.
    ctx.Get<engine::AssetRegistry>().SetRoot(root);
  }
  ~LevelSceneTest() override { std::filesystem::remove_all(root.parent_path()); }

  // Finds a loaded road by its object's name; null if the scene has none.
  engine::Spline* Road(const std::string& name) {
    for (auto* s : ctx.FindObjectsOfType<engine::Spline>()) {
      if (s->gameObject().name() == name) return s;
    }
    return nullptr;
  }

  std::filesystem::path root;
  Level level;
};

TEST_F(LevelSceneTest, LoadsMeasuresAndForksAsTheSourceSays) {
  {
    // The data check gets a context of its own, gone before the scene loads, so nothing it
    // registers or loads reaches `ctx`. An empty result means no faults.
    engine::Context check;
    check.log().SetStderr(false);
    check.log().SetCapture(true);
    check.Get<engine::AssetRegistry>().SetRoot(root);
    EXPECT_EQ(CheckGameData(check), "");
  }
  // Types come first, then the data, then the scene that is built from both.
  RegisterGameTypes(ctx);
  std::string error;
  ASSERT_TRUE(InstallGameData(ctx, error)) << error;
  ASSERT_TRUE(ctx.Get<engine::SceneManager>().LoadSceneNow(2));
  engine::Spline* main = Road("Road");
  engine::Spline* branch = Road("Road branch");
  ASSERT_TRUE(main != nullptr && branch != nullptr);
  // Nearly bit-equal: the engine's measure of the loaded road must match the tool's, or distances
  // in a source would drift in the game.
  EXPECT_FLOAT_EQ(main->Length(), level.roads[0].length);
  EXPECT_FLOAT_EQ(branch->Length(), level.roads[1].length);

  // Selector 1 leaves the main road at 20 m; 0 keeps to it.
  for (int way : {0, 1}) {
    // A new truck for each way, so the second run does not start from where the first ended.
    auto& truck = Make("Truck " + std::to_string(way));
    auto& selector = truck.AddComponent<WaySelectModule>();
    selector._wayIndex = way;
    auto& follower = truck.AddComponent<engine::SplineFollower>();
    follower.positionMode = engine::FollowerPositionMode::Absolute;
    follower.connectionSelector = engine::Ref<engine::ConnectedControlPointsSelector>(&selector);
    follower.SetSpline(main);
    // Starts 5 m short of the fork. The 60 frames at speed 10 must carry the truck past 20 m,
    // since one that stops earlier is still on the main road whatever its selector says.
    follower.SetAbsolutePosition(15.0f);
    follower.SetSpeed(10.0f);
    Frames(60);
    EXPECT_EQ(follower.GetSpline(), way == 1 ? branch : main) << way;
  }
}

}  // namespace
}  // namespace towline::levelgen
