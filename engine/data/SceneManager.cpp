/*
 * Loads scenes by their index in the build list and replaces the current one. A queued load moves
 * forward at frame end: its file is read, its progress is paced over frames unless it is
 * immediate, and then it is activated; LoadSceneNow reads and activates in one call. Activation
 * builds the new scene under a fresh handle before destroying the old roots, so a scene that fails
 * to build leaves the old one standing. Failures are logged and stored in the load's operation.
 */
#include "engine/data/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "engine/data/AssetRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneBuilder.h"

namespace engine {

namespace {
// A share of loading work per this many bytes of scene file.
constexpr std::size_t kUnitBytes = 4096;

void SetSceneOfTree(GameObject& go, int scene) {
  go.SetScene(scene);
  for (std::size_t i = 0; i < go.ChildObjectCount(); ++i) {
    SetSceneOfTree(go.ChildObject(i), scene);
  }
}
}  // namespace

SceneManager::SceneManager(Context& context) : context_(context) {
  // The hook captures `this`, so the destructor has to remove it.
  hook_ = context_.AddHook(
      Phase::FrameEnd, [this] { Step(); }, 1000);
}

SceneManager::~SceneManager() { context_.RemoveHook(hook_); }

// Reads the list once. `listRead_` is set only on success, so after a failure the next call tries
// again and logs again.
bool SceneManager::EnsureBuildList() {
  if (listRead_) return true;
  AssetRegistry& assets = context_.Get<AssetRegistry>();
  Json doc;
  std::string error;
  if (!assets.ReadJson("build.json", doc, error)) {
    context_.log().Error(error);
    return false;
  }
  ReadState s;
  s.file = assets.DisplayName("build.json");
  try {
    if (!doc.is_object()) s.Fail("expected an object with a list \"scenes\"");
    for (const auto& [key, value] : doc.items()) {
      if (key != "scenes") s.FailAt(key, "unknown field");
    }
    if (!doc.contains("scenes")) s.FailAt("scenes", "missing");
    PathPart part(s, "scenes");
    const Json& list = doc["scenes"];
    if (!list.is_array()) s.Fail("expected a list of scene files");
    // Collected aside and moved into `scenes_` at the end, so a bad entry leaves no half-read
    // list.
    std::vector<std::string> scenes;
    for (std::size_t i = 0; i < list.size(); ++i) {
      PathPart entry(s, i);
      // A null entry keeps its index for a scene not made yet.
      if (list[i].is_null()) {
        scenes.emplace_back();
        continue;
      }
      // An empty string is refused because an empty path already marks a null slot.
      if (!list[i].is_string() || list[i].get<std::string>().empty()) {
        s.Fail("expected a scene file or null");
      }
      scenes.push_back(list[i].get<std::string>());
    }
    scenes_ = std::move(scenes);
  } catch (const DataError& e) {
    context_.log().Error(e.what());
    return false;
  }
  listRead_ = true;
  return true;
}

int SceneManager::sceneCountInBuildSettings() {
  return EnsureBuildList() ? static_cast<int>(scenes_.size()) : 0;
}

std::string SceneManager::ScenePath(int index) {
  // An unreadable list, an index out of range and an empty slot all give an empty path;
  // IsEmptySlot tells the last one apart.
  if (!EnsureBuildList() || index < 0 || index >= static_cast<int>(scenes_.size())) return {};
  return scenes_[static_cast<std::size_t>(index)];
}

bool SceneManager::IsEmptySlot(int index) {
  return EnsureBuildList() && index >= 0 && index < static_cast<int>(scenes_.size()) &&
         scenes_[static_cast<std::size_t>(index)].empty();
}

int SceneManager::SceneIndexOf(std::string_view name) {
  const int count = sceneCountInBuildSettings();
  for (int i = 0; i < count; ++i) {
    const std::string path = ScenePath(i);
    // Empty slots are skipped, or an empty name would match them. When two paths share a file
    // name, the lower index wins.
    if (!path.empty() && std::filesystem::path(path).stem().string() == name) return i;
  }
  return -1;
}

// The operation is made before the index is checked, so `load.op` can be read even when this
// returns false.
bool SceneManager::NewLoad(int index, const char* caller, Load& load) {
  load.op = std::make_shared<SceneLoadOperation>();
  load.op->index_ = index;
  if (ScenePath(index).empty()) {
    return Fail(load,
                std::string(caller) + ": " +
                    (IsEmptySlot(index)
                         ? "scene " + std::to_string(index) + " is an empty slot of the build list"
                         : "no scene " + std::to_string(index) + " in the build list"));
  }
  return true;
}

// Marks the operation done as well as failed, so code polling for completion stops. Returns false
// so callers can return its result directly.
bool SceneManager::Fail(Load& load, std::string reason) {
  context_.log().Error(reason);
  load.op->error_ = std::move(reason);
  load.op->failed_ = true;
  load.op->done_ = true;
  return false;
}

// True means the load was queued; reading or building can still fail at frame end.
bool SceneManager::LoadScene(int index) {
  Load load;
  if (!NewLoad(index, "LoadScene", load)) {
    return false;
  }
  load.immediate = true;
  queue_.push_back(std::move(load));
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int index) {
  Load load;
  if (!NewLoad(index, "LoadSceneAsync", load)) {
    return nullptr;
  }
  // Copied, not moved, because `load.op` is returned below; both copies share one operation.
  queue_.push_back(load);
  return load.op;
}

SceneLoadResult SceneManager::LoadSceneNow(int index) {
  Load load;
  if (NewLoad(index, "LoadScene", load) && Read(load)) Activate(load);
  return {load.op->error()};
}

int SceneManager::Budget() const {
  switch (backgroundLoadingPriority) {
    case ThreadPriority::Low:
      return 1;
    case ThreadPriority::BelowNormal:
      return 2;
    case ThreadPriority::Normal:
      return 4;
    case ThreadPriority::High:
      return 8;
  }
  return 2;
}

void SceneManager::Step() {
  if (queue_.empty()) return;
  // The front load is taken off first: creation calls may ask for more loads.
  Load& load = queue_.front();
  // A load that can't be read leaves the queue, and the next one waits for the following step.
  if (!load.read && !Read(load)) {
    queue_.pop_front();
    return;
  }
  // A file of 20000 bytes has 5 units. With a budget of 2, `done` goes 2, 4, 5 and progress 0.36,
  // 0.72, 0.9; the step after that activates. The last tenth is reserved for activation.
  if (!load.immediate && load.done < load.units) {
    load.done = std::min(load.units, load.done + Budget());
    load.op->progress_ = 0.9f * static_cast<float>(load.done) / static_cast<float>(load.units);
    return;
  }
  // Moved out because the pop ends the life of the queue element that `load` refers to.
  Load taken = std::move(load);
  queue_.pop_front();
  Activate(taken);
}

bool SceneManager::Read(Load& load) {
  AssetRegistry& assets = context_.Get<AssetRegistry>();
  const std::string path = ScenePath(load.op->index_);
  std::string error;
  load.read = true;
  if (!assets.ReadText(path, load.text, error)) {
    return Fail(load, "LoadScene: " + error);
  }
  // The extra 1 gives even an empty file a unit, so the progress division never has a zero
  // divisor.
  load.units = 1 + static_cast<int>(load.text.size() / kUnitBytes);
  return true;
}

bool SceneManager::Activate(Load& load) {
  Context::Running running(context_);
  AssetRegistry& assets = context_.Get<AssetRegistry>();
  const int index = load.op->index_;
  const std::string path = ScenePath(index);
  // A new handle per load, not the index, so reloading the same scene can tell old objects from
  // new.
  const int handle = ++nextHandle_;
  {
    // The batch closes at the end of this block, after the old scene is gone and the active index
    // and name are set, but before the listeners run.
    CreationBatch batch(context_);
    try {
      SceneBuilder builder(context_);
      builder.BuildText(load.text, assets.DisplayName(path), nullptr, handle, false);
    } catch (const DataError& e) {
      return Fail(load, std::string("LoadScene: ") + e.what());
    }
    // Done before the old scene goes, so that what goes with it (the one that
    // asked for the load, say) can tell its load completed.
    load.op->progress_ = 1.0f;
    load.op->done_ = true;
    // Roots are gathered before any is destroyed, so the list isn't changed while it is walked. A
    // Ref reads null if destroying an earlier root took that object too.
    std::vector<Ref<GameObject>> old;
    for (GameObject* root : context_.RootObjects()) {
      const int scene = root->scene();
      if (scene != handle && scene != kKeptScene && scene != kPrototypeScene) {
        old.emplace_back(root);
      }
    }
    for (const Ref<GameObject>& r : old) {
      if (GameObject* go = r.Get()) context_.DestroyImmediate(*go);
    }
    activeIndex_ = index;
    activeName_ = std::filesystem::path(path).stem().string();
  }
  load.text = std::string();
  OnSceneLoaded.Invoke(index);
  return true;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
  // Climbs to the root because Activate looks at the scene of root objects only; marking just a
  // child would not keep it.
  GameObject* root = &object;
  while (GameObject* p = root->ParentObject()) root = p;
  SetSceneOfTree(*root, kKeptScene);
}

}  // namespace engine
