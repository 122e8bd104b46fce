// The engine context: every engine service for one host, and the frame loop.
//
// One frame, in this order:
//  1. pending Starts;
//  2. physics steps (fixed step of scaled time), each: FixedUpdate calls,
//     the PhysicsTweens, PhysicsSimulate and PhysicsTriggers hooks, then
//     routines waiting for the physics step;
//  3. the Input hook;
//  4. pending Starts, Update calls, then the routine pass;
//  5. the FrameTweens, Followers and Animation hooks;
//  6. LateUpdate calls, the LateTweens and CameraRig hooks;
//  7. the Draw hook, then the debug GUI pass (GuiBegin hook, OnGUI calls,
//     GuiEnd hook);
//  8. routines waiting for the end of the frame, then the FrameEnd hook;
//  9. deferred destruction.
// Modules above the core (tweens, physics, input, ...) plug into the loop
// through hooks and keep their state in services made on demand.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

enum class Phase {
  FrameBegin,
  PhysicsTweens,
  PhysicsSimulate,
  PhysicsTriggers,
  Input,
  FrameTweens,
  Followers,
  Animation,
  LateTweens,
  CameraRig,
  Draw,
  GuiBegin,
  GuiEnd,
  FrameEnd,
  Count
};

// Base of services kept in the context.
class Service {
 public:
  virtual ~Service() = default;
};

class Context {
 public:
  explicit Context(std::uint32_t seed = 1);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  // Marks `context` as the one running on this thread for the life of the
  // scope and restores the one before at its end. The context opens one
  // itself around each frame, the application calls and every call into
  // components (creation, enable, disable and destroy calls, instantiation,
  // scene loads, routine starts and stops), so the code they run finds it.
  // Code that calls game code outside all of these (a test body) opens its
  // own:
  //   engine::Context::Running running(ctx);
  // Scopes nest; a context that is destroyed is forgotten by every scope
  // still naming it, so none is left pointing at a freed context.
  class Running {
   public:
    explicit Running(Context& context);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    friend class Context;
    Context* context_;
    Running* outer_;
  };

  // The context of the innermost open scope on this thread; null when none
  // is open or its context has been destroyed.
  static Context* RunningContext();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Logger& log() { return log_; }
  Random& random() { return random_; }
  Application& app() { return app_; }
  Layers& layers() { return layers_; }
  RoutineScheduler& routines() { return *routines_; }

  // A service of type T, made on first use with T(Context&). Services are
  // torn down in reverse order of creation, after every object.
  template <class T>
  T& Get() {
    const auto key = std::type_index(typeid(T));
    auto it = serviceIndex_.find(key);
    if (it != serviceIndex_.end()) {
      return static_cast<T&>(*services_[it->second]);
    }
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    serviceIndex_.emplace(key, services_.size());
    services_.push_back(std::move(owned));
    return ref;
  }
  template <class T>
  T* Find() const {
    auto it = serviceIndex_.find(std::type_index(typeid(T)));
    return it == serviceIndex_.end() ? nullptr : static_cast<T*>(services_[it->second].get());
  }

  // Frame hooks, run in order of `order`, then of registration.
  int AddHook(Phase phase, std::function<void()> hook, int order = 0);
  void RemoveHook(int id);

  // Runs one frame of `unscaledDelta` seconds of real time.
  void Frame(double unscaledDelta);

  // Raised by the host at a frame boundary.
  void RaiseApplicationPause(bool paused);
  void RaiseApplicationFocus(bool focused);
  void RaiseApplicationQuit();

  // Objects.
  GameObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  void DestroyImmediate(GameObject& object);
  void DestroyImmediate(Component& component);
  // Destroys every object now (teardown, or a test resetting its world).
  void DestroyAllImmediate();

  // Live root objects in creation order.
  std::vector<GameObject*> RootObjects() const;
  std::size_t ObjectCount() const { return objects_.size(); }
  // Every live component of type T on active objects (or all objects), in
  // hierarchy order of the roots.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* root : RootObjects()) {
      for (T* t : root->GetComponentsInChildren<T>(includeInactive)) {
        if (includeInactive || IsLiveAndEnabled(*t)) out.push_back(t);
      }
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* root : RootObjects()) {
      for (T* t : root->GetComponentsInChildren<T>(includeInactive)) {
        if (includeInactive || IsLiveAndEnabled(*t)) return t;
      }
    }
    return nullptr;
  }
  GameObject* FindObject(std::string_view name) const;

  // Lifecycle plumbing used by GameObject, Component and Transform.
  void OnObjectParentChanged(GameObject& object, bool wasActiveInHierarchy);
  void OnActiveSelfChanged(GameObject& object);
  void OnComponentAttached(Component& component);
  void OnBehaviourEnabledChanged(Behaviour& behaviour);
  bool CreationSuspended() const { return batchDepth_ > 0; }
  std::uint64_t NextInstanceId() { return ++instanceIds_; }

  // Number of behaviours that get each per-frame call (for tests).
  std::size_t UpdateListSize() const;

 private:
  friend class CreationBatch;
  struct CallList {
    std::vector<Behaviour*> items;
    std::size_t holes = 0;
  };
  struct Hook {
    int id;
    int order;
    std::function<void()> fn;
    bool removed;
  };
  // The hooks of one phase in run order. While the phase runs its list
  // stays put: removals only mark, hooks added wait in `added` until the
  // run ends; marked ones are swept once they are half the list.
  struct HookList {
    std::vector<Hook> items;
    std::vector<Hook> added;
    std::size_t holes = 0;
    int running = 0;
  };
  struct HookPlace {
    Phase phase;
    int order;
  };

  static bool IsLiveAndEnabled(const Component& c) { return c.isActiveAndEnabled(); }

  void RunHooks(Phase phase);
  void InsertHook(HookList& list, Hook hook);
  void SettleHooks(HookList& list);
  void AddRoot(GameObject& object);
  void RemoveRoot(GameObject& object);
  void RunPendingStarts();
  void RunPhysicsSteps();
  template <class F>
  void ForEach(int list, F&& call);
  void Register(Component& c, int list);
  void Unregister(Component& c, int list);
  void RegisterStarted(Component& c);
  void UnregisterAll(Component& c);
  void CompactLists();

  void SetHierarchyFlags(GameObject& object, bool parentActive);
  void ActivateTree(GameObject& object);
  void DeactivateTree(GameObject& object);
  void AwakeAndEnable(Component& c);
  void DeliverEnable(Component& c);
  void DeliverDisable(Component& c);
  void MarkDestroyed(GameObject& object);
  void MarkDestroyed(Component& c);
  void FinalizeObject(GameObject& object);
  void FinalizeTree(std::span<GameObject* const> tree);
  void FinalizeComponent(Component& c);
  void FreeObject(GameObject& object);
  void ProcessDestroyQueue();
  void CloseBatch();
  void DetachFromParent(GameObject& object);

  Time time_;
  Logger log_;
  Random random_;
  Application app_;
  Layers layers_;
  std::unique_ptr<RoutineScheduler> routines_;

  // Declared before the objects, so it outlives them.
  BlockPool objectBlocks_{PooledBlockSize(sizeof(GameObject))};
  BlockPool transformBlocks_{PooledBlockSize(sizeof(Transform))};
  std::vector<std::unique_ptr<GameObject>> objects_;
  // Roots in order; a removed root leaves a hole (null) until the holes are
  // half the list, so removals cost amortised constant time.
  std::vector<GameObject*> roots_;
  std::size_t rootHoles_ = 0;
  std::array<CallList, 7> lists_;
  std::vector<Ref<Component>> pendingStarts_;
  // Objects destroyed this frame; the anchor tells whether one was freed
  // before the end of the frame (DestroyImmediate, or with its parent).
  struct Doomed {
    GameObject* object;
    std::shared_ptr<detail::Anchor> anchor;
  };
  std::vector<Doomed> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::uint64_t instanceIds_ = 0;
  int batchDepth_ = 0;
  std::vector<Ref<GameObject>> batchObjects_;

  std::array<HookList, static_cast<std::size_t>(Phase::Count)> hooks_;
  std::unordered_map<int, HookPlace> hookPlaces_;
  int nextHook_ = 1;

  std::vector<std::unique_ptr<Service>> services_;
  std::unordered_map<std::type_index, std::size_t> serviceIndex_;
};

// Suspends creation calls while a batch of objects is built (instantiation,
// scene loads): objects made inside get their creation and enable calls,
// parent first, when the outermost batch closes. The context runs for the
// life of the batch.
class CreationBatch {
 public:
  explicit CreationBatch(Context& context);
  ~CreationBatch();
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;

 private:
  Context& context_;
  Context::Running running_;
};

}  // namespace engine
