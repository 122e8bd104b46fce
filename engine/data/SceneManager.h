// Scenes by index in the build list, loaded singly or in the background.
//
// The build list is "build.json" under the asset root:
//   {"scenes": ["scenes/boot.json", "scenes/game.json"]}
// (index = position). A null entry keeps an index free for a scene not made
// yet: it counts in the list, has no path and does not load. A load replaces the loaded scenes: the
// new scene's objects are built first (so a scene that fails to load leaves the old one as it was),
// then every root object not kept across loads is destroyed at once (its disable and destroy calls
// run), then the new objects get their creation calls, parent first. Kept objects
// (DontDestroyOnLoad) and prefab prototypes survive.
//
// - `LoadScene` loads at the next frame boundary: the end of the current
//   frame (after the end-of-frame routines and the FrameEnd hooks, before the
//   deferred destruction). `LoadSceneNow` loads at once, for hosts before the
//   first frame and for tools.
// - `LoadSceneAsync` reads the file at the first boundary, then advances its
//   progress by a share per frame set by `backgroundLoadingPriority` (Low
//   loads slowest, High fastest), reaching 0.9; the scene is made at the
//   boundary after that, where progress becomes 1 and `isDone()` true.
//   Both already read so when the outgoing scene's objects get their
//   disable and destroy calls.
//   Loads run one after another in the order asked.
// - `DontDestroyOnLoad(object)` keeps the object's whole hierarchy, from its
//   root: a child cannot outlive its parent. Kept objects are in scene
//   kKeptScene; objects made by code belong to no scene (0) and are
//   destroyed by the next load like the scene's own.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/data/JsonVisitors.h"

namespace engine {

inline constexpr int kKeptScene = -1;

enum class ThreadPriority { Low, BelowNormal, Normal, High };

class SceneLoadOperation {
 public:
  // 0 to 0.9 while loading, 1 once the scene is made.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // The load ended without a scene (unreadable or bad file).
  bool failed() const { return failed_; }
  // Why it failed (the text of its error line); empty otherwise.
  const std::string& error() const { return error_; }
  int sceneIndex() const { return index_; }

 private:
  friend class SceneManager;
  int index_ = -1;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
};

// What a load at once came to: true when the scene was made, else false with
// the reason (the text of its error line).
struct SceneLoadResult {
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

class SceneManager : public Service {
 public:
  explicit SceneManager(Context& context);
  ~SceneManager() override;

  ThreadPriority backgroundLoadingPriority = ThreadPriority::BelowNormal;

  int sceneCountInBuildSettings();
  // The scene file of a build-list index; empty when there is none.
  std::string ScenePath(int index);
  // Whether the index is a null entry of the list.
  bool IsEmptySlot(int index);
  // The build-list index of the scene whose file is named `name` (without
  // folder and extension), or -1.
  int SceneIndexOf(std::string_view name);

  // False when the index is not in the build list.
  bool LoadScene(int index);
  // False, with the reason, when the scene does not load (also logged).
  SceneLoadResult LoadSceneNow(int index);
  // Null when the index is not in the build list.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index);

  void DontDestroyOnLoad(GameObject& object);

  // The last scene loaded: its index and file name without extension.
  int activeSceneIndex() const { return activeIndex_; }
  const std::string& activeSceneName() const { return activeName_; }
  // Loads waiting or in progress.
  std::size_t PendingLoads() const { return queue_.size(); }

  // Raised after a scene's objects got their creation calls, with its index.
  Event<int> OnSceneLoaded;

 private:
  struct Load {
    std::shared_ptr<SceneLoadOperation> op;
    bool immediate = false;
    bool read = false;
    std::string text;
    int units = 1;
    int done = 0;
  };

  bool EnsureBuildList();
  // A load of scene `index`; false (failed, naming `caller`) when the build
  // list has no such scene.
  bool NewLoad(int index, const char* caller, Load& load);
  // Ends `load` without a scene: logs the reason and keeps it with the load.
  bool Fail(Load& load, std::string reason);
  void Step();
  bool Read(Load& load);
  bool Activate(Load& load);
  int Budget() const;

  Context& context_;
  int hook_ = 0;
  bool listRead_ = false;
  std::vector<std::string> scenes_;
  std::deque<Load> queue_;
  int activeIndex_ = -1;
  std::string activeName_;
  int nextHandle_ = 0;
};

}  // namespace engine
