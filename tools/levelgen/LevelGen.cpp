/*
 * Expands level sources into scene files: roads built from segments, forks and joins between them,
 * and prefabs placed along them. Expand hands one source to an Expander, whose steps fill shared
 * lists of roads, forks, joins and placements; ids are given out only when those are complete, and
 * the scene is written from them last. A bad entry throws a SourceError carrying its path in the
 * source, which ExpandFile turns into a fault. GenerateAll does this for each source file, then
 * writes the result or compares it with the level on disk.
 */
#include "tools/levelgen/LevelGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "engine/data/Files.h"
#include "tools/GeneratorTool.h"
#include "tools/levelgen/RoadLayout.h"

// Sections, in file order: reading (typed values with their entry path),
// asset checks, segments, the source's records, the expander (roads and
// forks, placements, overlaps, output, references), files.

namespace towline::levelgen {
namespace {

using engine::Vector3;

constexpr float kDefaultLength = 4.0f;
// The curve cuts bends a few millimetres short of the laid-out length; a
// placement this little past the end is placed at the end.
constexpr float kEndSlack = 0.05f;

// ---- Reading ----

[[noreturn]] void Fail(const std::string& entry, const std::string& reason) {
  // The entry path leads the message, as in "roads[1].at: missing". Callers count on this not
  // returning: RoadIndex and ReadSegment end in it without a return value.
  throw SourceError(entry + ": " + reason);
}

// Key and Index build the entry path step by step: Index("roads", 2), then Key(.., "segments"),
// then Index(.., 0) gives "roads[2].segments[0]".
std::string Key(const std::string& entry, const char* key) { return entry + "." + key; }
std::string Index(const std::string& entry, std::size_t i) {
  return entry + "[" + std::to_string(i) + "]";
}

// Metres for messages: at most three decimals, no trailing zeros.
std::string Text(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  std::string out = buffer;
  while (out.back() == '0') out.pop_back();
  // The decimal point stops the zero stripping above, so 100 goes from "100.000" to "100." and
  // then "100", not to "1".
  if (out.back() == '.') out.pop_back();
  return out;
}

// Refusing unknown keys turns a misspelt optional key into an error; otherwise its default would
// be used without a word. An empty `keys` refuses every key.
void CheckObject(const Json& j, const std::string& entry, std::initializer_list<const char*> keys) {
  if (!j.is_object()) Fail(entry, "expected an object");
  for (const auto& item : j.items()) {
    const bool known =
        std::any_of(keys.begin(), keys.end(), [&item](const char* k) { return item.key() == k; });
    if (!known) Fail(Key(entry, item.key().c_str()), "unknown key");
  }
}

// Null when the key is absent and also when `j` is no object, so callers may ask before they know
// the type. A key present with a JSON null is returned, and then fails the caller's type test.
const Json* Member(const Json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

const Json& ListAt(const Json& j, const char* key, const std::string& entry) {
  // Static because a reference is returned: a missing list reads as this empty one, which outlives
  // the call.
  static const Json empty = Json::array();
  const Json* m = Member(j, key);
  if (m == nullptr) return empty;
  if (!m->is_array()) Fail(Key(entry, key), "expected a list");
  return *m;
}

std::optional<double> OptionalNumber(const Json& j, const char* key, const std::string& entry) {
  const Json* m = Member(j, key);
  if (m == nullptr) return std::nullopt;
  if (!m->is_number()) Fail(Key(entry, key), "expected a number");
  const double v = m->get<double>();
  // The limit of a million either way applies to all numbers read through here, before they are
  // narrowed to float.
  if (!std::isfinite(v) || std::abs(v) > 1e6) Fail(Key(entry, key), "out of range");
  return v;
}

double Number(const Json& j, const char* key, const std::string& entry) {
  const auto v = OptionalNumber(j, key, entry);
  if (!v) Fail(Key(entry, key), "missing");
  return *v;
}

double Positive(const Json& j, const char* key, const std::string& entry) {
  const double v = Number(j, key, entry);
  if (v <= 0.0) Fail(Key(entry, key), "must be more than 0");
  return v;
}

std::optional<std::string> OptionalString(const Json& j, const char* key,
                                          const std::string& entry) {
  const Json* m = Member(j, key);
  if (m == nullptr) return std::nullopt;
  // An empty text is refused as well, so a given value cannot be mistaken for an absent one;
  // Look::line uses the empty string for "no line".
  if (!m->is_string() || m->get_ref<const std::string&>().empty())
    Fail(Key(entry, key), "expected a text");
  return m->get<std::string>();
}

std::string String(const Json& j, const char* key, const std::string& entry) {
  auto v = OptionalString(j, key, entry);
  if (!v) Fail(Key(entry, key), "missing");
  return *v;
}

// ---- Asset checks ----

// An asset path as data names it: relative, "/"-separated, no "..".
void CheckAsset(const std::filesystem::path& root, const std::string& path,
                const std::string& entry, const char* what) {
  const std::filesystem::path p(path);
  // Compared part by part: "a/../b.json" is refused, while a file called "a..b.json" passes.
  const bool safe = !p.is_absolute() &&
                    std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
  std::error_code ec;
  // The error_code form makes a failed lookup count as "no such file" rather than throw an
  // exception that ExpandFile does not catch.
  if (!safe || !std::filesystem::is_regular_file(root / p, ec)) {
    Fail(entry, std::string("unknown ") + what + " '" + path + "'");
  }
}

// A prefab file holds exactly one root object.
void CheckPrefab(const std::filesystem::path& root, const std::string& path,
                 const std::string& entry) {
  // rfind from position 0 is a test for the prefix. It comes first, so an asset elsewhere under
  // the root is refused before it is opened.
  if (path.rfind("prefabs/", 0) != 0) Fail(entry, "unknown prefab '" + path + "'");
  CheckAsset(root, path, entry, "prefab");
  Json doc;
  std::string why;
  if (!engine::ReadJsonFile(root / path, engine::kAssetSizeLimit, doc, why)) {
    Fail(entry, "prefab '" + path + "' does not read: " + why);
  }
  // A document that is no object, or has no list of objects, counts as zero roots and ends in the
  // same fault as one with two.
  const Json* objects = doc.is_object() ? Member(doc, "objects") : nullptr;
  const auto roots = objects == nullptr || !objects->is_array()
                         ? 0
                         : std::count_if(objects->begin(), objects->end(), [](const Json& o) {
                             // Children name their "parent", so a root is an object without that
                             // key, whatever the key's value would be.
                             return o.is_object() && !o.contains("parent");
                           });
  if (roots != 1) Fail(entry, "'" + path + "' is no prefab (one root object)");
}

// ---- Segments ----

Segment ReadSegment(const Json& j, const std::string& entry) {
  // Read before the type of `j` is known; for a non-object this gives 0, and the CheckObject at
  // the end reports the entry.
  const auto slope = static_cast<float>(OptionalNumber(j, "slope", entry).value_or(0.0));
  if (std::abs(slope) > 1.0f) Fail(Key(entry, "slope"), "steeper than 1");
  // With both "straight" and "arc" given, this branch wins and then refuses "arc" as an unknown
  // key.
  if (j.is_object() && j.contains("straight")) {
    CheckObject(j, entry, {"straight", "slope"});
    return Segment::Straight(static_cast<float>(Positive(j, "straight", entry)), slope);
  }
  if (j.is_object() && j.contains("arc")) {
    CheckObject(j, entry, {"arc", "radius", "side", "slope"});
    const double angle = Positive(j, "arc", entry);
    if (angle > 360.0) Fail(Key(entry, "arc"), "more than 360 degrees");
    const double radius = Positive(j, "radius", entry);
    const std::string side = String(j, "side", entry);
    if (side != "left" && side != "right") Fail(Key(entry, "side"), "expected left or right");
    return Segment::Arc(static_cast<float>(angle), static_cast<float>(radius), side == "right",
                        slope);
  }
  // The empty key list names the first stray key, or reports that `j` is no object; only an empty
  // object reaches the Fail below.
  CheckObject(j, entry, {});
  Fail(entry, "expected a straight or an arc");
}

struct Road {
  explicit Road(const Pose& start) : line(start) {}
  std::string name;
  RoadLine line;
  std::int64_t parent = 0;  // a root's id, or 0 for the scene root
  // Output ids.
  std::int64_t object = 0, spline = 0, firstPoint = 0;
  std::vector<std::int64_t> pointComponents;  // per point, junction points only (else 0)
};

// The rounded value is stored in the placement, so the scene and Level's list of placements start
// from the same numbers.
Vector3 RoundPosition(const Vector3& p) {
  return {Round(p.x, 1000), Round(p.y, 1000), Round(p.z, 1000)};
}

OrderedJson Array(const Vector3& v, double steps) {
  return OrderedJson::array({RoundTo(v.x, steps), RoundTo(v.y, steps), RoundTo(v.z, steps)});
}

// ---- The source ----

struct Fork {
  // Kept for faults found after reading, when forks are compared with each other and with joins.
  std::string entry;
  // Roads are held by index because roads_ still grows while forks are read, and growth would
  // invalidate pointers.
  std::size_t road = 0;    // index into roads
  std::size_t parent = 0;  // index into roads
  // The place this fork takes in its junction's list of control points; see WriteJunctions.
  int selector = 0;
  float at = 0.0f;
  // Set in JoinForks and looked up again in JoinEnds, after the joins have made junctions of their
  // own.
  std::size_t point = 0;  // on the parent
};

// A road whose end meets a point of another road.
struct Join {
  std::string entry;
  std::size_t road = 0;    // the road that ends there
  std::size_t target = 0;  // the road it meets
  float at = 0.0f;
  std::size_t point = 0;  // on the target
};

// A road's end may lie this far from the point it joins; its last control
// point is moved there.
constexpr float kJoinSlack = 1.0f;

// One entry of "placements". Reading fills the values from the source, Place works out position
// and rotation, and AssignIds gives the id.
struct Placement {
  std::string entry;
  std::string name;
  std::size_t road = 0;
  std::string side;
  float at = 0.0f;
  // Distance from the road's line, 0 or more; `side` supplies the sign.
  float offset = 0.0f;
  // The stretch of road taken up, centred on `at`; only the overlap check uses it.
  float length = kDefaultLength;
  float yaw = 0.0f;
  std::string prefab;
  // Points into the source document, or null when the entry has none.
  const Json* overrides = nullptr;
  std::int64_t id = 0;
  Vector3 position{0.0f};
  Vector3 rotation{0.0f};
};

// The values used when the source leaves out "road" or one of its keys.
struct Look {
  float width = 7.0f;
  std::string material = "drive/road_material.json";
  // Empty means that no line object is written beside the road.
  std::string line;
};

// Expands one source once: the steps add to the members and do not clear them, so a second Run
// would meet its own roads as duplicates.
class Expander {
 public:
  Expander(const Json& source, const std::filesystem::path& root) : source_(source), root_(root) {}

  // The order matters. Roads look up their parents among the roots, placements need finished road
  // lines, and writing needs every name and position known.
  Level Run() {
    CheckObject(source_, "level", {"road", "roots", "roads", "placements", "objects"});
    ReadLook();
    ReadRoots();
    ReadRoads();
    ReadPlacements();
    CheckOverlaps();
    return Write();
  }

 private:
  void ReadLook() {
    const Json* j = Member(source_, "road");
    if (j == nullptr) return;
    CheckObject(*j, "road", {"width", "material", "line"});
    if (j->contains("width")) look_.width = static_cast<float>(Positive(*j, "width", "road"));
    if (auto m = OptionalString(*j, "material", "road")) look_.material = *m;
    if (auto m = OptionalString(*j, "line", "road")) look_.line = *m;
    CheckAsset(root_, look_.material, "road.material", "material");
    if (!look_.line.empty()) CheckAsset(root_, look_.line, "road.line", "material");
  }

  // Searches the roads read so far. ReadFork calls it while that list is still growing, so a fork
  // can leave only a road listed above it; joins and placements come later and may name any road.
  std::size_t RoadIndex(const std::string& name, const std::string& entry) const {
    for (std::size_t i = 0; i < roads_.size(); ++i) {
      if (roads_[i].name == name) return i;
    }
    Fail(entry, "unknown road '" + name + "'");
  }

  // Objects written ahead of the roads, so roads and what stands on them can
  // be their children. A parent keeps the origin, and so do its own parents:
  // placements are laid out in world space.
  void ReadRoots() {
    const Json& list = ListAt(source_, "roots", "level");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& o = list[i];
      if (!o.is_object()) Fail(Index("roots", i), "expected an object");
      const Json* id = Member(o, "id");
      // Ids start at 1 because 0 stands for "no parent" and "no connection" throughout.
      if (id == nullptr || !id->is_number_integer() || id->get<std::int64_t>() <= 0) {
        Fail(Key(Index("roots", i), "id"), "expected a whole number above 0");
      }
      // Only roots at the origin all the way up may hold roads.
      const Json* parent = Member(o, "parent");
      // Roots are taken in file order, so a parent counts only if listed earlier. With 1 plain, 2
      // under 1, 3 under 2 with a transform and 4 under 3, the set ends as {1, 2}: 4 is out
      // because 3 is.
      const bool atOrigin = parent == nullptr || (parent->is_number_integer() &&
                                                  parents_.count(parent->get<std::int64_t>()));
      // The key alone rules a root out, even when its transform would move nothing. The root is
      // still written to the scene.
      if (atOrigin && !o.contains("transform")) parents_.insert(id->get<std::int64_t>());
    }
  }

  std::int64_t ParentOf(const Json& j, const std::string& entry) const {
    const Json* p = Member(j, "parent");
    if (p == nullptr || !p->is_number_integer() || !parents_.count(p->get<std::int64_t>())) {
      Fail(Key(entry, "parent"), "expected the id of a root without a transform up to the scene");
    }
    return p->get<std::int64_t>();
  }

  // Lays out the roads one after another, then connects them. A fork takes its start from a road
  // already laid out, whereas joins wait for a second pass, so they may name a road further down.
  void ReadRoads() {
    const Json& list = ListAt(source_, "roads", "level");
    if (list.empty()) Fail("roads", "a level needs a road");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Index("roads", i);
      const Json& j = list[i];
      CheckObject(j, entry,
                  {"name", "start", "segments", "from", "at", "selector", "parent", "join"});
      const std::string name = String(j, "name", entry);
      // Names must be unique since "from", joins, placements and "$ref" all find a road by name.
      if (std::any_of(roads_.begin(), roads_.end(),
                      [&name](const Road& r) { return r.name == name; })) {
        Fail(Key(entry, "name"), "a second road named '" + name + "'");
      }
      // A later road without "from" is a road of its own, as the first.
      const bool fork = i > 0 && j.contains("from");
      Road road(fork ? ReadFork(j, entry) : ReadStart(j, entry));
      road.name = name;
      // A given parent wins. A fork without one takes the parent of the road it leaves;
      // forks_.back() is the entry ReadFork has just added.
      if (j.contains("parent"))
        road.parent = ParentOf(j, entry);
      else if (fork)
        road.parent = roads_[forks_.back().parent].parent;
      const std::string where = Key(entry, "segments");
      const Json& segments = ListAt(j, "segments", entry);
      if (segments.empty()) Fail(where, "a road needs at least one segment");
      for (std::size_t k = 0; k < segments.size(); ++k) {
        road.line.Append(ReadSegment(segments[k], Index(where, k)));
      }
      // Added only when complete, so a fork that names itself in "from" fails as an unknown road.
      roads_.push_back(std::move(road));
    }
    for (std::size_t i = 0; i < list.size(); ++i) ReadJoin(list[i], Index("roads", i), i);
    // Forks come first, because JoinEnds tests the joins against them and refreshes their point
    // indices. Sampling comes last, since both calls move or add control points and placements are
    // measured on the sampled line.
    JoinForks();
    JoinEnds();
    for (Road& road : roads_) road.line.Sample();
  }

  Pose ReadStart(const Json& j, const std::string& entry) {
    // These keys mean something only beside "from"; refusing them exposes a fork that lacks it.
    for (const char* key : {"from", "at", "selector"}) {
      if (j.contains(key)) Fail(Key(entry, key), "a road without 'from' is no fork");
    }
    Pose pose;
    const Json* start = Member(j, "start");
    if (start == nullptr) return pose;
    const std::string where = Key(entry, "start");
    CheckObject(*start, where, {"position", "heading"});
    if (const Json* p = Member(*start, "position")) {
      if (!p->is_array() || p->size() != 3 ||
          !std::all_of(p->begin(), p->end(), [](const Json& v) { return v.is_number(); })) {
        Fail(Key(where, "position"), "expected [x, y, z]");
      }
      pose.position = {(*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>()};
    }
    // Given in degrees and kept in radians: 90 becomes about 1.571.
    pose.heading = static_cast<float>(OptionalNumber(*start, "heading", where).value_or(0.0)) *
                   engine::math::kDeg2Rad;
    return pose;
  }

  Pose ReadFork(const Json& j, const std::string& entry) {
    if (j.contains("start")) Fail(Key(entry, "start"), "a fork starts on the road it leaves");
    Fork fork;
    fork.entry = entry;
    // The index this road will get: it is not in roads_ yet, so the current size is its future
    // place.
    fork.road = roads_.size();
    fork.parent = RoadIndex(String(j, "from", entry), Key(entry, "from"));
    const Road& parent = roads_[fork.parent];
    const double at = Number(j, "at", entry);
    if (at <= 0.0) Fail(Key(entry, "at"), "must be more than 0");
    // The message shows the length rounded to three decimals, which can lie half a millimetre
    // above the true one. The slack lets that printed number be used as "at".
    if (at > parent.line.nominalLength() + 1e-3) {
      Fail(Key(entry, "at"), Text(at) + " is past the end of road '" + parent.name + "' (" +
                                 Text(Round(parent.line.nominalLength(), 1000)) + " m)");
    }
    const Json* sel = Member(j, "selector");
    // Only a coarse limit. The real range depends on how many forks share the junction, which
    // JoinForks knows once all are read.
    if (sel == nullptr || !sel->is_number_integer() || sel->get<std::int64_t>() < 0 ||
        sel->get<std::int64_t>() > 64) {
      Fail(Key(entry, "selector"), "expected a whole number from 0");
    }
    fork.selector = sel->get<int>();
    fork.at = static_cast<float>(at);
    forks_.push_back(fork);
    // The fork sets off with the parent's pose at that distance, so its segments continue from
    // there; JoinForks later puts the first point on the junction itself.
    return parent.line.PoseAt(fork.at);
  }

  // `road` is the entry path of the joining road and `index` its place in roads_.
  void ReadJoin(const Json& j, const std::string& road, std::size_t index) {
    const Json* m = Member(j, "join");
    if (m == nullptr) return;
    const std::string entry = Key(road, "join");
    CheckObject(*m, entry, {"road", "at"});
    Join join;
    join.entry = entry;
    join.road = index;
    join.target = RoadIndex(String(*m, "road", entry), Key(entry, "road"));
    const Road& target = roads_[join.target];
    if (join.target == index) Fail(Key(entry, "road"), "a road cannot join itself");
    const double at = Number(*m, "at", entry);
    if (at <= 0.0) Fail(Key(entry, "at"), "must be more than 0");
    if (at > target.line.nominalLength() + 1e-3) {
      Fail(Key(entry, "at"), Text(at) + " is past the end of road '" + target.name + "' (" +
                                 Text(Round(target.line.nominalLength(), 1000)) + " m)");
    }
    join.at = static_cast<float>(at);
    joins_.push_back(join);
  }

  // Ends every joining road on its own junction point of the road it meets,
  // which lists that road's point first (place 0 goes on along it).
  void JoinEnds() {
    for (const Join& j : joins_) {
      for (const Fork& f : forks_) {
        // ConnectionOf gives one connection for each control point, so a join may not share a
        // point with a fork. Less than a millimetre apart on the same road counts as the same
        // point.
        if (f.parent == j.target && std::abs(f.at - j.at) < 1e-3f) {
          Fail(j.entry, "meets the junction of " + f.entry);
        }
      }
      roads_[j.target].line.MakeJunction(j.at);
    }
    // All junctions exist by now, so the indices taken from here on stay valid; those JoinForks
    // stored may be out of date.
    for (Fork& f : forks_) f.point = roads_[f.parent].line.JunctionAt(f.at);
    for (Join& j : joins_) {
      const RoadLine& target = roads_[j.target].line;
      j.point = target.JunctionAt(j.at);
      RoadPoint& end = roads_[j.road].line.points().back();
      // Copied before the end is moved. An end 0.4 m away is pulled onto this point; one 1.2 m
      // away is a fault.
      const Vector3 meet = target.points()[j.point].position;
      const float gap = engine::math::Magnitude(end.position - meet);
      if (gap > kJoinSlack) {
        Fail(j.entry, "road '" + roads_[j.road].name + "' ends " + Text(gap) + " m from road '" +
                          roads_[j.target].name + "' at " + Text(j.at) + " (at most " +
                          Text(kJoinSlack) + ")");
      }
      end.position = meet;
      // The mark makes AssignIds give this point a component id, which the connection lists.
      end.junction = true;
    }
  }

  // Gives every fork its junction point on the road it leaves, and starts
  // the fork's own road on that very point.
  void JoinForks() {
    // Every junction is made before an index is read, so several forks on one road cannot upset
    // each other's.
    for (const Fork& f : forks_) roads_[f.parent].line.MakeJunction(f.at);
    for (Fork& f : forks_) {
      const auto& pts = roads_[f.parent].line.points();
      f.point = roads_[f.parent].line.JunctionAt(f.at);
      // Taken over exactly, so the two roads share one position whatever PoseAt gave for the
      // start.
      roads_[f.road].line.points()[0].position = pts[f.point].position;
      roads_[f.road].line.points()[0].junction = true;
    }
    for (const Fork& f : forks_) {
      // Counts the forks at this junction, this one included.
      int count = 0;
      for (const Fork& g : forks_) {
        if (g.parent != f.parent || g.point != f.point) continue;
        ++count;
        // Both lie in forks_, so address order is source order and the later of two equal
        // selectors gets the fault.
        if (&g < &f && g.selector == f.selector) {
          Fail(Key(f.entry, "selector"), std::to_string(f.selector) + " is taken by " + g.entry);
        }
      }
      // Two forks make three places, 0 to 2, one of which is left for the parent road. Selectors 0
      // and 2 are fine; 3 is not.
      if (f.selector > count) {
        Fail(Key(f.entry, "selector"), "a junction of " + std::to_string(count) +
                                           " fork(s) takes selectors 0 to " +
                                           std::to_string(count));
      }
    }
  }

  void ReadPlacements() {
    const Json& list = ListAt(source_, "placements", "level");
    // Road names are in the set from the start, because "$ref" looks up roads and placements by
    // the same kind of name.
    std::set<std::string> names;
    for (const Road& r : roads_) names.insert(r.name);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Index("placements", i);
      const Json& j = list[i];
      CheckObject(j, entry,
                  {"at", "road", "side", "offset", "prefab", "name", "length", "yaw", "overrides"});
      Placement p;
      p.entry = entry;
      p.road =
          RoadIndex(OptionalString(j, "road", entry).value_or(roads_[0].name), Key(entry, "road"));
      Road& road = roads_[p.road];
      const double at = Number(j, "at", entry);
      if (at < 0.0) Fail(Key(entry, "at"), "must be 0 or more");
      // Measured against the sampled length, not the laid-out one. On a line of 99.97 m, 100
      // passes and is set back to 99.97, while 100.03 is a fault.
      if (at > road.line.length() + kEndSlack) {
        Fail(Key(entry, "at"), Text(at) + " is past the end of road '" + road.name + "' (" +
                                   Text(Round(road.line.length(), 1000)) + " m)");
      }
      p.at = std::min(static_cast<float>(at), road.line.length());
      p.side = String(j, "side", entry);
      if (p.side != "left" && p.side != "right" && p.side != "centre") {
        Fail(Key(entry, "side"), "expected left, right or centre");
      }
      p.offset = static_cast<float>(OptionalNumber(j, "offset", entry).value_or(0.0));
      if (p.offset < 0.0f) Fail(Key(entry, "offset"), "must be 0 or more");
      // The centre has no direction to move in, so an offset there would be lost.
      if (p.side == "centre" && p.offset != 0.0f) {
        Fail(Key(entry, "offset"), "an offset needs side left or right");
      }
      if (j.contains("length")) p.length = static_cast<float>(Positive(j, "length", entry));
      p.yaw = static_cast<float>(OptionalNumber(j, "yaw", entry).value_or(0.0));
      p.prefab = String(j, "prefab", entry);
      CheckPrefab(root_, p.prefab, Key(entry, "prefab"));
      if (auto name = OptionalString(j, "name", entry)) {
        if (!names.insert(*name).second) Fail(Key(entry, "name"), "'" + *name + "' is taken");
        p.name = *name;
        // The index the push_back below will fill; a pointer would not survive the list growing.
        named_[*name] = placements_.size();
      } else {
        // "prefabs/bus.json" as entry 3 becomes "bus 3". Such a name is not put in named_, so a
        // "$ref" cannot reach it.
        p.name = std::filesystem::path(p.prefab).stem().string() + " " + std::to_string(i);
      }
      if (const Json* o = Member(j, "overrides")) {
        if (!o->is_array()) Fail(Key(entry, "overrides"), "expected a list");
        p.overrides = o;
      }
      // Needs road, side, at, offset and yaw, all set above.
      Place(p);
      placements_.push_back(std::move(p));
    }
  }

  // Takes the road's pose at `at`, moves sideways by the offset and turns by the yaw.
  void Place(Placement& p) {
    Road& road = roads_[p.road];
    int hint = -1;
    Vector3 pos(0.0f);
    engine::Quaternion rot = engine::math::Identity();
    road.line.samples().EvaluatePose(p.at, &hint, &pos, &rot);
    // With offset 3.5, left moves by -3.5 along the road's right-hand direction, right by 3.5 and
    // centre not at all.
    const float sign = p.side == "right" ? 1.0f : (p.side == "left" ? -1.0f : 0.0f);
    const Vector3 right = engine::math::Rotate(rot, engine::math::Right());
    p.position = RoundPosition(pos + right * (sign * p.offset));
    // Multiplied on the right, so the yaw turns the object relative to the road's direction there,
    // not to the world.
    const Vector3 e = engine::math::ToEuler(rot * engine::math::Euler(0.0f, p.yaw, 0.0f));
    p.rotation = {Round(e.x, 100), Round(e.y, 100), Round(e.z, 100)};
  }

  // Sorts by road, side and starting edge, so comparing neighbours is enough: if each begins where
  // the one before has ended, no pair further apart can overlap. Offsets play no part, and
  // "centre" is a group of its own that does not clash with left or right.
  void CheckOverlaps() const {
    std::vector<const Placement*> order;
    for (const Placement& p : placements_) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Placement* a, const Placement* b) {
      if (a->road != b->road) return a->road < b->road;
      if (a->side != b->side) return a->side < b->side;
      return a->at - a->length * 0.5f < b->at - b->length * 0.5f;
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
      const Placement& a = *order[i - 1];
      const Placement& b = *order[i];
      if (a.road != b.road || a.side != b.side) continue;
      // Touching is allowed. At 10 with length 4 covers 8 to 12, so a neighbour of the same length
      // fits at 14 but fails at 13.9; the small slack absorbs float rounding.
      if (b.at - b.length * 0.5f < a.at + a.length * 0.5f - 1e-4f) {
        // Both point into placements_, so the higher address is the later entry in the source.
        // That one is blamed, wherever it stands along the road.
        const Placement& later = &a > &b ? a : b;
        const Placement& earlier = &a > &b ? b : a;
        Fail(later.entry, "overlaps " + earlier.entry + " on the " + later.side + " of road '" +
                              roads_[later.road].name + "'");
      }
    }
  }

  // ---- Output ----

  std::int64_t NextId() { return ++lastId_; }

  // Raises lastId_ to the highest id written by hand on objects and their components, which share
  // one range. If that is 40, the first generated id is 41.
  void ScanIds(const Json& objects) {
    for (const Json& o : objects) {
      if (const Json* id = Member(o, "id"); id != nullptr && id->is_number_integer())
        lastId_ = std::max(lastId_, id->get<std::int64_t>());
      if (const Json* list = Member(o, "components"); list != nullptr && list->is_array()) {
        for (const Json& c : *list) {
          if (!c.is_object()) continue;
          if (const Json* id = Member(c, "$id"); id != nullptr && id->is_number_integer())
            lastId_ = std::max(lastId_, id->get<std::int64_t>());
        }
      }
    }
  }

  // Writes the scene in a fixed order: roots, roads, junctions, placements, raw objects. Ids are
  // all given out first, so a reference may point to something written further down.
  Level Write() {
    const Json& roots = ListAt(source_, "roots", "level");
    const Json& raw = ListAt(source_, "objects", "level");
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (!raw[i].is_object()) Fail(Index("objects", i), "expected an object");
    }
    // Both lists must be scanned before AssignIds, or a new id could repeat one written by hand.
    ScanIds(roots);
    ScanIds(raw);
    AssignIds();
    Level level;
    OrderedJson objects = OrderedJson::array();
    for (std::size_t i = 0; i < roots.size(); ++i) {
      objects.push_back(WithSplineParts(Resolve(roots[i], Index("roots", i)), Index("roots", i)));
    }
    for (const Road& road : roads_) WriteRoad(road, objects);
    WriteJunctions(objects);
    for (const Placement& p : placements_) objects.push_back(WritePlacement(p));
    for (std::size_t i = 0; i < raw.size(); ++i) {
      objects.push_back(Resolve(raw[i], Index("objects", i)));
    }
    level.scene = OrderedJson::object();
    level.scene["objects"] = std::move(objects);
    for (const Road& road : roads_) level.roads.push_back({road.name, road.line.length()});
    for (const Placement& p : placements_) {
      level.placements.push_back({p.name, roads_[p.road].name, p.at, p.position});
    }
    return level;
  }

  // Gives out ids in a fixed sequence. One road of three points and no hand-written ids gets
  // object 1, spline 2 and points 3 to 5, so placements begin at 6. Changing the sequence
  // renumbers the generated levels, and a check then reports them as different.
  void AssignIds() {
    for (Road& road : roads_) {
      road.object = NextId();
      road.spline = NextId();
      road.pointComponents.assign(road.line.points().size(), 0);
    }
    for (Road& road : roads_) {
      road.firstPoint = lastId_ + 1;
      const auto& points = road.line.points();
      // Reserves the whole block of point ids first, so point i is firstPoint + i; the component
      // ids handed out below follow after the block.
      lastId_ += static_cast<std::int64_t>(points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].junction) road.pointComponents[i] = NextId();
      }
    }
    for (const Fork& f : forks_) {
      const auto key = std::make_pair(f.parent, f.point);
      // Forks leaving from the same point share one connection. The stored pointers hold because
      // forks_ no longer grows.
      if (!junctions_.count(key)) junctions_[key] = {NextId(), {}};
      junctions_[key].second.push_back(&f);
    }
    for (const Join& j : joins_) {
      const auto key = std::make_pair(j.target, j.point);
      // Likewise, roads that meet the same point of a road share one connection.
      if (!meets_.count(key)) meets_[key] = {NextId(), {}};
      meets_[key].second.push_back(&j);
    }
    for (Placement& p : placements_) p.id = NextId();
  }

  // The id of the connection a control point belongs to, or 0. Points where others fork off or
  // meet come first, then the road's own start and end.
  std::int64_t ConnectionOf(std::size_t road, std::size_t point) const {
    auto it = junctions_.find({road, point});
    if (it != junctions_.end()) return it->second.first;
    if (auto meet = meets_.find({road, point}); meet != meets_.end()) return meet->second.first;
    if (point == 0) {
      if (const std::int64_t start = StartConnection(road); start != 0) return start;
    }
    if (point + 1 == roads_[road].line.points().size()) return EndConnection(road);
    return 0;
  }

  // The connection a fork's first point joins, or 0.
  std::int64_t StartConnection(std::size_t road) const {
    // Works only after AssignIds, which enters every fork's junction; before that, at() would
    // throw.
    for (const Fork& f : forks_) {
      if (f.road == road) return junctions_.at({f.parent, f.point}).first;
    }
    return 0;
  }

  // The connection a joining road's last point meets, or 0.
  std::int64_t EndConnection(std::size_t road) const {
    for (const Join& j : joins_) {
      if (j.road == road) return meets_.at({j.target, j.point}).first;
    }
    return 0;
  }

  void WriteRoad(const Road& road, OrderedJson& objects) const {
    // The address tells the first road, which is titled plain "Road"; the others add their name.
    const std::string title = &road == &roads_[0] ? "Road" : "Road " + road.name;
    OrderedJson components = OrderedJson::array();
    components.push_back(
        {{"$type", "Spline"}, {"$id", road.spline}, {"interpolation", "CatmullRom"}});
    components.push_back(MeshGenerator(road.spline, look_.width));
    components.push_back({{"$type", "MeshFilter"}});
    components.push_back({{"$type", "MeshRenderer"}, {"sharedMaterial", look_.material}});
    components.push_back({{"$type", "SplineMeshBridge"}});
    // No transform is written: the road stays at the origin, so its points' local positions equal
    // the world positions laid out.
    objects.push_back(
        Parented({{"id", road.object}, {"name", title}, {"components", components}}, road.parent));
    const auto& points = road.line.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
      OrderedJson point = {{"$type", "SplineControlPoint"}};
      if (const std::int64_t conn = ConnectionOf(RoadOf(road), i); conn != 0) {
        // The same id that WriteJunctions lists for this point, so connection and point refer to
        // each other.
        point["$id"] = road.pointComponents[i];
        point["connection"] = conn;
      }
      objects.push_back({{"id", road.firstPoint + static_cast<std::int64_t>(i)},
                         {"parent", road.object},
                         {"name", "Point " + std::to_string(i)},
                         {"transform", {{"position", Array(points[i].position, 1000)}}},
                         {"components", OrderedJson::array({point})}});
    }
    // The line is a second mesh along the same spline, 0.25 wide, in an object of its own. It
    // needs no id, as nothing refers to it.
    if (look_.line.empty()) return;
    OrderedJson line = OrderedJson::array();
    line.push_back(MeshGenerator(road.spline, 0.25f));
    line.push_back({{"$type", "MeshFilter"}});
    line.push_back({{"$type", "MeshRenderer"}, {"sharedMaterial", look_.line}});
    line.push_back({{"$type", "SplineMeshBridge"}});
    objects.push_back(Parented({{"name", title + " Line"}, {"components", line}}, road.parent));
  }

  // `o` with its parent after its id, when it has one.
  static OrderedJson Parented(const OrderedJson& o, std::int64_t parent) {
    if (parent == 0) return o;
    OrderedJson out = OrderedJson::object();
    // Rebuilt key by key, because a key added to an ordered object goes to its end.
    for (const auto& item : o.items()) {
      out[item.key()] = item.value();
      if (item.key() == "id") out["parent"] = parent;
    }
    // Without an "id" the parent goes first: {"name", "components"} becomes {"parent", "name",
    // "components"}.
    if (!out.contains("parent")) {
      OrderedJson first = {{"parent", parent}};
      first.update(out);
      return first;
    }
    return out;
  }

  // Works by address, so `road` must be an element of roads_ itself, not a copy.
  std::size_t RoadOf(const Road& road) const {
    return static_cast<std::size_t>(&road - roads_.data());
  }

  static OrderedJson MeshGenerator(std::int64_t spline, float width) {
    return {{"$type", "SplineMeshGenerator"},
            {"splines", OrderedJson::array({spline})},
            {"width", width},
            {"segmentsPerUnit", 0.2}};
  }

  // Writes one object per connection, forks first, then joins, numbered straight through. The maps
  // are ordered by road and point, so the numbering is the same on each run.
  void WriteJunctions(OrderedJson& objects) const {
    int n = 0;
    for (const auto& [key, value] : junctions_) {
      const Road& parent = roads_[key.first];
      std::vector<const Fork*> branches = value.second;
      std::sort(branches.begin(), branches.end(),
                [](const Fork* a, const Fork* b) { return a->selector < b->selector; });
      OrderedJson points = OrderedJson::array();
      std::size_t next = 0;
      // One place more than there are forks. With selectors 0 and 2 the list is first fork,
      // parent, second fork. JoinForks has made sure the selectors are distinct and in range, so
      // every fork finds its place and the parent gets the one left.
      for (std::size_t slot = 0; slot <= branches.size(); ++slot) {
        if (next < branches.size() && branches[next]->selector == static_cast<int>(slot)) {
          points.push_back(roads_[branches[next]->road].pointComponents[0]);
          ++next;
        } else {
          points.push_back(parent.pointComponents[key.second]);
        }
      }
      objects.push_back(Connection(n++, value.first, points, parent.parent));
    }
    for (const auto& [key, value] : meets_) {
      const Road& target = roads_[key.first];
      // The road that is met comes first, then the last point of each road ending there, in source
      // order.
      OrderedJson points = OrderedJson::array({target.pointComponents[key.second]});
      for (const Join* j : value.second) points.push_back(roads_[j->road].pointComponents.back());
      objects.push_back(Connection(n++, value.first, points, target.parent));
    }
  }

  static OrderedJson Connection(int n, std::int64_t id, const OrderedJson& points,
                                std::int64_t parent) {
    return Parented(
        {{"name", "Junction " + std::to_string(n)},
         {"components",
          OrderedJson::array(
              {{{"$type", "SplineConnection"}, {"$id", id}, {"controlPoints", points}}})}},
        parent);
  }

  // The parts of the roads under `root` that start or end at a connection,
  // as a level's spline merger reads them.
  OrderedJson SplineParts(std::int64_t root) const {
    OrderedJson parts = OrderedJson::array();
    for (std::size_t i = 0; i < roads_.size(); ++i) {
      if (roads_[i].parent != root) continue;
      const std::int64_t start = StartConnection(i);
      const std::int64_t end = EndConnection(i);
      // A road connected at neither end is left out.
      if (start == 0 && end == 0) continue;
      OrderedJson part = {{"spline", roads_[i].spline}};
      if (start != 0) part["startConnection"] = start;
      if (end != 0) part["endConnection"] = end;
      parts.push_back(std::move(part));
    }
    return parts;
  }

  // A root holding a level gets its roads' parts in its merger.
  OrderedJson WithSplineParts(OrderedJson root, const std::string& entry) const {
    const auto id = root.find("id");
    const auto components = root.find("components");
    if (id == root.end() || components == root.end() || !components->is_array()) return root;
    const OrderedJson parts = SplineParts(id->get<std::int64_t>());
    for (std::size_t k = 0; k < components->size(); ++k) {
      // The component is recognised by this key, not by its type; one without it is passed over.
      auto merger = (*components)[k].find("generateSplineModule");
      if (merger == (*components)[k].end() || !merger->is_object()) continue;
      // Refused even when there are no parts to write, so hand-written values cannot mix with
      // generated ones.
      if (merger->contains("splineParts")) {
        Fail(Key(Index(Key(entry, "components"), k), "generateSplineModule.splineParts"),
             "written from the roads; leave it out");
      }
      if (!parts.empty()) (*merger)["splineParts"] = parts;
    }
    return root;
  }

  OrderedJson WritePlacement(const Placement& p) const {
    OrderedJson o = {
        {"id", p.id},
        {"name", p.name},
        {"prefab", p.prefab},
        {"transform",
         {{"position", Array(p.position, 1000)}, {"rotation", Array(p.rotation, 100)}}}};
    // Resolved at writing time, so an override may refer to a placement listed later.
    if (p.overrides != nullptr) o["overrides"] = Resolve(*p.overrides, Key(p.entry, "overrides"));
    return Parented(o, roads_[p.road].parent);
  }

  // {"$ref": "name"} or {"$ref": "name/3"}: a road's spline or a placement.
  OrderedJson Resolve(const Json& j, const std::string& entry) const {
    // Only an object whose single key is "$ref" is a reference; beside other keys it is copied as
    // ordinary data.
    if (j.is_object() && j.size() == 1 && j.contains("$ref")) return Reference(j["$ref"], entry);
    if (j.is_object()) {
      OrderedJson out = OrderedJson::object();
      for (const auto& item : j.items())
        out[item.key()] = Resolve(item.value(), Key(entry, item.key().c_str()));
      return out;
    }
    if (j.is_array()) {
      OrderedJson out = OrderedJson::array();
      for (std::size_t i = 0; i < j.size(); ++i) out.push_back(Resolve(j[i], Index(entry, i)));
      return out;
    }
    // A plain value goes through text to get from the one JSON type to the other.
    return OrderedJson::parse(j.dump());
  }

  OrderedJson Reference(const Json& ref, const std::string& entry) const {
    if (!ref.is_string()) Fail(entry, "a reference names a road or a placement");
    const std::string text = ref.get<std::string>();
    const auto slash = text.find('/');
    // Without a slash `slash` is npos, and substr then takes the whole text.
    const std::string name = text.substr(0, slash);
    std::int64_t id = 0;
    // A road stands for its spline's id, a placement for its object's id. Their names cannot
    // coincide, so the order of the two lookups does not matter.
    for (const Road& r : roads_) {
      if (r.name == name) id = r.spline;
    }
    if (auto it = named_.find(name); it != named_.end()) id = placements_[it->second].id;
    if (id == 0) Fail(entry, "no road or placement named '" + name + "'");
    // A bare name gives a number, a name with a tail gives a text: for id 57, "bus" becomes 57 and
    // "bus/3" becomes "57/3".
    if (slash == std::string::npos) return id;
    return std::to_string(id) + text.substr(slash);
  }

  // Held by reference, so the source has to outlive the Expander.
  const Json& source_;
  std::filesystem::path root_;
  Look look_;
  std::vector<Road> roads_;
  std::vector<Fork> forks_;
  std::vector<Join> joins_;
  std::vector<Placement> placements_;
  // Names given in the source, each with its index in placements_.
  std::map<std::string, std::size_t> named_;
  std::set<std::int64_t> parents_;  // roots that may hold roads
  // From a parent road's index and point index to the connection's id and the forks leaving there.
  std::map<std::pair<std::size_t, std::size_t>, std::pair<std::int64_t, std::vector<const Fork*>>>
      junctions_;
  // The same for joins, keyed by the road that is met.
  std::map<std::pair<std::size_t, std::size_t>, std::pair<std::int64_t, std::vector<const Join*>>>
      meets_;
  // The highest id in use so far.
  std::int64_t lastId_ = 0;
};

}  // namespace

// Throws SourceError at the first bad entry, so there is either a complete level or none.
Level Expand(const Json& source, const std::filesystem::path& assetRoot) {
  return Expander(source, assetRoot).Run();
}

// Puts each object on a line of its own, so a change to one shows as one line in a diff.
// GenerateAll compares this text exactly; any change of layout makes existing levels count as
// different.
std::string SceneText(const OrderedJson& scene) {
  std::string out = "{\"objects\": [\n";
  const OrderedJson& objects = scene.at("objects");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    out += "  " + objects[i].dump();
    out += i + 1 < objects.size() ? ",\n" : "\n";
  }
  out += "]}\n";
  return out;
}

// ---- Files ----

namespace {

// Faults name files from the root's last folder on: a root of "../assets" gives
// "assets/levels/a.json".
std::string Display(const std::filesystem::path& root, const std::string& relative) {
  return tools::RootName(root) + "/" + relative;
}

std::vector<std::string> JsonFiles(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder counts as an empty one, not as a fault.
  if (!std::filesystem::is_directory(dir, ec)) return names;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".json") names.push_back(e.path().filename().string());
  }
  // Directory order is unspecified. Sorting keeps faults in a steady order, and GenerateAll's
  // binary search requires it.
  std::sort(names.begin(), names.end());
  return names;
}

// The scene text of one source, or a fault.
bool ExpandFile(const std::filesystem::path& root, const std::string& name, std::string& text,
                std::string& fault) {
  const std::string file = Display(root, "levels-src/" + name);
  Json source;
  std::string why;
  if (!engine::ReadJsonFile(root / "levels-src" / name, engine::kDocumentSizeLimit, source, why)) {
    fault = file + ": " + why;
    return false;
  }
  try {
    text = SceneText(Expand(source, root).scene);
  } catch (const SourceError& e) {
    fault = file + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace

bool GenerateAll(const std::filesystem::path& root, bool check, std::vector<std::string>& faults) {
  // The caller's list may already hold faults; only those added here decide the result.
  const std::size_t before = faults.size();
  const auto sources = JsonFiles(root / "levels-src");
  for (const std::string& name : sources) {
    std::string text;
    std::string fault;
    if (!ExpandFile(root, name, text, fault)) {
      faults.push_back(fault);
      // One bad source does not stop the others, and its existing level file is left untouched.
      continue;
    }
    const auto target = root / "levels" / name;
    const std::string file = Display(root, "levels/" + name);
    std::string old;
    std::string why;
    const bool have = engine::ReadFileText(target, engine::kAssetSizeLimit, old, why);
    if (check) {
      if (!have)
        faults.push_back(file + ": level: missing; run levelgen");
      else if (old != text)
        faults.push_back(file + ": level: differs from its source; run levelgen");
      continue;
    }
    // An up-to-date file is not written again.
    if (have && old == text) continue;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (!engine::WriteFileReplacing(target, text, why)) faults.push_back(file + ": level: " + why);
  }
  // Looks for levels that no source accounts for; they are reported, not deleted. A source that
  // failed to expand is still in the list, so its level is not reported here as well.
  for (const std::string& name : JsonFiles(root / "levels")) {
    if (!std::binary_search(sources.begin(), sources.end(), name)) {
      faults.push_back(Display(root, "levels/" + name) + ": level: no source in levels-src");
    }
  }
  return faults.size() == before;
}

}  // namespace towline::levelgen
