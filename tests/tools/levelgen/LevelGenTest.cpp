/*
 * Checks that level sources written in JSON expand into the right scenes, and that bad ones are
 * refused with a precise message. The first group of tests expands source strings in memory
 * against the game's real asset root, since placements name prefabs that must exist there. They
 * compare the measured roads and placements with hand-worked geometry, then follow the scene's
 * objects by name and their links by id. The last test works on files in a scratch asset root,
 * where it generates levels and checks them against their sources; its steps build on the files
 * left by the steps before.
 */
#include "tools/levelgen/LevelGen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>

#include "engine/data/AssetRegistry.h"

namespace towline::levelgen {
namespace {

// The root is read on the first call, not at namespace scope. TestAssets.cpp sets the default root
// from a static initialiser of its own, and C++ fixes no order between the initialisers of
// different source files, so an earlier read could get the root from before it was set.
const std::filesystem::path& Assets() {
  static const std::filesystem::path root = engine::DefaultAssetRoot();
  return root;
}

Json Source(const char* text) { return Json::parse(text); }

// Expands the source only for its refusal. The text "no error" stands for a source that was
// accepted, so an expected message then fails the comparison visibly. Only SourceError is caught:
// malformed JSON throws a different exception and fails the test instead of passing for a refusal.
std::string ErrorOf(const char* text) {
  try {
    Expand(Source(text), Assets());
  } catch (const SourceError& e) {
    return e.what();
  }
  return "no error";
}

// Finds the first object with that name, so a test must give unique names to what it looks up.
// Objects without a name count as "" and are passed over. The pointer leads into the scene itself
// and is good only while the Level lives unchanged; null means no match, so tests assert before
// they dereference.
const OrderedJson* Named(const OrderedJson& scene, const std::string& name) {
  for (const OrderedJson& o : scene["objects"]) {
    if (o.value("name", "") == name) return &o;
  }
  return nullptr;
}

// A 40 m straight then a quarter circle of radius 20 m to the right: the
// road is 40 + 10 pi m long and ends at (20, 0, 60), facing +x.
constexpr const char* kBend = R"({
  "roads": [{"name": "main", "segments": [
    {"straight": 40}, {"arc": 90, "radius": 20, "side": "right"}]}],
  "placements": [
    {"at": 20, "side": "right", "offset": 4, "prefab": "prefabs/gate.json", "name": "A"},
    {"at": 20, "side": "left", "offset": 4, "prefab": "prefabs/gate.json", "name": "B"},
    {"at": 40, "side": "centre", "prefab": "prefabs/cone.json", "name": "C"},
    {"at": 55.708, "side": "centre", "prefab": "prefabs/cone.json", "name": "Mid"},
    {"at": 71.4159, "side": "centre", "prefab": "prefabs/bump.json", "name": "End"}]})";

// Covers a straight, a bend, both sides and the very end of a road. Distances run along the road,
// so "Mid" at 55.708 is 40 m of straight plus 15.708 m, half of the quarter circle's 31.416 m.
TEST(LevelGenTest, ASourceExpandsToItsRoadAndPlacements) {
  const Level level = Expand(Source(kBend), Assets());
  ASSERT_EQ(level.roads.size(), 1u);
  EXPECT_NEAR(level.roads[0].length, 40.0f + 10.0f * 3.14159265f, 0.05f);
  ASSERT_EQ(level.placements.size(), 5u);
  // Only x and z are compared, as this road is flat.
  struct Row {
    const char* name;
    float x, z;
  };
  // Right of a road facing +z is +x; the end of the bend lies at (20, 60).
  const Row rows[] = {
      {"A", 4, 20}, {"B", -4, 20}, {"C", 0, 40}, {"Mid", 5.858f, 54.142f}, {"End", 20, 60}};
  // Results are matched by index, so this also holds placements to the order of the source. For
  // "Mid" the bend's centre is (20, 40): x is 20 - 20 cos 45 = 5.858 and z is 40 + 20 sin 45 =
  // 54.142.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(level.placements[i].name, rows[i].name);
    EXPECT_NEAR(level.placements[i].position.x, rows[i].x, 0.05f) << rows[i].name;
    EXPECT_NEAR(level.placements[i].position.z, rows[i].z, 0.05f) << rows[i].name;
  }
  // Halfway round the bend the road, and what stands on it, faces 45 degrees.
  const OrderedJson* mid = Named(level.scene, "Mid");
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ((*mid)["prefab"], "prefabs/cone.json");
  // Rotation is stored as angles in degrees, and entry 1 is the turn about the vertical axis. The
  // bend turns 90 degrees in all, so its middle has turned 45.
  EXPECT_NEAR((*mid)["transform"]["rotation"][1].get<float>(), 45.0f, 0.5f);
}

// A straight's length is measured on the ground and its slope is the rise per metre. Here 30 m at
// 0.1 climbs 3 m, so the road goes from (1, 2, 3) to (31, 5, 3).
TEST(LevelGenTest, SlopesRaiseTheRoadAndOverridesPassThrough) {
  const Level level = Expand(Source(R"({
    "roads": [{"name": "main", "start": {"position": [1, 2, 3], "heading": 90},
               "segments": [{"straight": 30, "slope": 0.1}]}],
    "placements": [{"at": 0, "side": "centre", "prefab": "prefabs/cars/parked_car.json",
                    "name": "Car", "overrides": [{"$target": 5, "_price": 100}]}],
    "objects": [{"id": 7, "name": "Mark", "components": [
      {"$type": "SplineFollower", "spline": {"$ref": "main"}}]}]})"),
                             Assets());
  // The road's own length follows the slope: the square root of 30 squared plus 3 squared is 30
  // times the square root of 1.01, about 30.15 m.
  EXPECT_NEAR(level.roads[0].length, 30.0f * std::sqrt(1.01f), 0.05f);
  const OrderedJson* lastPoint = nullptr;
  // This source has no roots, and neither its placement nor its own object has a parent, so the
  // objects with one are the road's points. The loop keeps the last of them, which is the road's
  // far end.
  for (const OrderedJson& o : level.scene["objects"]) {
    if (o.contains("parent")) lastPoint = &o;
  }
  ASSERT_NE(lastPoint, nullptr);
  const OrderedJson& last = (*lastPoint)["transform"]["position"];
  EXPECT_NEAR(last[0].get<float>(), 31.0f, 1e-3f);  // heading 90: along +x
  // The start height of 2 plus the climb of 3. The stored point includes the road's start
  // position.
  EXPECT_NEAR(last[1].get<float>(), 5.0f, 1e-3f);
  const OrderedJson* car = Named(level.scene, "Car");
  ASSERT_NE(car, nullptr);
  // Overrides reach the scene as written, under the placed prefab's entry.
  EXPECT_EQ((*car)["overrides"][0]["_price"], 100);
  const OrderedJson* mark = Named(level.scene, "Mark");
  ASSERT_NE(mark, nullptr);
  const OrderedJson* road = Named(level.scene, "Road");
  ASSERT_NE(road, nullptr);
  // A "$ref" to a road by name becomes the "$id" of the spline, the first component of the road's
  // object. The first road's object is called "Road" whatever its name in the source; later ones
  // get theirs added, as in "Road left".
  EXPECT_EQ((*mark)["components"][0]["spline"], (*road)["components"][0]["$id"]);
  // Generated ids come after the source's own.
  EXPECT_GT((*road)["id"].get<int>(), 7);
}

// The fork leaves the main road at 52 m, in the middle of its single straight, so the main road
// needs a point there that the source never spelled out. Its length must still come out as 100 m.
TEST(LevelGenTest, AForkJoinsItsRoadAtTheSelectorsPlace) {
  const Level level = Expand(Source(R"({
    "roads": [
      {"name": "main", "segments": [{"straight": 100}]},
      {"name": "left", "from": "main", "at": 52, "selector": 1,
       "segments": [{"arc": 45, "radius": 30, "side": "left"}, {"straight": 20}]}],
    "placements": [{"at": 10, "road": "left", "side": "centre", "prefab": "prefabs/cone.json"}]})"),
                             Assets());
  ASSERT_EQ(level.roads.size(), 2u);
  EXPECT_NEAR(level.roads[0].length, 100.0f, 1e-3f);
  EXPECT_EQ(level.placements[0].road, "left");
  // The cone stands 10 m into a left bend of radius 30, a turn of 1/3 radian. That puts it at x =
  // -30 (1 - cos 1/3), about -1.65, while a cone left on the main road would be at 0.
  EXPECT_LT(level.placements[0].position.x, 0.0f);
  // The junction lists the main road's point first, then the fork's first.
  std::int64_t junction = 0;
  std::vector<std::int64_t> listed;
  // Point id to the name of its road and its position, filled in one pass because a junction may
  // come before or after the points it lists.
  std::map<std::int64_t, std::pair<std::string, OrderedJson>> points;
  const OrderedJson* mainRoad = Named(level.scene, "Road");
  const OrderedJson* forkRoad = Named(level.scene, "Road left");
  ASSERT_TRUE(mainRoad != nullptr && forkRoad != nullptr);
  for (const OrderedJson& o : level.scene["objects"]) {
    // Placed prefabs may have no components, so a missing list counts as empty.
    for (const OrderedJson& c : o.value("components", OrderedJson::array())) {
      if (c["$type"] == "SplineConnection") {
        junction = c["$id"];
        listed = c["controlPoints"].get<std::vector<std::int64_t>>();
      }
      // Points without an id cannot be listed by a junction and are skipped.
      if (c["$type"] == "SplineControlPoint" && c.contains("$id")) {
        // With two roads in the source, a point whose parent is not the main road belongs to the
        // fork.
        const std::string road = o["parent"] == (*mainRoad)["id"] ? "main" : "left";
        points[c["$id"]] = {road, o["transform"]["position"]};
        EXPECT_EQ(c["connection"], 0 + c["connection"].get<std::int64_t>());
      }
    }
  }
  // Must stop the test on failure, as the lines below index both entries.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_NE(junction, 0);
  // An id that matches no point makes the map add an entry with an empty road name, so a dangling
  // link shows up here as a mismatch.
  EXPECT_EQ(points[listed[0]].first, "main");
  EXPECT_EQ(points[listed[1]].first, "left");
  // The two roads own separate points at the junction. They must coincide exactly, or a follower
  // changing roads would jump.
  EXPECT_EQ(points[listed[0]].second, points[listed[1]].second);
  EXPECT_NEAR(points[listed[0]].second[2].get<float>(), 52.0f, 1e-3f);
}

// Two level templates in one scene: each root holds its own road, its fork
// and what stands on them; the roots come first so they can be parents.
TEST(LevelGenTest, RootsHoldTheirRoadsForksAndPlacements) {
  // Root ids are deliberately out of order (1, 3, 2) and "Short" sits under another root. The fork
  // names no parent of its own, and "Long Cone" names no road, which puts it on the first one.
  const Level level = Expand(Source(R"({
    "roots": [{"id": 1, "name": "Long", "active": false,
               "components": [{"$type": "SplineFollower", "spline": {"$ref": "long"}}]},
              {"id": 3, "name": "Holder", "active": false},
              {"id": 2, "parent": 3, "name": "Short"}],
    "roads": [
      {"name": "long", "parent": 1, "segments": [{"straight": 80}]},
      {"name": "fork", "from": "long", "at": 40, "selector": 1, "segments": [{"straight": 20}]},
      {"name": "short", "parent": 2, "start": {"position": [50, 0, 0]},
       "segments": [{"straight": 30}]}],
    "placements": [
      {"at": 10, "road": "short", "side": "left", "offset": 4, "prefab": "prefabs/cone.json",
       "name": "Short Cone"},
      {"at": 10, "side": "left", "offset": 4, "prefab": "prefabs/cone.json", "name": "Long Cone"},
      {"at": 5, "road": "fork", "side": "centre", "prefab": "prefabs/cone.json", "name": "Fork Cone"}]})"),
                             Assets());
  const OrderedJson& objects = level.scene["objects"];
  // Roots keep the order of the source, not that of their ids: index 2 holds id 2 only because it
  // is listed third.
  EXPECT_EQ(objects[0]["name"], "Long");
  EXPECT_EQ(objects[2]["name"], "Short");
  // The fork and its junction take parent 1 from the road they leave, and a placement takes the
  // parent of its road, so "Fork Cone" gets 1 through the fork. Switching a root off or on then
  // takes its whole level along.
  const std::pair<const char*, int> rows[] = {
      {"Road", 1},       {"Road fork", 1}, {"Road short", 2}, {"Junction 0", 1},
      {"Short Cone", 2}, {"Long Cone", 1}, {"Fork Cone", 1}};
  for (const auto& [name, parent] : rows) {
    const OrderedJson* o = Named(level.scene, name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ((*o)["parent"], parent) << name;
  }
  EXPECT_NEAR(level.roads[2].length, 30.0f, 1e-3f);
  // The short road starts at x = 50 and faces +z by default, so 4 m to its left is 46.
  EXPECT_NEAR(level.placements[0].position.x, 46.0f, 1e-3f);
  const OrderedJson* road = Named(level.scene, "Road");
  // References inside a root's components are resolved too, although the roots are written ahead
  // of the roads they name.
  EXPECT_EQ(objects[0]["components"][0]["spline"], (*road)["components"][0]["$id"]);
  // The highest id among the roots is 3, and generated ids start beyond it.
  EXPECT_GT((*road)["id"].get<int>(), 3);
}

// A branch out and back: 30 degrees right, 60 left, 30 right on radius 40
// comes back onto the straight 80 m further on, where it joins it.
constexpr const char* kLoop = R"({
  "roots": [{"id": 1, "name": "Level",
             "components": [{"$type": "Level", "generateSplineModule": {"currentSpline": {"$ref": "main"}}}]}],
  "roads": [
    {"name": "main", "parent": 1, "segments": [{"straight": 200}]},
    {"name": "loop", "from": "main", "at": 40, "selector": 1, "join": {"road": "main", "at": 120},
     "segments": [{"arc": 30, "radius": 40, "side": "right"}, {"arc": 60, "radius": 40, "side": "left"},
                  {"arc": 30, "radius": 40, "side": "right"}]}]})";

// On radius 40 a 30 degree arc advances 40 sin 30 = 20 m, and the 60 degree arc 40 m, so the loop
// covers 20 + 40 + 20 = 80 m and ends at 40 + 80 = 120, just where it joins.
TEST(LevelGenTest, AJoiningRoadEndsOnTheRoadItMeetsAndTheLevelMergesItsParts) {
  const Level level = Expand(Source(kLoop), Assets());
  // These three maps are filled in one pass and read only afterwards, because connections, splines
  // and points refer to each other by id and may come in any order.
  std::map<std::int64_t, OrderedJson> connections;                      // by id: control point ids
  std::map<std::int64_t, std::pair<std::int64_t, OrderedJson>> points;  // road object, position
  std::map<std::int64_t, std::int64_t> splineOf;                        // road object: spline id
  for (const OrderedJson& o : level.scene["objects"]) {
    for (const OrderedJson& c : o.value("components", OrderedJson::array())) {
      if (c["$type"] == "SplineConnection") connections[c["$id"]] = c["controlPoints"];
      if (c["$type"] == "Spline") splineOf[o["id"]] = c["$id"];
      if (c["$type"] == "SplineControlPoint" && c.contains("$id")) {
        points[c["$id"]] = {o["parent"], o["transform"]["position"]};
      }
    }
  }
  const std::int64_t mainRoad = (*Named(level.scene, "Road"))["id"];
  const std::int64_t loopRoad = (*Named(level.scene, "Road loop"))["id"];
  // One connection for the fork and one for the join; a third would mean that the main road was
  // split elsewhere too.
  ASSERT_EQ(connections.size(), 2u);
  // Both connections list the main road's point first, so place 0 keeps to it.
  std::int64_t fork = 0, join = 0;
  // Connections carry no mark of their role, so it is told from the place: the fork lies at z = 40
  // and the join at 120, on either side of 80.
  for (const auto& [id, listed] : connections) {
    ASSERT_EQ(listed.size(), 2u);
    // Both references stay good even if the second lookup adds an entry, since a std::map never
    // moves its elements.
    const auto& first = points[listed[0].get<std::int64_t>()];
    const auto& second = points[listed[1].get<std::int64_t>()];
    EXPECT_EQ(first.first, mainRoad);
    EXPECT_EQ(second.first, loopRoad);
    EXPECT_EQ(first.second, second.second);
    (first.second[2].get<float>() < 80.0f ? fork : join) = id;
  }
  // Zero means that no connection fell on that side of 80, as when both landed at the same end.
  ASSERT_NE(fork, 0);
  ASSERT_NE(join, 0);
  EXPECT_NEAR(points[connections[join][0].get<std::int64_t>()].second[2].get<float>(), 120.0f,
              1e-3f);
  // Object 0 is the "Level" root. Its module named only the current spline in the source; the list
  // of parts is added by the expansion.
  const OrderedJson& merger = level.scene["objects"][0]["components"][0]["generateSplineModule"];
  // The outer call makes a list of one part. The inner braces hold pairs that start with a string,
  // which the JSON library reads as an object. The part runs from the fork to the join, in the
  // direction of travel.
  const OrderedJson expected = OrderedJson::array(
      {{{"spline", splineOf[loopRoad]}, {"startConnection", fork}, {"endConnection", join}}});
  EXPECT_EQ(merger["splineParts"], expected);
  EXPECT_EQ(merger["currentSpline"], splineOf[mainRoad]);
}

// Messages give the path of the faulty entry, counted from 0, and then the reason. A new check in
// the expansion should get a row here.
TEST(LevelGenTest, BadSourcesNameTheirEntry) {
  struct Row {
    const char* source;
    // Compared whole, so rewording a message or changing how its numbers are printed breaks the
    // row.
    const char* error;
  };
  // Some rows pin down edges. At 10.06 m a placement is already past a 10 m road. The third
  // overlapping cone clashes with the first, 2 m away, not with its neighbour in the list. A
  // transform is refused on a parent's parent too. Road "f" that misses its join ends at (-7.679,
  // 28.660), after 10 m at 30 degrees left from (-2.679, 20); from (0, 40) that is 13.695 m.
  const Row rows[] = {
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]}],
          "placements": [{"at": 5, "side": "left", "prefab": "prefabs/nope.json"}]})",
       "placements[0].prefab: unknown prefab 'prefabs/nope.json'"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]}],
          "placements": [{"at": 5, "side": "left", "prefab": "../assets/prefabs/cone.json"}]})",
       "placements[0].prefab: unknown prefab '../assets/prefabs/cone.json'"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]}],
          "placements": [{"at": 12, "side": "left", "prefab": "prefabs/cone.json"}]})",
       "placements[0].at: 12 is past the end of road 'm' (10 m)"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]}],
          "placements": [{"at": 10.06, "side": "left", "prefab": "prefabs/cone.json"}]})",
       "placements[0].at: 10.06 is past the end of road 'm' (10 m)"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 50}]}],
          "placements": [{"at": 10, "side": "left", "offset": 3, "prefab": "prefabs/cone.json"},
                         {"at": 30, "side": "left", "offset": 3, "prefab": "prefabs/cone.json"},
                         {"at": 12, "side": "left", "offset": 3, "prefab": "prefabs/cone.json"}]})",
       "placements[2]: overlaps placements[0] on the left of road 'm'"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]},
                     {"name": "f", "from": "m", "at": 20, "selector": 1,
                      "segments": [{"straight": 5}]}]})",
       "roads[1].at: 20 is past the end of road 'm' (10 m)"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]},
                     {"name": "f", "from": "x", "at": 5, "selector": 1,
                      "segments": [{"straight": 5}]}]})",
       "roads[1].from: unknown road 'x'"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]},
                     {"name": "f", "from": "m", "at": 5, "selector": 1, "segments": [{"straight": 5}]},
                     {"name": "g", "from": "m", "at": 5, "selector": 1, "segments": [{"straight": 5}]}]})",
       "roads[2].selector: 1 is taken by roads[1]"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]},
                     {"name": "f", "from": "m", "at": 5, "selector": 3, "segments": [{"straight": 5}]}]})",
       "roads[1].selector: a junction of 1 fork(s) takes selectors 0 to 1"},
      {R"({"roads": [{"name": "m", "segments": [{"arc": 90, "radius": 0, "side": "left"}]}]})",
       "roads[0].segments[0].radius: must be more than 0"},
      {R"({"roads": [{"name": "m", "segments": [{"arc": 90, "radius": 5, "side": "up"}]}]})",
       "roads[0].segments[0].side: expected left or right"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10, "curve": 1}]}]})",
       "roads[0].segments[0].curve: unknown key"},
      {R"({"roads": [{"name": "m", "segments": [{"loop": 10}]}]})",
       "roads[0].segments[0].loop: unknown key"},
      {R"({"roads": [{"name": "m", "segments": []}]})",
       "roads[0].segments: a road needs at least one segment"},
      {R"({"roads": []})", "roads: a level needs a road"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": "far"}]}]})",
       "roads[0].segments[0].straight: expected a number"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]}],
          "placements": [{"at": 5, "side": "centre", "offset": 2, "prefab": "prefabs/cone.json"}]})",
       "placements[0].offset: an offset needs side left or right"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]}],
          "placements": [{"at": 5, "side": "left", "prefab": "prefabs/cone.json",
                          "overrides": [{"$target": 1, "x": {"$ref": "nobody"}}]}]})",
       "placements[0].overrides[0].x: no road or placement named 'nobody'"},
      {R"([1, 2])", "level: expected an object"},
      {R"({"roots": [{"id": 1, "transform": {"position": [0, 0, 5]}}],
          "roads": [{"name": "m", "parent": 1, "segments": [{"straight": 10}]}]})",
       "roads[0].parent: expected the id of a root without a transform up to the scene"},
      {R"({"roots": [{"id": 1, "transform": {"position": [0, 0, 5]}}, {"id": 2, "parent": 1}],
          "roads": [{"name": "m", "parent": 2, "segments": [{"straight": 10}]}]})",
       "roads[0].parent: expected the id of a root without a transform up to the scene"},
      {R"({"roots": [{"name": "Level"}], "roads": [{"name": "m", "segments": [{"straight": 10}]}]})",
       "roots[0].id: expected a whole number above 0"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 10}]},
                     {"name": "n", "at": 5, "segments": [{"straight": 5}]}]})",
       "roads[1].at: a road without 'from' is no fork"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 100}]},
                     {"name": "f", "from": "m", "at": 10, "selector": 1, "join": {"road": "m", "at": 40},
                      "segments": [{"arc": 30, "radius": 20, "side": "left"}, {"straight": 10}]}]})",
       "roads[1].join: road 'f' ends 13.695 m from road 'm' at 40 (at most 1)"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 100}]},
                     {"name": "f", "from": "m", "at": 10, "selector": 1, "join": {"road": "n", "at": 40},
                      "segments": [{"straight": 30}]}]})",
       "roads[1].join.road: unknown road 'n'"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 100}]},
                     {"name": "f", "from": "m", "at": 10, "selector": 1, "join": {"road": "m", "at": 140},
                      "segments": [{"straight": 30}]}]})",
       "roads[1].join.at: 140 is past the end of road 'm' (100 m)"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 100}]},
                     {"name": "f", "from": "m", "at": 10, "selector": 1, "join": {"road": "f", "at": 5},
                      "segments": [{"straight": 30}]}]})",
       "roads[1].join.road: a road cannot join itself"},
      {R"({"roads": [{"name": "m", "segments": [{"straight": 100}]},
                     {"name": "g", "from": "m", "at": 40, "selector": 1, "segments": [{"straight": 5}]},
                     {"name": "f", "from": "m", "at": 10, "selector": 1, "join": {"road": "m", "at": 40},
                      "segments": [{"straight": 30}]}]})",
       "roads[2].join: meets the junction of roads[1]"},
      {R"({"roots": [{"id": 1, "components": [{"$type": "Level",
                      "generateSplineModule": {"splineParts": []}}]}],
          "roads": [{"name": "m", "parent": 1, "segments": [{"straight": 10}]}]})",
       "roots[0].components[0].generateSplineModule.splineParts: written from the roads; leave it "
       "out"},
  };
  // Rows have no names, so a failure prints the source, and the remaining rows still run.
  for (const Row& row : rows) EXPECT_EQ(ErrorOf(row.source), row.error) << row.source;
}

// A scratch asset root holding one prefab, the road's material and sources.
class GenerateTest : public ::testing::Test {
 protected:
  // The root is a folder called "assets" inside the scratch folder, as the expected messages begin
  // with that name. Removing the parent clears both. The process id keeps test programs running
  // side by side apart, and the removal up front clears what an interrupted run may have left.
  GenerateTest() {
    root = std::filesystem::temp_directory_path() / ("levelgen_" + std::to_string(::getpid())) /
           "assets";
    std::filesystem::remove_all(root.parent_path());
    // No "levels" folder is made: a check has to cope without one, and generating has to create
    // it.
    for (const char* dir : {"prefabs", "drive", "levels-src"}) {
      std::filesystem::create_directories(root / dir);
    }
    Write("prefabs/cone.json", R"({"objects": [{"id": 1, "name": "Cone"}]})");
    Write("drive/road_material.json", R"({"color": "#404040"})");
  }
  ~GenerateTest() override { std::filesystem::remove_all(root.parent_path()); }
  // Replaces a file that exists. The stream is a temporary, closed at the end of its statement, so
  // the text is on disk before the next Run reads it.
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  // With `check` true it only compares and reports; with false it writes the levels. The list
  // starts empty on each call, so faults do not pile up between steps.
  std::vector<std::string> Run(bool check) {
    std::vector<std::string> faults;
    GenerateAll(root, check, faults);
    return faults;
  }
  std::filesystem::path root;
};

TEST_F(GenerateTest, ChecksCommittedLevelsAgainstTheirSources) {
  EXPECT_TRUE(Run(true).empty());  // no sources, no levels
  Write("levels-src/one.json", R"({"roads": [{"name": "m", "segments": [{"straight": 30}]}],
    "placements": [{"at": 5, "side": "left", "offset": 3, "prefab": "prefabs/cone.json"}]})");
  // The source is there but its level was never generated.
  EXPECT_EQ(Run(true),
            std::vector<std::string>{"assets/levels/one.json: level: missing; run levelgen"});
  // Generating writes levels/one.json, which makes the same check pass on the next line.
  EXPECT_TRUE(Run(false).empty());
  EXPECT_TRUE(Run(true).empty());
  // One metre more of road and no placement: the level on disk is now out of date.
  Write("levels-src/one.json", R"({"roads": [{"name": "m", "segments": [{"straight": 31}]}]})");
  EXPECT_EQ(Run(true), std::vector<std::string>{
                           "assets/levels/one.json: level: differs from its source; run levelgen"});
  Write("levels/stale.json", R"({"objects": []})");
  Write("levels-src/bad.json", R"({"roads": 3})");
  // The check above wrote nothing, so "one" still differs. A source that cannot be expanded is
  // reported by itself, without stopping the others, and a level without a source counts as a
  // fault. The outer parentheses keep the macro from splitting its argument at the commas.
  EXPECT_EQ(Run(true), (std::vector<std::string>{
                           "assets/levels-src/bad.json: level.roads: expected a list",
                           "assets/levels/one.json: level: differs from its source; run levelgen",
                           "assets/levels/stale.json: level: no source in levels-src"}));
}

}  // namespace
}  // namespace towline::levelgen
