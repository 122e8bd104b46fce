/*
 * Checks that CheckGameData passes the game's own assets and names the fault in each of many
 * broken variants, after a short table test of IsShippedScene. The fixture copies the assets into
 * a temporary folder. BrokenRows lists the variants as files to write and the start of the message
 * to expect, built with SceneOf, Shipped and Settings. BrokenDataTest writes a row's files with
 * Change, runs the check in a new context, compares the message and calls Undo. That order matters
 * because all rows of a slice share one copy, and the next row must start from unbroken data.
 */
#include "game/DataCheck.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/data/AssetRegistry.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// Index and path must fit together for a scene to count as shipped: 0 goes with the boot scene, 1
// with the game scene, and 2 to 11 with files under levels/. The rows sit on the edges, so index
// 11 passes and 12 fails, and index 2 fails with a path outside levels/.
TEST(DataCheckTest, TheShippedPartOfTheBuildList) {
  struct Row {
    int index;
    const char* path;
    bool shipped;
  };
  const Row rows[] = {
      {0, "scenes/boot.json", true},           {0, "scenes/drive.json", false},
      {1, "scenes/game.json", true},           {1, "scenes/drive.json", false},
      {2, "levels/tutorial.json", true},       {11, "levels/money.json", true},
      {12, "levels/extra.json", false},        {2, "scenes/road_objects.json", false},
      {4, "scenes/stack_carrier.json", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsShippedScene(r.index, r.path), r.shipped) << r.path;
}

// A copy of the game's assets, changed one file at a time.
class DataCheckFixture : public engine::testing::EngineFixture {
 protected:
  DataCheckFixture() {
    // The process id keeps test processes that run at the same time out of each other's copy.
    // Cleanup goes by root.parent_path(), as root is the assets folder inside that per-process
    // folder.
    root = std::filesystem::temp_directory_path() / ("datacheck_" + std::to_string(::getpid())) /
           "assets";
    // An earlier process with the same id may have left its folder behind, and its extra files
    // would be checked as if they belonged to the game.
    std::filesystem::remove_all(root.parent_path());
    std::filesystem::create_directories(root);
    std::filesystem::copy(engine::DefaultAssetRoot(), root,
                          std::filesystem::copy_options::recursive);
    ctx.Get<engine::AssetRegistry>().SetRoot(root);
  }
  ~DataCheckFixture() override { std::filesystem::remove_all(root.parent_path()); }

  // Makes the parent folders and replaces the whole file. Nothing is recorded here, so Undo
  // restores only what went through Change.
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }

  // Writes a file of the copy, keeping what it held for `Undo`.
  void Change(const std::string& path, const std::string& text) {
    const std::filesystem::path file = root / path;
    std::vector<std::filesystem::path> missing;  // deepest first
    // Which folders are missing must be found before Write creates them. The walk goes up until a
    // folder exists, at the latest root itself. For x/y/f.json with neither folder there it
    // collects x/y, then x, and the reverse insert stores x before x/y.
    for (auto folder = file.parent_path(); !std::filesystem::exists(folder);
         folder = folder.parent_path()) {
      missing.push_back(folder);
    }
    madeFolders.insert(madeFolders.end(), missing.rbegin(), missing.rend());
    // Stays unset when the file is new, which tells Undo to delete it. A file that existed with no
    // content gives an empty string instead, and Undo writes that back.
    std::optional<std::string> before;
    if (std::filesystem::exists(file)) {
      std::ifstream in(file, std::ios::binary);
      before.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Adds an entry on each call, even for a path already changed; the older entry then holds the
    // original text.
    changed.emplace_back(file, std::move(before));
    Write(path, text);
  }
  // The copy as it was before the changes, the last change undone first.
  void Undo() {
    // Newest first, so that for a file changed twice the original text is written last. With A
    // replaced by B and then by C, Undo writes B and then A.
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
      if (it->second) {
        std::ofstream(it->first, std::ios::binary | std::ios::trunc) << *it->second;
      } else {
        std::filesystem::remove(it->first);
      }
    }
    // The new files are gone by now and inner folders go before outer ones, because
    // std::filesystem::remove fails on a folder that is not empty.
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) {
      std::filesystem::remove(*it);
    }
    // Forgets the undone changes, so the next Undo deals only with what follows.
    changed.clear();
    madeFolders.clear();
  }

  std::filesystem::path root;
  std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> changed;
  std::vector<std::filesystem::path> madeFolders;  // outer before inner
};

// The empty string means no fault. The broken rows rest on this: if the unchanged copy had a
// fault, a row's message might come from there.
TEST_F(DataCheckFixture, TheShippedDataHasNoFault) { EXPECT_EQ(CheckGameData(ctx), ""); }

// One object of a scene, with the camera the check does not need.
std::string SceneOf(const std::string& object) {
  // The camera takes index 0 and id 1, so the given object is objects[1] in the expected messages
  // and its own ids start at 2.
  return R"({"objects": [{"id": 1, "name": "Camera", "tag": "MainCamera"}, )" + object + "]}";
}

// A shipped file changed: its text with `from` replaced by `to` once.
std::string Shipped(const std::string& path, const std::string& from, const std::string& to) {
  // Reads the game's own assets, not the copy, so the result does not depend on what Change has
  // done there.
  std::ifstream in(engine::DefaultAssetRoot() / path);
  // The extra parentheses keep this from being read as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The search is exact, spaces included, and only the first match is replaced.
  const auto at = text.find(from);
  // Text that is not found fails the test but does not stop it; the file's text then comes back
  // unchanged, since replace at npos would throw.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The default settings document changed by `change`.
std::string Settings(const std::function<void(nlohmann::json&)>& change) {
  std::ifstream in(engine::DefaultAssetRoot() / "settings/game.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  // The callback sees only gameplaySettings, by reference, so its edits land in doc and the rest
  // of the document stays as it was.
  change(doc["gameplaySettings"]);
  return doc.dump();
}

// One fault to provoke. files pairs paths under the asset root with their full new text, what
// labels a failure, and fault is the beginning of the expected message; a fault ending in a colon
// and a space leaves the wording after it open.
struct BrokenRow {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::string fault;
};

// Rows give each file's complete new content, so a small scene or prefab is enough to show one
// fault. Several rows use files that the build list does not name, such as prefabs/spare.json,
// because the check covers those too. Some values sit just past a limit: 49 a second times 0.02 s
// is 0.98, less than one unit a step, and 1e39 is above the largest float, about 3.4e38.
std::vector<BrokenRow> BrokenRows() {
  // Puts levels/one.json at index 2, the first index of a shipped level. The two rows with a
  // test-only component need this, as their fault is about shipped scenes. The row for a level
  // past the shipped part instead places twelve nulls before the level, which gives it index 12.
  const std::string list = R"({"scenes": [null, null, "levels/one.json"]})";
  // In the cycle row, part A ends in connection 31, which leads to B, and B ends in 32, which
  // leads back to A. Rows on counts are off by one: level_02 keeps 5 cars while its settings drop
  // to 4, erasing levels[9] leaves indices 0 to 8 for a template that asks for 9, and one more
  // default skin makes 2. The level list holds 10 scenes, so levelName 10 fails; the next row
  // removes a scene from the list, and then 9 fails too.
  return {
      {"missing prefab",
       {{"scenes/drive.json", SceneOf(R"({"id": 2, "prefab": "prefabs/nope.json"})")}},
       "assets/scenes/drive.json: objects[1].prefab: assets/prefabs/nope.json: cannot be read"},
      {"bad reference",
       {{"scenes/drive.json",
         SceneOf(R"({"id": 2, "components": [{"$type": "SplineFollower", "spline": 99}]})")}},
       "assets/scenes/drive.json: objects[1].components[0].spline: unknown id 99"},
      {"unknown tag",
       {{"scenes/drive.json", SceneOf(R"({"id": 2, "tag": "Trunk"})")}},
       "assets/scenes/drive.json: objects[1].tag: unknown tag 'Trunk'"},
      {"unknown tag in an override",
       {{"scenes/drive.json",
         SceneOf(
             R"({"id": 2, "prefab": "prefabs/cone.json", "overrides": [{"$target": 1, "tag": "Trunk"}]})")}},
       "assets/scenes/drive.json: objects[1].overrides[0].tag: unknown tag 'Trunk'"},
      {"unknown layer",
       {{"prefabs/cone.json", R"({"objects": [{"id": 1, "layer": 9}]})"}},
       "assets/prefabs/cone.json: objects[0].layer: unknown layer 9"},
      {"unknown layer name",
       {{"scenes/drive.json", SceneOf(R"({"id": 2, "layer": "Cars"})")}},
       "assets/scenes/drive.json: objects[1].layer: unknown layer name 'Cars'"},
      {"missing string",
       {{"strings/game.json", R"({"Generic": {"GameName": "Towline"}})"}},
       "assets/strings: PopupNoConnection.NoAdToShow: missing string"},
      {"malformed string table",
       {{"strings/services.json", R"({"PopupNoConnection": 3})"}},
       "assets/strings/services.json: "},
      {"bad settings document",
       {{"settings/game.json", R"({"version": "one"})"}},
       "assets/settings/game.json: "},
      {"test component in a shipped scene",
       {{"build.json", list},
        {"levels/one.json", SceneOf(R"({"id": 2, "components": [{"$type": "RoadFixture"}]})")}},
       "assets/levels/one.json: objects[1].components[0]: test-only component 'RoadFixture' in "
       "a shipped scene"},
      {"test component through a prefab",
       {{"build.json", list},
        {"prefabs/fixture.json",
         R"({"objects": [{"id": 1, "components": [{"$type": "RoadFixture"}]}]})"},
        {"prefabs/outer.json",
         R"({"objects": [{"id": 1}, {"id": 2, "parent": 1, "prefab": "prefabs/fixture.json"}]})"},
        {"levels/one.json", SceneOf(R"({"id": 2, "prefab": "prefabs/outer.json"})")}},
       "assets/levels/one.json: objects[1].prefab: 'prefabs/outer.json' holds test-only "
       "component 'RoadFixture' in a shipped scene"},
      {"level past the shipped part",
       {{"build.json", R"({"scenes": [null, null, null, null, null, null, null, null, null, null,
                          null, null, "levels/one.json"]})"},
        {"levels/one.json", SceneOf("{\"id\": 2}")}},
       "assets/build.json: scenes[12]: a level scene past the shipped part (indices 2 to 11)"},
      {"scene the build list does not name",
       {{"levels/spare.json", SceneOf(R"({"id": 2, "prefab": "prefabs/nope.json"})")}},
       "assets/levels/spare.json: objects[1].prefab: assets/prefabs/nope.json: cannot be read"},
      {"malformed prefab nobody places",
       {{"prefabs/spare.json", R"({"objects": [)"}},
       "assets/prefabs/spare.json: "},
      {"unknown data asset type",
       {{"cars/clips/spare.json", R"({"$type": "Nonsense"})"}},
       "assets/cars/clips/spare.json: "},
      {"sound that is no WAV", {{"audio/spare.wav", "RIFF"}}, "assets/audio/spare.wav: "},
      {"reward panel without placement",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "components": [{"$type": "GoldenCrusherScreen"}]}]})"}},
       "assets/prefabs/spare.json: objects[0].components[0]._rewardAdLocationName: a reward "
       "panel needs its ad placement"},
      {"toll trigger without barrier",
       {{"scenes/drive.json",
         SceneOf(R"({"id": 2, "components": [{"$type": "BarrierPassTrigger", "_dialoguePanel": 3},
                     {"$type": "BarrierTriggerDialogue", "$id": 3}]})")}},
       "assets/scenes/drive.json: objects[1].components[0].TargetBarrier: a toll trigger needs "
       "the barrier it opens"},
      {"toll trigger without dialogue",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "components": [{"$type": "BarrierPassTrigger", "TargetBarrier": 2},
             {"$type": "Barrier", "$id": 2}]}]})"}},
       "assets/prefabs/spare.json: objects[0].components[0]._dialoguePanel: a toll trigger needs "
       "its dialogue"},
      {"gate without obstacle",
       {{"prefabs/spare.json", R"({"objects": [{"id": 1, "components": [{"$type": "Gate"}]}]})"}},
       "assets/prefabs/spare.json: objects[0].components[0].obstacle: a breakable gate needs its "
       "obstacle"},
      {"shower pouring nothing a step",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "components": [{"$type": "MoneyShower", "moneyInSecond": 49}]}]})"}},
       "assets/prefabs/spare.json: objects[0].components[0].moneyInSecond: pours nothing in a "
       "0.02 s physics step"},
      {"road parts joined in a cycle",
       {{"prefabs/spare.json",
         R"({"objects": [
             {"id": 1, "name": "Level", "components": [{"$type": "Level", "generateSplineModule": {
               "splineParts": [{"spline": 11, "endConnection": 31}, {"spline": 21, "endConnection": 32}]}}]},
             {"id": 10, "parent": 1, "name": "A", "components": [{"$type": "Spline", "$id": 11}]},
             {"id": 12, "parent": 10, "components": [{"$type": "SplineControlPoint", "$id": 13, "connection": 32}]},
             {"id": 14, "parent": 10, "transform": {"position": [0, 0, 10]},
              "components": [{"$type": "SplineControlPoint", "$id": 15, "connection": 31}]},
             {"id": 20, "parent": 1, "name": "B", "components": [{"$type": "Spline", "$id": 21}]},
             {"id": 22, "parent": 20, "transform": {"position": [0, 0, 10]},
              "components": [{"$type": "SplineControlPoint", "$id": 23, "connection": 31}]},
             {"id": 24, "parent": 20, "components": [{"$type": "SplineControlPoint", "$id": 25, "connection": 32}]},
             {"id": 30, "parent": 1, "components": [{"$type": "SplineConnection", "$id": 31, "controlPoints": [15, 23]},
                                                    {"$type": "SplineConnection", "$id": 32, "controlPoints": [25, 13]}]}]})"}},
       "assets/prefabs/spare.json: Level: generateSplineModule.splineParts: the connections form a "
       "cycle through 'A'"},
      {"two products with one id",
       {{"shop/zz_copy.json", R"({"$type": "OfflineBoostProduct", "_uniqueId": 10})"}},
       "assets/shop/zz_copy.json: _uniqueId: 10 is also the id of "
       "assets/shop/offline_boost_x2.json"},
      {"a product id that is another store key",
       {{"scenes/keys.json",
         SceneOf(R"({"id": 2, "components": [{"$type": "Speed", "_saveKey": "77"}]})")},
        {"shop/zz_key.json", R"({"$type": "OfflineBoostProduct", "_uniqueId": 77})"}},
       "assets/shop/zz_key.json: _uniqueId: 77 is another store key"},
      {"a negative price",
       {{"shop/zz_cheap.json",
         R"({"$type": "OfflineBoostProduct", "_uniqueId": 78, "_price": -5})"}},
       "assets/shop/zz_cheap.json: _price: a price must be finite and not negative"},
      {"a sale price past the float range",
       {{"shop/zz_big.json",
         R"({"$type": "OfflineBoostProduct", "_uniqueId": 79, "_priceWithSale": 1e39})"}},
       "assets/shop/zz_big.json: "},
      {"a second default skin",
       {{"shop/zz_default.json",
         R"({"$type": "SkinProduct", "_uniqueId": 80, "_isDefault": true})"}},
       "assets/shop: _isDefault: 2 default skins; the shop needs exactly one"},
      {"a skin the catalogue lacks",
       {{"shop/zz_skin.json", R"({"$type": "SkinProduct", "_uniqueId": 81, "_targetSkinId": 42})"}},
       "assets/shop/zz_skin.json: _targetSkinId: skin 42 is not in assets/truck/skins.json"},
      {"a walk that never moves",
       {{"scenes/walk.json",
         SceneOf(
             R"({"id": 2, "components": [{"$type": "ItemsShopScreen", "RandomBuyAnimationSpeed": 0}]})")}},
       "assets/scenes/walk.json: objects[1].components[0].RandomBuyAnimationSpeed: the random "
       "walk's speed must be above 0"},
      {"sequence past the level list",
       {{"settings/game.json",
         Settings([](nlohmann::json& g) { g["levelSubsequence"][3]["levelName"] = 10; })}},
       "assets/settings/game.json: gameplaySettings.levelSubsequence[3].levelName: level scene "
       "10 is not in the level list (10 scenes in the game scene's level list)"},
      {"sequence past the game scene's shorter level list",
       {{"scenes/game.json", Shipped("scenes/game.json", R"(, {"ScenesNumber": "level_09"})", "")}},
       "assets/settings/game.json: gameplaySettings.levelSubsequence[9].levelName: level scene "
       "9 is not in the level list (9 scenes in the game scene's level list)"},
      {"boot scene loading another scene",
       {{"scenes/boot.json",
         Shipped("scenes/boot.json", R"("gameSceneIndex": 1)", R"("gameSceneIndex": 3)")}},
       "assets/scenes/boot.json: Scene Switch: SceneSwitch.gameSceneIndex: 3 is not the game "
       "scene (1)"},
      {"boot scene whose bar has no length",
       {{"scenes/boot.json",
         Shipped(
             "scenes/boot.json",
             R"("Delay": 1, "_progressbarModule": {"image": 6}, "_approximateLoadingTime": 1)",
             R"("Delay": 0, "_progressbarModule": {"image": 6}, "_approximateLoadingTime": 0)")}},
       "assets/scenes/boot.json: Scene Switch: SceneSwitch.Delay: Delay and "
       "_approximateLoadingTime must add up to more than 0"},
      {"game scene's level list naming a test scene",
       {{"scenes/game.json", Shipped("scenes/game.json", R"("level_03")", R"("drive")")}},
       "assets/scenes/game.json: GameController.levelScenesModule.scenesGroups[0].Scenes[3]: "
       "build index "},
      {"level scene without its template",
       {{"levels/level_03.json", SceneOf("{\"id\": 2}")}},
       "assets/levels/level_03.json: SceneWithLevels: a level scene holds one, with its level "
       "template (found 0)"},
      {"level scene whose template is unset",
       {{"levels/level_03.json",
         Shipped("levels/level_03.json", R"("levelPrefab":10)", R"("levelPrefab":null)")}},
       "assets/levels/level_03.json: SceneWithLevels.levelPrefab: no level template"},
      {"template whose car is unset",
       {{"levels/level_03.json",
         Shipped("levels/level_03.json", R"("AllCarsOnLevel":[)", R"("AllCarsOnLevel":[null,)")}},
       "assets/levels/level_03.json: Templates/Level.AllCarsOnLevel[0]: no car"},
      {"template that is no level",
       {{"levels/level_03.json",
         Shipped("levels/level_03.json", R"("levelPrefab":10)", R"("levelPrefab":2)")}},
       "assets/levels/level_03.json: SceneWithLevels.levelPrefab: 'Templates' is no level"},
      {"wrong car count",
       {{"settings/game.json",
         Settings([](nlohmann::json& g) { g["levels"][2]["cars"].erase(0); })}},
       "assets/settings/game.json: gameplaySettings.levels[2].cars: 4 cars, but Templates/Level of "
       "assets/levels/level_02.json has 5"},
      {"template without an entry in levels",
       {{"settings/game.json", Settings([](nlohmann::json& g) { g["levels"].erase(9); })}},
       "assets/levels/level_09.json: Templates/Level.IndexForGameSettings: 9 has no entry in the "
       "settings' levels (9)"},
      {"crusher that never moves the stack",
       {{"prefabs/crusher.json", Shipped("prefabs/crusher.json", R"("_speedMoveStackToStart": 8)",
                                         R"("_speedMoveStackToStart": 0)")}},
       "assets/levels/level_00.json: Templates/Level/Level Crusher.Yardstick."
       "_speedMoveStackToStart: must be more than 0 (is 0)"},
      {"crusher whose first car stands",
       {{"levels/level_05.json",
         Shipped(
             "levels/level_05.json", R"("name":"Short Level Crusher")",
             R"("name":"Short Level Crusher","overrides":[{"$target":2,"_startSpeedCar":0}])")}},
       "assets/levels/level_05.json: Templates/Short Level/Short Level Crusher.Yardstick."
       "_startSpeedCar: must be more than 0 (is 0)"},
      {"crusher prefab without a top speed",
       {{"prefabs/spare_crusher.json",
         R"({"objects": [{"id": 1, "name": "Spare", "prefab": "prefabs/crusher.json",
             "overrides": [{"$target": 2, "_maxSpeedCar": -1.5}]}]})"}},
       "assets/prefabs/spare_crusher.json: Spare.Yardstick._maxSpeedCar: must be more than 0 "
       "(is -1.5)"},
      {"named sound that is no WAV",
       {{"audio/spare.wav", "RIFF"},
        {"prefabs/spare.json",
         R"({"objects": [{"id": 1, "components": [{"$type": "AudioSource",
             "clip": "audio/spare.wav"}]}]})"}},
       "assets/prefabs/spare.json: objects[0].components[0].clip: assets/audio/spare.wav: "},
      {"sound module naming a missing file",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "name": "Spare", "components": [{"$type": "FlyMoneyAnimator",
             "_flySound": {"PlaySound": "audio/nope.wav"}}]}]})"}},
       "assets/prefabs/spare.json: "},
      {"passenger walk speed of 0 in a scene",
       {{"scenes/drive.json",
         SceneOf(R"({"id": 2, "name": "Stop", "components": [{"$type": "NPCMinigame",
             "PickupNPCWalkSpeed": 1.5, "WalkAnimBool": "walk", "StopAnimTrigger": "stop"}]})")}},
       "assets/scenes/drive.json: Stop: NPCMinigame.DropNPCWalkSpeed: must be above 0"},
      {"passenger animator parameter without a name",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "name": "Stop", "components": [{"$type": "NPCMinigame",
             "PickupNPCWalkSpeed": 1.5, "DropNPCWalkSpeed": 1.5, "WalkAnimBool": "walk"}]}]})"}},
       "assets/prefabs/spare.json: Stop: NPCMinigame.StopAnimTrigger: empty animator parameter "
       "name"},
      {"traffic spawner without a template",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "name": "Spawner", "components": [{"$type":
             "DynamicObstacleSpawner", "_dynamicObstaclesPrefabs": []}]}]})"}},
       "assets/prefabs/spare.json: Spawner: DynamicObstacleSpawner._dynamicObstaclesPrefabs: no "
       "template"},
      {"traffic path that loops for ever",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "name": "Spawner", "components": [
             {"$type": "TweenPath", "$id": 2, "waypoints": [[0, 0, 0], [0, 0, 9]], "loops": -1},
             {"$type": "DynamicObstacleSpawner", "_tweenPath": 2,
              "_dynamicObstaclesPrefabs": ["3/5"]}]},
           {"id": 3, "parent": 1, "prefab": "prefabs/traffic_car.json"}]})"}},
       "assets/prefabs/spare.json: Spawner: DynamicObstacleSpawner._tweenPath.loops: endless "
       "path loops"},
      {"traffic car whose speed reaches 0",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "name": "Lane"}, {"id": 2, "parent": 1,
             "prefab": "prefabs/traffic_car.json",
             "overrides": [{"$target": 5, "_speed": {"minValue": 0, "maxValue": 8}}]}]})"}},
       "assets/prefabs/spare.json: Lane/Traffic Car: DynamicObstacle._speed.MinValue: must be "
       "above 0"},
      {"traffic light without a red time",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "name": "Light", "components": [{"$type":
             "SetTrafficLight", "durationGreen": 4}]}]})"}},
       "assets/prefabs/spare.json: Light: SetTrafficLight.durationRed: must be above 0"},
      {"remark key with no string",
       {{"prefabs/spare.json",
         R"({"objects": [{"id": 1, "name": "Truck", "components": [{"$type":
             "NPCDialogueController", "RideDialoguesKeys": ["Npc.Nope"]}]}]})"}},
       "assets/prefabs/spare.json: Truck: NPCDialogueController.RideDialoguesKeys: missing "
       "string 'Npc.Nope'"},
  };
}

// Each slice takes every kBrokenSlices-th row on one copy of the assets, so
// the slices check side by side.
constexpr int kBrokenSlices = 4;
// The parameter is the slice number, from 0 to kBrokenSlices - 1, which is also the index of the
// slice's first row.
class BrokenDataTest : public DataCheckFixture, public ::testing::WithParamInterface<int> {};

TEST_P(BrokenDataTest, FailsNamingTheFault) {
  const auto check = [this] {
    // A new context for each run, so nothing loaded for one row is still there for the next. It
    // does not share the fixture's registry and needs its own SetRoot.
    engine::Context context;
    // Faults are expected here, so the log is captured and kept off stderr.
    context.log().SetStderr(false);
    context.log().SetCapture(true);
    context.Get<engine::AssetRegistry>().SetRoot(root);
    return CheckGameData(context);
  };
  const std::vector<BrokenRow> rows = BrokenRows();
  // With 4 slices, slice 1 takes rows 1, 5, 9 and so on. Every row thus falls in exactly one
  // slice, whatever the length of the list.
  for (auto i = static_cast<std::size_t>(GetParam()); i < rows.size(); i += kBrokenSlices) {
    const BrokenRow& row = rows[i];
    // All files of a row go in before the check, since some faults need two together, such as a
    // build list and the level it names.
    for (const auto& [path, text] : row.files) Change(path, text);
    const std::string fault = check();
    // Compares only as many characters as the row gives. A shorter or empty message, the latter
    // meaning no fault was found, differs and fails. EXPECT rather than ASSERT lets the loop go
    // on, so Undo still runs and the remaining rows are checked.
    EXPECT_EQ(fault.substr(0, row.fault.size()), row.fault) << row.what << "\n" << fault;
    Undo();
  }
  // A fault left behind by Undo shows up here, including one from the last row, which no later row
  // would notice.
  EXPECT_EQ(check(), "") << "each row's files were put back";
}

// Range leaves out its end, so this gives 0 to 3, and changing kBrokenSlices adjusts the number of
// tests and the loop's step together.
INSTANTIATE_TEST_SUITE_P(Slices, BrokenDataTest, ::testing::Range(0, kBrokenSlices));

}  // namespace
}  // namespace towline
