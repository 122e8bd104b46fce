/*
 * Checks the game's data by really loading it: settings and strings, then scenes, prefabs, other
 * typed documents, sounds, shop products and levels. The checker stops at the first fault, which
 * travels as a thrown Fault and comes back from CheckGameData as one line naming the file, the
 * place and the reason. The steps share state and depend on their order: parsed documents, scene
 * paths and known tags are gathered first and read by the later steps. Scenes are built for real
 * in the given context and destroyed again once inspected.
 */
#include "game/DataCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/camera/Camera.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneBuilder.h"
#include "engine/services/Localization.h"
#include "game/GameSetup.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/LocalisationKeys.h"
#include "game/foundation/Sound.h"
#include "game/interface/ShopProducts.h"
#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/BaseLevel.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/GameController.h"
#include "game/levels/LevelScenesModule.h"
#include "game/levels/MoneyShower.h"
#include "game/levels/NPCMinigame.h"
#include "game/levels/RedLight.h"
#include "game/levels/SceneSwitch.h"
#include "game/levels/Yardstick.h"
#include "game/testing/TestingComponents.h"
#include "game/truck/PlayerSkin.h"
#include "game/truck/TriggerModule.h"

namespace towline {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// Shipped build indices run from 0 to 11: the boot scene, the game scene, then the levels.
constexpr int kShippedCount = 12;
constexpr std::size_t kGameIndex = 1;
// Tags that game code compares as plain texts rather than through a
// constant of its class (GameThemeController, MoneyShower, RedLight); a new
// tag the game answers to goes here or, better, into such a constant.
constexpr std::string_view kComparedTags[] = {"Press", "TruckBody", "Car"};
// The scene number the checked builds' objects carry; they never get
// creation calls and are removed before the next build.
constexpr int kCheckScene = 1 << 20;

// Not derived from std::exception, so a handler for data errors, like the one in Build, does not
// swallow it.
struct Fault {
  std::string line;
};

[[noreturn]] void Throw(std::string line) { throw Fault{std::move(line)}; }

// Index("scenes", 3) gives "scenes[3]". Calls nest to name deeper places, as in
// "objects[2].components[0]".
std::string Index(const std::string& entry, std::size_t i) {
  return entry + "[" + std::to_string(i) + "]";
}

// Files under the root, relative with "/", in path order.
std::vector<std::string> Files(const fs::path& root, const std::string& folder,
                               const std::string& extension) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path base = root / folder;
  // A folder that does not exist gives an empty list and is no fault.
  if (!fs::is_directory(base, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == extension) {
      out.push_back(it->path().lexically_relative(root).generic_string());
    }
  }
  // Directory order differs between systems; sorting makes the same data report the same first
  // fault everywhere.
  std::sort(out.begin(), out.end());
  return out;
}

// Searches objects and lists at any depth. A tag that some component aims at counts as known, even
// if no constant in the code names it.
void CollectTargetTags(const Json& j, std::set<std::string>& tags) {
  if (j.is_object()) {
    for (const auto& item : j.items()) {
      if (item.key() == "_targetTag" && item.value().is_string()) {
        tags.insert(item.value().get<std::string>());
      }
      CollectTargetTags(item.value(), tags);
    }
  } else if (j.is_array()) {
    for (const Json& v : j) CollectTargetTags(v, tags);
  }
}

class Checker {
 public:
  explicit Checker(engine::Context& context)
      : context_(context), assets_(context.Get<engine::AssetRegistry>()) {}

  // Types are registered first, since building needs them. Strings also installs the settings that
  // Levels reads. ReadDocuments fills the lists for Scenes and Prefabs, KnownTags must come before
  // the first Walk, and Shop comes after Others so that its search for save keys covers the
  // documents read there too.
  void Run() {
    RegisterGameTypes(context_);
    TestOnlyTypes();
    Strings();
    ReadDocuments();
    KnownTags();
    Scenes();
    Prefabs();
    Others();
    Shop();
    Levels();
    Boot();
  }

 private:
  void TestOnlyTypes() {
    // Registering in a throwaway context yields the names without adding the testing types to the
    // context under check.
    engine::Context scratch;
    RegisterTestingComponents(scratch);
    for (const std::string& name : scratch.Get<engine::ComponentRegistry>().Names()) {
      testOnly_.insert(name);
    }
  }

  void Strings() {
    std::string error;
    if (!InstallGameData(context_, error)) {
      constexpr std::string_view kStrings = "strings: ";
      // rfind with position 0 is a prefix test. An error that starts with "strings: " is reported
      // without that prefix; any other is taken as a settings failure, whose reason SettingsError
      // finds in the log.
      if (error.rfind(kStrings, 0) == 0) Throw(Shorten(error.substr(kStrings.size())));
      Throw(assets_.DisplayName("settings/game.json") + ": " + SettingsError());
    }
    auto& strings = context_.Get<engine::Localization>();
    for (std::string_view key : LocalisationKeys::kAsked) {
      if (!strings.Has(key)) {
        Throw(assets_.DisplayName("strings") + ": " + std::string(key) + ": missing string");
      }
    }
  }

  // A file named by its full path, named as data names it.
  std::string Shorten(const std::string& message) const {
    // With a root of /data, the message "/data/strings/x.json: bad" loses "/data/" and the rest
    // goes through DisplayName. Messages that do not start with the root come back unchanged.
    const std::string root = assets_.root().string() + "/";
    if (message.rfind(root, 0) != 0) return message;
    return assets_.DisplayName(message.substr(root.size()));
  }

  // The settings loader logs why the document did not load.
  std::string SettingsError() const {
    constexpr std::string_view kPrefix = "game settings: settings/game.json: ";
    // Stands when no captured error has the prefix. With several, the latest one wins, as it
    // belongs to the latest load.
    std::string last = "document: did not load";
    for (const engine::LogEntry& e : context_.log().Captured()) {
      if (e.level == engine::LogLevel::Error && e.message.rfind(kPrefix, 0) == 0) {
        last = e.message.substr(kPrefix.size());
      }
    }
    return last;
  }

  // Parses each path once and keeps it. Callers may hold the returned reference while other
  // documents are added, because a std::map does not move its entries; Walk does so while
  // TestOnlyIn reads nested prefabs.
  const Json& Document(const std::string& path) {
    auto it = documents_.find(path);
    if (it != documents_.end()) return it->second;
    Json doc;
    std::string error;
    if (!assets_.ReadJson(path, doc, error)) Throw(error);
    return documents_.emplace(path, std::move(doc)).first->second;
  }

  void ReadDocuments() {
    Json list;
    std::string error;
    if (!assets_.ReadJson("build.json", list, error)) Throw(error);
    const std::string file = assets_.DisplayName("build.json");
    const Json* scenes = list.is_object() && list.contains("scenes") ? &list["scenes"] : nullptr;
    if (scenes == nullptr || !scenes->is_array()) Throw(file + ": scenes: expected a list");
    for (std::size_t i = 0; i < scenes->size(); ++i) {
      const Json& entry = (*scenes)[i];
      // A null entry keeps its place in the numbering but names no scene.
      if (entry.is_null()) continue;
      if (!entry.is_string()) Throw(file + ": " + Index("scenes", i) + ": expected a path");
      const std::string path = entry.get<std::string>();
      const bool level = path.rfind("levels/", 0) == 0;
      // Index 12 and above lie past the shipped part, so a level listed there is a fault.
      if (level && i >= static_cast<std::size_t>(kShippedCount)) {
        Throw(file + ": " + Index("scenes", i) +
              ": a level scene past the shipped part (indices 2 to 11)");
      }
      scenes_.push_back({path, IsShippedScene(static_cast<int>(i), path)});
      // Grows with empty texts for the null entries passed over, so positions stay build indices:
      // a, null, b gives a, empty, b. Nulls at the end add nothing, so readers must check the size
      // before they index.
      listPaths_.resize(i + 1);
      listPaths_[i] = path;
      // Reading the document now reports broken JSON before any scene is built, and lets KnownTags
      // see its target tags.
      Document(path);
    }
    // Scenes the list does not name yet still build.
    for (const char* folder : {"scenes", "levels"}) {
      for (const std::string& path : Files(assets_.root(), folder, ".json")) {
        const bool listed = std::any_of(scenes_.begin(), scenes_.end(),
                                        [&path](const auto& s) { return s.first == path; });
        // An unlisted scene gets the same checks but is not shipped, so test-only components are
        // allowed in it.
        if (!listed) scenes_.push_back({path, false});
        Document(path);
      }
    }
    for (const std::string& path : Files(assets_.root(), "prefabs", ".json")) {
      prefabs_.push_back(path);
      Document(path);
    }
  }

  // The set is closed here: tags named only in documents that are read later do not count as
  // known.
  void KnownTags() {
    tags_ = {"Untagged", engine::Camera::kMainCameraTag, std::string(SoundTrigger::kPlayerTag),
             std::string(RedLight::kTag), TruckStop::kPlayerTag};
    for (std::string_view t : kComparedTags) tags_.insert(std::string(t));
    for (std::string_view t : TriggerModule::Tags()) tags_.insert(std::string(t));
    for (const auto& [path, doc] : documents_) CollectTargetTags(doc, tags_);
  }

  void Scenes() {
    for (const auto& [path, shipped] : scenes_) {
      // Build comes first because it proves the document's shape, which Walk relies on when it
      // takes the object list without testing it.
      Build(path);
      Walk(path, shipped);
    }
  }

  using Inspect = std::function<void(const std::vector<engine::GameObject*>&)>;

  // Builds one scene, runs the checks shared by all scenes, then the caller's own inspection.
  // Everything built is destroyed before the return, so an inspection may copy values out but must
  // not keep pointers to objects.
  void Build(const std::string& path, const Inspect& inspect = {}) {
    std::string text;
    std::string error;
    if (!assets_.ReadText(path, text, error)) Throw(error);
    // Declared before the cleanup below and so destroyed after it: the objects are gone by the
    // time the batch ends.
    engine::CreationBatch batch(context_);
    engine::BuildResult built;
    try {
      built = engine::SceneBuilder(context_).BuildText(text, assets_.DisplayName(path), nullptr,
                                                       kCheckScene, false);
    } catch (const engine::DataError& e) {
      // Turned into a Fault, so bad data ends the check like any other finding.
      Throw(e.what());
    }
    // Removed whatever the inspection finds.
    struct Cleanup {
      engine::Context& context;
      std::vector<engine::GameObject*>& roots;
      ~Cleanup() {
        // Runs on a thrown Fault as well, while the stack unwinds, so a failed check leaves no
        // objects of its scene behind.
        for (engine::GameObject* root : roots) context.DestroyImmediate(*root);
      }
    } cleanup{context_, built.roots};
    const std::string file = assets_.DisplayName(path);
    CrusherSpeeds(file, built.roots);
    for (engine::GameObject* root : built.roots) Fields(file, *root);
    if (inspect) inspect(built.roots);
  }

  // Gives a line of the form "file: Root/Child: Type.field: reason", with the object's path from
  // its root.
  [[noreturn]] static void FieldFault(const std::string& file, const engine::Component& c,
                                      const std::string& field, const std::string& reason) {
    Throw(file + ": " + PathOf(c.gameObject()) + ": " + field + ": " + reason);
  }

  static void Positive(const std::string& file, const engine::Component& c, const char* field,
                       float value) {
    // Written as a negated comparison so that NaN fails too; value <= 0 would let it through.
    if (!(value > 0.0f)) FieldFault(file, c, field, "must be above 0");
  }

  static void Named(const std::string& file, const engine::Component& c, const char* field,
                    const std::string& value) {
    if (value.empty()) FieldFault(file, c, field, "empty animator parameter name");
  }

  // Moving traffic: a spawner needs a template and a path that ends; cars
  // need speeds and ramp rates above 0; lights need their durations.
  static void Traffic(const std::string& file, engine::GameObject& root) {
    for (DynamicObstacleSpawner* sp : root.GetComponentsInChildren<DynamicObstacleSpawner>(true)) {
      const auto& templates = sp->_dynamicObstaclesPrefabs;
      // One usable template is enough, and empty slots beside it are accepted. An empty list fails
      // as well, since none_of is true for it.
      if (std::none_of(templates.begin(), templates.end(), [](const auto& t) { return t; })) {
        FieldFault(file, *sp, "DynamicObstacleSpawner._dynamicObstaclesPrefabs", "no template");
      }
      // A negative loop count means endless. A spawner without any path passes this test.
      if (const engine::TweenPath* path = sp->_tweenPath.Get();
          path != nullptr && path->loops < 0) {
        FieldFault(file, *sp, "DynamicObstacleSpawner._tweenPath.loops", "endless path loops");
      }
    }
    for (DynamicObstacle* car : root.GetComponentsInChildren<DynamicObstacle>(true)) {
      // Testing the lower bound is enough: if it is above 0, so is the rest of the range.
      Positive(file, *car, "DynamicObstacle._speed.MinValue", car->_speed.MinValue());
      Positive(file, *car, "DynamicObstacle._acceleration", car->_acceleration);
      Positive(file, *car, "DynamicObstacle._deceleration", car->_deceleration);
    }
    for (SetTrafficLight* light : root.GetComponentsInChildren<SetTrafficLight>(true)) {
      Positive(file, *light, "SetTrafficLight.durationRed", light->durationRed);
      Positive(file, *light, "SetTrafficLight.durationGreen", light->durationGreen);
    }
  }

  // The spline on the far side of `connection` from `spline`, or null.
  static engine::Spline* Across(const engine::SplineConnection* connection,
                                const engine::Spline& spline) {
    if (connection == nullptr) return nullptr;
    // The first point on another spline wins, so where more than two splines meet, the order of
    // the points decides which one is followed.
    for (engine::SplineControlPoint* point : connection->Points()) {
      if (point->spline() != nullptr && point->spline() != &spline) return point->spline();
    }
    return nullptr;
  }

  // A level's road parts walked through their end (or start) connections
  // must come to an end: a merge walking round a cycle never would.
  static void RoadParts(const std::string& file, engine::GameObject& root) {
    for (BaseLevel* level : root.GetComponentsInChildren<BaseLevel>(true)) {
      const auto& parts = level->generateSplineModule.splineParts;
      // Finds the level's own part for a spline. Null means the road has left this level's parts,
      // which ends the walk.
      const auto partOf = [&parts](const engine::Spline* s) -> const SplinePart* {
        for (const SplinePart& p : parts) {
          if (p.spline.Get() == s) return &p;
        }
        return nullptr;
      };
      for (const SplinePart& start : parts) {
        // Each part is a starting point in both directions, so a cycle is found wherever it lies
        // and whichever connections form it.
        for (const bool forward : {true, false}) {
          std::set<const engine::Spline*> seen;
          for (engine::Spline* s = start.spline.Get(); s != nullptr;) {
            // A spline met twice in one walk proves a cycle. For A to B to C and back to A, the
            // fourth insert finds A already there.
            if (!seen.insert(s).second) {
              FieldFault(file, *level, "generateSplineModule.splineParts",
                         "the connections form a cycle through '" + s->gameObject().name() + "'");
            }
            const SplinePart* part = partOf(s);
            if (part == nullptr) break;
            // A missing connection gives null and ends the walk normally.
            s = Across(forward ? part->EndConnection() : part->StartConnection(), *s);
          }
        }
      }
    }
  }

  // Tuning values that would stall or skip a step at run time.
  void Fields(const std::string& file, engine::GameObject& root) {
    Traffic(file, root);
    RoadParts(file, root);
    for (NPCMinigame* m : root.GetComponentsInChildren<NPCMinigame>(true)) {
      Positive(file, *m, "NPCMinigame.PickupNPCWalkSpeed", m->PickupNPCWalkSpeed);
      Positive(file, *m, "NPCMinigame.DropNPCWalkSpeed", m->DropNPCWalkSpeed);
      Named(file, *m, "NPCMinigame.WalkAnimBool", m->WalkAnimBool);
      Named(file, *m, "NPCMinigame.StopAnimTrigger", m->StopAnimTrigger);
      Named(file, *m, "NPCMinigame.IgnoreAnimTrigger", m->IgnoreAnimTrigger);
    }
    auto& strings = context_.Get<engine::Localization>();
    for (NPCDialogueController* d : root.GetComponentsInChildren<NPCDialogueController>(true)) {
      const std::pair<const char*, const NPCDialogueController::Keys*> lists[] = {
          {"NPCDialogueController.PickupDialoguesKeys", &d->PickupDialoguesKeys},
          {"NPCDialogueController.RideDialoguesKeys", &d->RideDialoguesKeys},
          {"NPCDialogueController.CrashDialoguesKeys", &d->CrashDialoguesKeys},
          {"NPCDialogueController.DropDialoguesKeys", &d->DropDialoguesKeys},
          {"NPCDialogueController.IgnoreDialoguesKeys", &d->IgnoreDialoguesKeys}};
      // Each key in the five lists must have a string, and the fault names the list that holds the
      // bad key.
      for (const auto& [field, keys] : lists) {
        for (const std::string& key : *keys) {
          if (!strings.Has(key)) FieldFault(file, *d, field, "missing string '" + key + "'");
        }
      }
    }
  }

  void Prefabs() {
    for (const std::string& path : prefabs_) {
      std::string error;
      engine::Prefab* prefab = assets_.LoadPrefab(path, error);
      if (prefab == nullptr) Throw(error);
      // A prefab without a root object skips the component checks, but its document is still
      // walked below. Unlike a built scene, the object is not destroyed here, as it belongs to the
      // loaded prefab.
      if (engine::GameObject* root = prefab->Root()) {
        CrusherSpeeds(assets_.DisplayName(path), {root});
        Fields(assets_.DisplayName(path), *root);
      }
      Walk(path, false);
    }
  }

  // Tags, layers and, in shipped scenes, test stand-ins of one file.
  void Walk(const std::string& path, bool shipped) {
    const std::string file = assets_.DisplayName(path);
    // Walked only once the file has built, so its objects are a list.
    const Json& objects = Document(path).at("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const Json& o = objects[i];
      const std::string at = Index("objects", i);
      ObjectKeys(file, at, o);
      // An override can set a tag or layer of its own, so its entries get the same test as the
      // object.
      if (const auto it = o.find("overrides"); it != o.end() && it->is_array()) {
        for (std::size_t k = 0; k < it->size(); ++k) {
          ObjectKeys(file, Index(at + ".overrides", k), (*it)[k]);
        }
      }
      if (const auto it = o.find("components"); it != o.end() && it->is_array()) {
        for (std::size_t k = 0; k < it->size(); ++k) {
          ComponentNeeds(file, Index(at + ".components", k), (*it)[k]);
        }
      }
      // What follows concerns only test-only components, which matter just in shipped scenes.
      if (!shipped) continue;
      if (const auto it = o.find("components"); it != o.end()) {
        for (std::size_t k = 0; k < it->size(); ++k) {
          const std::string type = (*it)[k].value("$type", "");
          if (testOnly_.count(type)) {
            Throw(file + ": " + Index(at + ".components", k) + ": test-only component '" + type +
                  "' in a shipped scene");
          }
        }
      }
      if (const auto it = o.find("prefab"); it != o.end() && it->is_string()) {
        // A fresh set for each object, so every prefab reference in the scene is searched in full.
        std::set<std::string> seen;
        const std::string type = TestOnlyIn(it->get<std::string>(), seen);
        if (!type.empty()) {
          Throw(file + ": " + at + ".prefab: '" + it->get<std::string>() +
                "' holds test-only component '" + type + "' in a shipped scene");
        }
      }
    }
  }

  // The parts a road object or offer cannot work without, as its data sets
  // them (an instance's overrides are not followed).
  void ComponentNeeds(const std::string& file, const std::string& at, const Json& c) {
    // Looks at the raw document instead of built objects, so the fault can name the exact list
    // position. Types not named below have no needs here.
    const std::string type = c.value("$type", "");
    auto require = [&](const char* field, const char* reason) {
      const auto it = c.find(field);
      const bool set = it != c.end() && !it->is_null() && !(it->is_string() && it->empty());
      if (!set) Throw(file + ": " + at + "." + field + ": " + reason);
    };
    if (type == "RewardPanel" || type == "GoldenCrusherScreen" ||
        type == "TryTransportRewardPanel") {
      require("_rewardAdLocationName", "a reward panel needs its ad placement");
    } else if (type == "BarrierPassTrigger") {
      require("TargetBarrier", "a toll trigger needs the barrier it opens");
      require("_dialoguePanel", "a toll trigger needs its dialogue");
    } else if (type == "Gate") {
      require("obstacle", "a breakable gate needs its obstacle");
    } else if (type == "MoneyShower") {
      // A missing rate falls back to the component's own default. The product is cut to a whole
      // number: 40 a second gives 0.8, so 0, and fails; 75 gives 1.5, so 1, and passes.
      const Json rate = c.value("moneyInSecond", Json(MoneyShower::kMoneyInSecond));
      // The share of a 0.02 s physics step, in float as the shower keeps it.
      if (!rate.is_number() || static_cast<int>(rate.get<float>() * 0.02f) <= 0) {
        Throw(file + ": " + at + ".moneyInSecond: pours nothing in a 0.02 s physics step");
      }
    }
  }

  void ObjectKeys(const std::string& file, const std::string& at, const Json& o) {
    if (const auto it = o.find("tag"); it != o.end() && it->is_string()) {
      if (!tags_.count(it->get<std::string>())) {
        Throw(file + ": " + at + ".tag: unknown tag '" + it->get<std::string>() + "'");
      }
    }
    if (const auto it = o.find("layer"); it != o.end() && it->is_number_integer()) {
      // A layer without a name in the context counts as unknown. Values that are not whole numbers
      // are passed over here.
      if (context_.layers().LayerToName(it->get<int>()).empty()) {
        Throw(file + ": " + at + ".layer: unknown layer " + std::to_string(it->get<int>()));
      }
    }
  }

  // The first test-only component type a prefab holds, through its nested
  // prefabs; empty when none.
  std::string TestOnlyIn(const std::string& path, std::set<std::string>& seen) {
    // Prefabs that refer to each other would recurse for ever without this set. Skipping a repeat
    // loses nothing: had its first visit found a type, the search would already have ended.
    if (!seen.insert(path).second) return {};
    const Json& doc = Document(path);
    // Defaults stand in for missing lists, so a prefab without objects or components simply holds
    // no test-only type.
    for (const Json& o : doc.value("objects", Json::array())) {
      for (const Json& c : o.value("components", Json::array())) {
        const std::string type = c.value("$type", "");
        if (testOnly_.count(type)) return type;
      }
      if (const auto it = o.find("prefab"); it != o.end() && it->is_string()) {
        std::string inner = TestOnlyIn(it->get<std::string>(), seen);
        if (!inner.empty()) return inner;
      }
    }
    return {};
  }

  // A crusher whose stack, first car or top speed is not positive never
  // delivers its cars.
  void CrusherSpeeds(const std::string& file, const std::vector<engine::GameObject*>& roots) {
    for (engine::GameObject* root : roots) {
      for (const Yardstick* y : root->GetComponentsInChildren<Yardstick>(true)) {
        const std::pair<const char*, float> speeds[] = {
            {"_speedMoveStackToStart", y->_speedMoveStackToStart},
            {"_startSpeedCar", y->_startSpeedCar},
            {"_maxSpeedCar", y->_maxSpeedCar}};
        for (const auto& [field, value] : speeds) {
          // Only a value above 0 passes, so NaN is reported along with zero and negative speeds.
          if (value > 0.0f) continue;
          Throw(file + ": " + PathOf(y->gameObject()) + ".Yardstick." + field +
                ": must be more than 0 (is " + Number(value) + ")");
        }
      }
    }
  }

  static std::string PathOf(const engine::GameObject& go) {
    std::string path = go.name();
    // Climbs the parents and puts each name in front: a Car under Road under Level gives
    // "Level/Road/Car".
    for (const engine::Transform* t = go.transform().parent(); t != nullptr; t = t->parent()) {
      path = t->gameObject().name() + "/" + path;
    }
    return path;
  }

  static std::string Number(float v) {
    // Six decimals come out of to_string, and the zeros at the end are then cut: 2.5 goes from
    // "2.500000" to "2.5". For 0, "0.000000" shrinks to "0." and then loses the point.
    std::string text = std::to_string(v);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }

  // The level list (the build list's level scenes from index 2 on), the
  // settings' sequence against it, and each level scene's templates
  // against the settings' per-level cars.
  void Levels() {
    // Also checks the game scene itself, since the list comes from its controller.
    const std::vector<std::string> list = LevelList();
    const std::string doc = assets_.DisplayName("settings/game.json");
    const ProjectGameSettings* document = ProjectGameSettings::Current(context_);
    if (document == nullptr) Throw(doc + ": document: not installed");
    const GameplaySettings& settings = document->gameplaySettings;
    const auto& sequence = settings.levelSubsequence;
    for (std::size_t p = 0; p < sequence.size(); ++p) {
      const int n = sequence[p].levelName;
      // The name is a number that indexes the level list from 0: with ten levels, 0 to 9 are valid
      // and 10 is reported.
      if (n >= 0 && n < static_cast<int>(list.size())) continue;
      Throw(doc + ": " + Index("gameplaySettings.levelSubsequence", p) +
            ".levelName: level scene " + std::to_string(n) + " is not in the level list (" +
            std::to_string(list.size()) + " scenes in the game scene's level list)");
    }
    for (const std::string& path : list) {
      // The level was built once in Scenes; it is built again here because its templates can only
      // be compared while its objects exist.
      Build(path, [&](const std::vector<engine::GameObject*>& roots) {
        Templates(assets_.DisplayName(path), roots, settings);
      });
    }
  }

  // The boot scene loads the game scene after a bar whose two shares are
  // defined (its delay and assumed load time add up to more than 0).
  void Boot() {
    const std::string* boot = listPaths_.empty() ? nullptr : &listPaths_[0];
    // Without a boot entry at index 0 there is nothing to test, and that is no fault here.
    if (boot == nullptr || boot->empty()) return;
    const std::string file = assets_.DisplayName(*boot);
    Build(*boot, [&](const std::vector<engine::GameObject*>& roots) {
      for (engine::GameObject* root : roots) {
        for (SceneSwitch* sw : root->GetComponentsInChildren<SceneSwitch>(true)) {
          if (sw->gameSceneIndex != static_cast<int>(kGameIndex)) {
            FieldFault(file, *sw, "SceneSwitch.gameSceneIndex",
                       std::to_string(sw->gameSceneIndex) + " is not the game scene (" +
                           std::to_string(kGameIndex) + ")");
          }
          // Only the sum counts, so a Delay of 0 with a loading time of 2 passes. The negated form
          // also refuses NaN.
          if (!(sw->Delay + sw->_approximateLoadingTime > 0.0f)) {
            FieldFault(file, *sw, "SceneSwitch.Delay",
                       "Delay and _approximateLoadingTime must add up to more than 0");
          }
        }
      }
    });
  }

  // The level scenes the game scene's controller plays, as its
  // levelScenesModule names them, each a level scene of the build list.
  std::vector<std::string> LevelList() {
    const std::string list = assets_.DisplayName("build.json");
    const std::string* game = kGameIndex < listPaths_.size() ? &listPaths_[kGameIndex] : nullptr;
    // The stem is the file name without folder and extension, so "scenes/game.json" qualifies.
    if (game == nullptr || fs::path(*game).stem() != "game") {
      Throw(list + ": " + Index("scenes", kGameIndex) + ": the game scene is not there");
    }
    const std::string file = assets_.DisplayName(*game);
    std::vector<std::string> levels;
    Build(*game, [&](const std::vector<engine::GameObject*>& roots) {
      std::vector<GameController*> found;
      for (engine::GameObject* root : roots) {
        for (GameController* c : root->GetComponentsInChildren<GameController>(true)) {
          found.push_back(c);
        }
      }
      // None and several are both faults, because the level list is taken from exactly one
      // controller.
      if (found.size() != 1) {
        Throw(file + ": GameController: the game scene holds one (found " +
              std::to_string(found.size()) + ")");
      }
      const auto& scenes = found[0]->levelScenesModule.Scenes();
      if (scenes.empty()) Throw(file + ": GameController.levelScenesModule: no level scene");
      for (std::size_t i = 0; i < scenes.size(); ++i) {
        const int index = scenes[i].ScenesNumber;
        // The range is tested before the list is read, and an empty path marks a null entry of the
        // build list.
        const bool listed = index >= 0 && static_cast<std::size_t>(index) < listPaths_.size() &&
                            !listPaths_[static_cast<std::size_t>(index)].empty();
        const std::string path = listed ? listPaths_[static_cast<std::size_t>(index)] : "";
        // An unlisted index has an empty path and fails this prefix test too, so one message
        // covers both cases and adds the path only when there is one.
        if (path.rfind("levels/", 0) != 0) {
          Throw(file + ": GameController.levelScenesModule." + Index("scenesGroups[0].Scenes", i) +
                ": build index " + std::to_string(index) + (listed ? " (" + path + ")" : "") +
                " is no level scene");
        }
        // Keeps the controller's order, repeats included: a level's position in this result is the
        // number that the settings' sequence uses.
        levels.push_back(path);
      }
    });
    return levels;
  }

  void Templates(const std::string& file, const std::vector<engine::GameObject*>& roots,
                 const GameplaySettings& settings) {
    std::vector<SceneWithLevels*> found;
    for (engine::GameObject* root : roots) {
      for (SceneWithLevels* s : root->GetComponentsInChildren<SceneWithLevels>(true)) {
        found.push_back(s);
      }
    }
    if (found.size() != 1) {
      Throw(file + ": SceneWithLevels: a level scene holds one, with its level template (found " +
            std::to_string(found.size()) + ")");
    }
    const SceneWithLevels& scene = *found[0];
    // The full template must be there; the short one may be missing, but is checked just as
    // strictly when it is set.
    Template(file, "levelPrefab", scene.levelPrefab.Get(), true, settings);
    Template(file, "shortLevelPrefab", scene.shortLevelPrefab.Get(), false, settings);
  }

  void Template(const std::string& file, const std::string& field, engine::GameObject* root,
                bool required, const GameplaySettings& settings) {
    if (root == nullptr) {
      if (required) Throw(file + ": SceneWithLevels." + field + ": no level template");
      return;
    }
    // Looks on the template's root object itself, so a level component further down does not
    // count.
    const BaseLevel* level = root->GetComponent<BaseLevel>();
    if (level == nullptr) {
      Throw(file + ": SceneWithLevels." + field + ": '" + root->name() + "' is no level");
    }
    const std::string name = file + ": " + PathOf(*root);
    for (std::size_t i = 0; i < level->AllCarsOnLevel.size(); ++i) {
      // Each slot must hold a car; an empty one would still count towards the total compared
      // below.
      if (level->AllCarsOnLevel[i].Get() == nullptr) {
        Throw(name + "." + Index("AllCarsOnLevel", i) + ": no car");
      }
    }
    // Selects the settings entry for this level. The range is tested before the cast to an
    // unsigned type, which would turn a negative index into a huge one.
    const int k = level->IndexForGameSettings;
    const auto& levels = settings.levels;
    const std::string doc = assets_.DisplayName("settings/game.json");
    if (k < 0 || k >= static_cast<int>(levels.size())) {
      Throw(name + ".IndexForGameSettings: " + std::to_string(k) +
            " has no entry in the settings' levels (" + std::to_string(levels.size()) + ")");
    }
    const std::size_t cars = levels[static_cast<std::size_t>(k)].cars.size();
    // Settings and template must describe the same number of cars. The fault names the settings
    // document first and then the template it disagrees with.
    if (cars != level->AllCarsOnLevel.size()) {
      Throw(doc + ": " + Index("gameplaySettings.levels", static_cast<std::size_t>(k)) +
            ".cars: " + std::to_string(cars) + " cars, but " + PathOf(*root) + " of " + file +
            " has " + std::to_string(level->AllCarsOnLevel.size()));
    }
  }

  void Others() {
    std::set<std::string> done;
    // Taken before the loop, which adds to documents_ itself. Scenes, prefabs and the build list
    // are in it and are not loaded a second time as data.
    for (const auto& [path, doc] : documents_) done.insert(path);
    for (const std::string& path : Files(assets_.root(), "", ".json")) {
      if (done.count(path) || path.rfind("levels-src/", 0) == 0) continue;
      const Json& doc = Document(path);
      // A document without a type is only parsed, so broken JSON is still reported, but no loader
      // is tried on it.
      if (!doc.is_object() || !doc.contains("$type")) continue;
      std::string error;
      if (assets_.LoadData(path, error) == nullptr) Throw(error);
    }
    for (const std::string& path : Files(assets_.root(), "audio", ".wav")) {
      std::string error;
      assets_.LoadMedia(engine::MediaKind<engine::AudioClip>(), path, error);
      // The error text alone decides; the loaded clip is not used.
      if (!error.empty()) Throw(error);
    }
  }

  // The shop's products: unique ids that no other store key takes, prices
  // that can be sold, one default skin, skins the truck's catalogue holds;
  // and the random unlock's walk speed in every scene and prefab.
  void Shop() {
    // Starts from fixed store keys; the loop below adds each _saveKey text it finds on a
    // component. A product whose key is among them would share its stored value with something
    // else.
    std::set<std::string> storeKeys = {"level",
                                       "levelScene",
                                       "sawSwitcher",
                                       "money",
                                       "skin_id",
                                       "NPCPickupCount",
                                       "sound",
                                       "taptic",
                                       "bought_skins",
                                       "last_game_date",
                                       "offline_boost",
                                       "lastDiamondTime",
                                       "free_money_click_count"};
    for (const auto& entry : documents_) {
      const std::string& path = entry.first;
      ForEachComponent(entry.second, [&](const Json& c, const std::string& at) {
        if (const auto it = c.find("_saveKey"); it != c.end() && it->is_string()) {
          storeKeys.insert(it->get<std::string>());
        }
        const std::string type = c.value("$type", "");
        if (type != "ItemsShopScreen" && type != "SkinsShopScreen") return;
        const auto speed = c.find("RandomBuyAnimationSpeed");
        // A speed that is not set passes, since the component then keeps its own default.
        if (speed != c.end() && !(speed->get<double>() > 0.0)) {
          Throw(assets_.DisplayName(path) + ": " + at +
                ".RandomBuyAnimationSpeed: the random walk's speed must be above 0");
        }
      });
    }
    const PlayerSkinsSO* catalogue = assets_.Load<PlayerSkinsSO>("truck/skins.json");
    // Maps each id to the file that claimed it first, so a clash can name both files.
    std::map<int, std::string> ids;
    int defaults = 0;
    for (ProductBase* product : assets_.All<ProductBase>()) {
      const std::string file = assets_.DisplayName(product->path());
      // On a duplicate, emplace changes nothing and its iterator points at the earlier owner.
      const auto [it, fresh] = ids.emplace(product->UniqueId(), file);
      if (!fresh)
        Throw(file + ": _uniqueId: " + std::to_string(product->UniqueId()) + " is also the id of " +
              it->second);
      if (storeKeys.count(product->Key())) {
        Throw(file + ": _uniqueId: " + product->Key() + " is another store key");
      }
      for (const auto& [field, price] : {std::pair{"_price", product->_price},
                                         std::pair{"_priceWithSale", product->_priceWithSale}}) {
        // Zero is a valid price; infinity, NaN and negative numbers are not.
        if (!std::isfinite(price) || price < 0.0f) {
          Throw(file + ": " + field + ": a price must be finite and not negative");
        }
      }
      const auto* skin = dynamic_cast<const SkinProduct*>(product);
      // Products that are not skins are done here, so they count neither as defaults nor against
      // the catalogue.
      if (skin == nullptr) continue;
      defaults += skin->IsDefault() ? 1 : 0;
      // If the catalogue did not load, skins are not compared with it.
      if (catalogue != nullptr && !catalogue->SkinExists(skin->TargetSkinId())) {
        Throw(file + ": _targetSkinId: skin " + std::to_string(skin->TargetSkinId()) +
              " is not in assets/truck/skins.json");
      }
    }
    // No default skin is as much a fault as two.
    if (defaults != 1) {
      Throw(assets_.DisplayName("shop") + ": _isDefault: " + std::to_string(defaults) +
            " default skins; the shop needs exactly one");
    }
  }

  // Calls visit with each component of a scene or prefab document and its place, such as
  // "objects[2].components[0]". Documents without objects give no calls, so it can run over all
  // that was read.
  template <class F>
  static void ForEachComponent(const Json& doc, F&& visit) {
    if (!doc.is_object()) return;
    const Json objects = doc.value("objects", Json::array());
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const Json components = objects[i].value("components", Json::array());
      for (std::size_t k = 0; k < components.size(); ++k) {
        visit(components[k], Index(Index("objects", i) + ".components", k));
      }
    }
  }

  engine::Context& context_;
  engine::AssetRegistry& assets_;
  std::set<std::string> testOnly_;
  std::set<std::string> tags_;
  std::map<std::string, Json> documents_;
  // Scene paths, each with whether it is shipped: the build list's scenes first, then those found
  // only in the folders.
  std::vector<std::pair<std::string, bool>> scenes_;
  std::vector<std::string> prefabs_;
  // The build list's paths by index (empty for a null entry).
  std::vector<std::string> listPaths_;
};

}  // namespace

// The position and the path must both fit: index 0 needs a file called boot, index 1 one called
// game, and 2 to 11 a path under levels/. Thus "levels/a.json" is shipped at 5 but not at 1 or 12.
bool IsShippedScene(int index, std::string_view path) {
  const std::string stem = fs::path(path).stem().string();
  if (index == 0) return stem == "boot";
  if (index == 1) return stem == "game";
  return index < kShippedCount && path.rfind("levels/", 0) == 0;
}

// An empty result means that no fault was found. The context is changed by the check: the game's
// types stay registered and its data installed. Exceptions other than Fault pass through to the
// caller.
std::string CheckGameData(engine::Context& context) {
  try {
    Checker(context).Run();
  } catch (const Fault& f) {
    return f.line;
  }
  return {};
}

}  // namespace towline
