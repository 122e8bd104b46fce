// Index of this file:
//   [SECTION] Setup, running scopes, creation batches and phase hooks
//   [SECTION] Frame loop and callback lists
//   [SECTION] Objects: creation, lookups and activation
//   [SECTION] Destruction: marking, final calls and the free

#include "engine/core/Context.h"

#include <algorithm>
#include <span>

#include "engine/core/Invariant.h"
#include "engine/core/SlotList.h"

namespace engine {

namespace {
// Head of this thread's chain of open running scopes, linked through `outer_`.
thread_local Context::Running* g_innermost = nullptr;

// These values index the callback lists, the two tables below and each component's `listSlot_`, so
// all of them must keep the same order.
enum ListIndex { kUpdate, kFixed, kLate, kGui, kPause, kFocus, kQuit, kListCount };

constexpr std::uint32_t kListFlag[kListCount] = {
    kCallUpdate, kCallFixedUpdate, kCallLateUpdate, kCallOnGUI, kCallPause, kCallFocus, kCallQuit};
// Per-frame lists take a component once it has started; the application
// callbacks reach every enabled one.
constexpr bool kNeedsStart[kListCount] = {true, true, true, true, false, false, false};
// How far ahead the end-of-frame destruction fetches the objects it frees.
constexpr std::size_t kDestroyAhead = 8;
}  // namespace

// [SECTION] Setup, running scopes, creation batches and phase hooks

Context::Running::Running(Context& context) : context_(&context), outer_(g_innermost) {
  g_innermost = this;
}

Context::Running::~Running() {
  // Scopes close in reverse order of opening unless one is held on the heap;
  // unlink this one wherever it sits.
  for (Running** link = &g_innermost; *link != nullptr; link = &(*link)->outer_) {
    if (*link == this) {
      *link = outer_;
      return;
    }
  }
}

Context* Context::RunningContext() {
  return g_innermost != nullptr ? g_innermost->context_ : nullptr;
}

// Batches nest by depth. The running scope is a member, so it is still open while the destructor
// body delivers the callbacks held back.
CreationBatch::CreationBatch(Context& context) : context_(context), running_(context) {
  ++context_.batchDepth_;
}

CreationBatch::~CreationBatch() {
  // An inner batch only lowers the depth; the outermost one delivers the callbacks for everything
  // made within.
  if (--context_.batchDepth_ == 0) {
    context_.CloseBatch();
  }
}

Context::Context(std::uint32_t seed)
    : random_(seed), routines_(std::make_unique<RoutineScheduler>(*this)) {}

Context::~Context() {
  {
    // Callbacks run during teardown can still find this context as the running one.
    Running running(*this);
    routines_->Shutdown();
    DestroyAllImmediate();
    // Disable and destroy calls may have started new routines, so the scheduler is shut down again
    // once the objects are gone.
    routines_->Shutdown();
    // Popping one at a time destroys later services while the ones before them still exist.
    while (!services_.empty()) {
      services_.pop_back();
    }
    serviceIndex_.clear();
  }
  // Scopes still open on this thread lose their pointer, so RunningContext gives null instead of a
  // dead context.
  for (Running* scope = g_innermost; scope != nullptr; scope = scope->outer_) {
    if (scope->context_ == this) {
      scope->context_ = nullptr;
    }
  }
}

int Context::AddHook(Phase phase, std::function<void()> hook, int order) {
  auto& list = hooks_[static_cast<std::size_t>(phase)];
  const int id = nextHook_++;
  // Remembering phase and order lets RemoveHook find the hook by binary search from its id alone.
  hookPlaces_.emplace(id, HookPlace{phase, order});
  Hook h{id, order, std::move(hook), false};
  // Inserting now would shift the items under the running loop, so the hook is parked until the
  // run ends.
  if (list.running > 0) {
    list.added.push_back(std::move(h));
  } else {
    InsertHook(list, std::move(h));
  }
  return id;
}

void Context::InsertHook(HookList& list, Hook hook) {
  // Going after hooks of equal order keeps them in registration order, and thus in rising id
  // order, which RemoveHook's search depends on.
  const auto pos = std::upper_bound(list.items.begin(), list.items.end(), hook.order,
                                    [](int o, const Hook& x) { return o < x.order; });
  list.items.insert(pos, std::move(hook));
}

void Context::RemoveHook(int id) {
  const auto place = hookPlaces_.find(id);
  if (place == hookPlaces_.end()) {
    return;
  }
  auto& list = hooks_[static_cast<std::size_t>(place->second.phase)];
  const int order = place->second.order;
  hookPlaces_.erase(place);
  // Sorted by order, then by id (registration).
  const auto it = std::lower_bound(
      list.items.begin(), list.items.end(), std::pair(order, id),
      [](const Hook& h, const std::pair<int, int>& key) { return std::pair(h.order, h.id) < key; });
  if (it != list.items.end() && it->id == id) {
    // Only marked, because this hook's function may be the one executing. Whatever the function
    // captured stays alive until the holes are swept out.
    it->removed = true;
    ++list.holes;
    SettleHooks(list);
    return;
  }
  // A hook that is not among the items was added during the current run and is still parked.
  std::erase_if(list.added, [id](const Hook& h) { return h.id == id; });
}

void Context::SettleHooks(HookList& list) {
  if (list.running > 0) {
    return;
  }
  if (!list.added.empty()) {
    for (Hook& h : list.added) InsertHook(list, std::move(h));
    list.added.clear();
  }
  // Sweeps once more than half the items are removed ones: 2 of 3 triggers it, 1 of 2 does not.
  // This spreads the cost of the erase over many removals.
  if (list.holes * 2 > list.items.size()) {
    std::erase_if(list.items, [](const Hook& h) { return h.removed; });
    list.holes = 0;
  }
}

void Context::RunHooks(Phase phase) {
  auto& list = hooks_[static_cast<std::size_t>(phase)];
  if (list.items.empty()) {
    return;
  }
  // A hook may add or remove hooks (itself included) while it runs: the list
  // stays in place until the run ends, added hooks wait for the next run and
  // removed ones are skipped.
  struct HookRun {
    Context& context;
    HookList& list;
    // Doing this in a destructor restores the count even if a hook throws. Settling has an effect
    // only when the outermost run of this list ends.
    ~HookRun() {
      --list.running;
      context.SettleHooks(list);
    }
  };
  ++list.running;
  const HookRun run{*this, list};
  const std::size_t n = list.items.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!list.items[i].removed) {
      list.items[i].fn();
    }
  }
}

// [SECTION] Frame loop and callback lists

void Context::Frame(double unscaledDelta) {
  // The order of the steps below is the contract between systems: routines resume after updates,
  // the camera rig moves after late updates and tweens, and drawing sees the result.
  Running running(*this);
  if (unscaledDelta < 0.0) {
    unscaledDelta = 0.0;
  }
  ++time_.frameCount_;
  time_.unscaledDeltaTime_ = static_cast<float>(unscaledDelta);
  time_.unscaledTime_ += unscaledDelta;
  // The cap touches scaled time only. With a maximum of 0.1 and a time scale of 0.5, a stall of
  // 0.4 seconds adds 0.05 to scaled time but the full 0.4 to unscaled time.
  const double capped = std::min(unscaledDelta, static_cast<double>(time_.maximumDeltaTime_));
  const double scaled = capped * static_cast<double>(time_.timeScale_);
  time_.deltaTime_ = static_cast<float>(scaled);
  time_.time_ += scaled;

  RunHooks(Phase::FrameBegin);
  // Starts run before physics so that new components get FixedUpdate this frame.
  RunPendingStarts();
  RunPhysicsSteps();
  RunHooks(Phase::Input);
  // Catches components enabled by physics or input hooks, so they start before this frame's
  // updates. Those enabled later in the frame start in the next one.
  RunPendingStarts();
  ForEach(kUpdate, [](Behaviour& b) { b.Update(); });
  routines_->RunPass();
  RunHooks(Phase::FrameTweens);
  RunHooks(Phase::Followers);
  RunHooks(Phase::Animation);
  ForEach(kLate, [](Behaviour& b) { b.LateUpdate(); });
  RunHooks(Phase::LateTweens);
  RunHooks(Phase::CameraRig);
  RunHooks(Phase::Draw);
  RunHooks(Phase::GuiBegin);
  ForEach(kGui, [](Behaviour& b) { b.OnGUI(); });
  RunHooks(Phase::GuiEnd);
  routines_->RunEndOfFrame();
  RunHooks(Phase::FrameEnd);
  // Objects passed to Destroy stay in memory until here, so pointers to them held within the frame
  // still read. Compaction follows, once the frame's walks over the lists are over.
  ProcessDestroyQueue();
  CompactLists();
}

void Context::RunPhysicsSteps() {
  const double step = time_.fixedDeltaTime_;
  // Runs as many whole steps as scaled time allows and leaves the rest for later frames: from
  // zero, 0.05 seconds with a step of 0.02 gives two steps and leaves 0.01. The small tolerance
  // keeps rounding from delaying a step that is due, and a time scale of 0 yields none.
  while (time_.fixedTime_ + step <= time_.time_ + 1e-9) {
    time_.fixedTime_ += step;
    ++time_.physicsSteps_;
    time_.inFixedStep_ = true;
    ForEach(kFixed, [](Behaviour& b) { b.FixedUpdate(); });
    RunHooks(Phase::PhysicsTweens);
    RunHooks(Phase::PhysicsSimulate);
    RunHooks(Phase::PhysicsTriggers);
    routines_->RunPhysicsWaiters();
    time_.inFixedStep_ = false;
  }
}

void Context::RunPendingStarts() {
  // A Start may enable further components, which queue again, so batches are taken until none are
  // left.
  while (!pendingStarts_.empty()) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (const auto& ref : batch) {
      Component* c = ref.Get();
      if (c == nullptr) {
        continue;
      }
      // Cleared before the checks, so a component skipped for being disabled can be queued again
      // when it is next enabled.
      c->startQueued_ = false;
      if (c->IsDestroyed() || !c->enableDelivered_ || c->started_) {
        continue;
      }
      c->started_ = true;
      c->Start();
      // Start may have disabled or destroyed its own component, which must then stay out of the
      // lists. If enabled again later, DeliverEnable registers it without a second Start.
      if (c->enableDelivered_ && c->IsAlive()) {
        RegisterStarted(*c);
      }
    }
  }
}

template <class F>
void Context::ForEach(int list, F&& call) {
  auto& items = lists_[static_cast<std::size_t>(list)].items;
  // Entries added during the walk wait for the next one.
  const std::size_t n = items.size();
  // Walks by index because callbacks may grow the vector and move its storage; null entries are
  // behaviours that have left.
  for (std::size_t i = 0; i < n; ++i) {
    if (Behaviour* b = items[i]) {
      call(*b);
    }
  }
}

void Context::Register(Component& c, int list) {
  // Skips components without the flag for this callback, and those already listed, so registering
  // twice does no harm.
  if (!(c.callbackMask_ & kListFlag[list]) || c.listSlot_[list] >= 0) {
    return;
  }
  auto& l = lists_[static_cast<std::size_t>(list)];
  c.listSlot_[list] = static_cast<int>(l.items.size());
  l.items.push_back(static_cast<Behaviour*>(&c));
}

void Context::Unregister(Component& c, int list) {
  const int slot = c.listSlot_[list];
  if (slot < 0) {
    return;
  }
  auto& l = lists_[static_cast<std::size_t>(list)];
  Invariant(l.items[static_cast<std::size_t>(slot)] == &c,
            "a behaviour sits in its callback list slot");
  // Leaves a hole instead of erasing, so a walk in progress and the slots stored in other
  // components stay valid.
  l.items[static_cast<std::size_t>(slot)] = nullptr;
  ++l.holes;
  c.listSlot_[list] = -1;
}

void Context::RegisterStarted(Component& c) {
  for (int i = 0; i < kListCount; ++i) {
    if (kNeedsStart[i]) {
      Register(c, i);
    }
  }
}

void Context::UnregisterAll(Component& c) {
  for (int i = 0; i < kListCount; ++i) {
    Unregister(c, i);
  }
}

void Context::CompactLists() {
  for (auto& l : lists_) {
    // Compacts once holes make up at least a quarter: 1 of 4 is enough, 1 of 5 is not.
    if (l.holes == 0 || l.holes * 4 < l.items.size()) {
      continue;
    }
    std::size_t w = 0;
    const int index = static_cast<int>(&l - lists_.data());
    for (Behaviour* b : l.items) {
      if (b != nullptr) {
        // Survivors keep their order, and each slot is rewritten to its new place so Unregister
        // still finds it.
        b->listSlot_[index] = static_cast<int>(w);
        l.items[w++] = b;
      }
    }
    Invariant(l.items.size() - w == l.holes, "a callback list counts its holes");
    l.items.resize(w);
    l.holes = 0;
  }
}

std::size_t Context::UpdateListSize() const {
  const auto& l = lists_[kUpdate];
  return l.items.size() - l.holes;
}

void Context::RaiseApplicationPause(bool paused) {
  Running running(*this);
  // Stored before the callbacks so that they read the new state.
  app_.paused_ = paused;
  ForEach(kPause, [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Context::RaiseApplicationFocus(bool focused) {
  Running running(*this);
  app_.focused_ = focused;
  ForEach(kFocus, [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void Context::RaiseApplicationQuit() {
  Running running(*this);
  ForEach(kQuit, [](Behaviour& b) { b.OnApplicationQuit(); });
}

// [SECTION] Objects: creation, lookups and activation

GameObject& Context::CreateObject(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> owned(new (objectBlocks_) GameObject(*this, std::move(name)));
  GameObject& go = *owned;
  // The slot lets FreeObject take the object out of the registry without a search.
  go.registrySlot_ = objects_.size();
  objects_.push_back(std::move(owned));
  std::unique_ptr<Transform> transform(new (transformBlocks_) Transform(go));
  go.transform_ = transform.get();
  go.components_.push_back(std::move(transform));
  // A transform is set up as already awake, enabled and started, so activation passes over it.
  go.transform_->awoken_ = true;
  go.transform_->enableDelivered_ = true;
  go.transform_->started_ = true;

  // With a parent already marked destroyed, the new object becomes a root.
  if (parent != nullptr && !parent->IsDestroyed()) {
    go.transform_->parent_ = parent;
    parent->AddChild(*go.transform_);
    go.scene_ = parent->gameObject().scene();
  } else {
    AddRoot(go);
  }
  go.activeInHierarchy_ = parent == nullptr || parent->gameObject().activeInHierarchy();
  // Noted so that the end of the batch can activate it along with its components.
  if (CreationSuspended()) {
    batchObjects_.emplace_back(&go);
  }
  return go;
}

void Context::OnComponentAttached(Component& c) {
  Running running(*this);
  GameObject& go = c.gameObject();
  // While creation is suspended, Awake and OnEnable wait for the end of the batch, when the whole
  // tree is in place. Otherwise they run at once on an active object, and on an inactive one they
  // wait for its activation.
  if (CreationSuspended()) {
    batchObjects_.emplace_back(&go);
    return;
  }
  if (go.IsAlive() && go.activeInHierarchy_) {
    AwakeAndEnable(c);
  }
}

void Context::CloseBatch() {
  // Taken out first, so callbacks that open a batch of their own fill a fresh list.
  auto batch = std::move(batchObjects_);
  batchObjects_.clear();
  std::vector<GameObject*> tops;
  for (const auto& ref : batch) {
    GameObject* go = ref.Get();
    if (go == nullptr || go->IsDestroyed()) {
      continue;
    }
    // Start from the highest ancestor so creation runs parent first.
    GameObject* top = go;
    while (GameObject* p = top->ParentObject()) {
      top = p;
    }
    // An object is noted again for each component attached, so trees are deduplicated. Visiting a
    // tree that is already active is harmless, because AwakeAndEnable skips what was delivered.
    if (std::find(tops.begin(), tops.end(), top) == tops.end()) {
      tops.push_back(top);
    }
  }
  for (GameObject* top : tops) {
    ActivateTree(*top);
  }
}

void Context::AwakeAndEnable(Component& c) {
  if (c.IsDestroyed()) {
    return;
  }
  // Awake runs once, and even for a disabled component as long as its object is active.
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Checked after Awake, which may have destroyed or disabled the component or deactivated its
  // object.
  if (c.IsAlive() && c.IsEnabledSelf() && !c.enableDelivered_ &&
      c.gameObject().activeInHierarchy_) {
    DeliverEnable(c);
  }
}

void Context::DeliverEnable(Component& c) {
  // Set before the call so that a component disabling itself inside OnEnable gets a matching
  // OnDisable; the check after the call then keeps it out of the lists.
  c.enableDelivered_ = true;
  c.OnEnable();
  if (!c.enableDelivered_ || c.IsDestroyed()) {
    return;
  }
  for (int i = 0; i < kListCount; ++i) {
    if (!kNeedsStart[i]) {
      Register(c, i);
    }
  }
  // A component that has started before rejoins the per-frame lists at once; a new one is queued,
  // only once, for its Start.
  if (c.started_) {
    RegisterStarted(c);
  } else if (!c.startQueued_) {
    c.startQueued_ = true;
    pendingStarts_.emplace_back(&c);
  }
}

void Context::DeliverDisable(Component& c) {
  // The state is cleared and the lists are left before the callback, so code in OnDisable sees the
  // component as already off.
  c.enableDelivered_ = false;
  UnregisterAll(c);
  c.OnDisable();
}

void Context::OnBehaviourEnabledChanged(Behaviour& b) {
  Running running(*this);
  // A component that is not yet awake, or whose object is inactive, gets nothing now; activation
  // reads its enabled state later.
  if (b.IsDestroyed() || !b.awoken_ || !b.gameObject().activeInHierarchy_) {
    return;
  }
  if (b.enabled() && !b.enableDelivered_) {
    DeliverEnable(b);
  } else if (!b.enabled() && b.enableDelivered_) {
    DeliverDisable(b);
  }
}

void Context::SetHierarchyFlags(GameObject& o, bool parentActive) {
  // Flags are set for the whole subtree before callers deliver callbacks, so a callback sees the
  // final active state of related objects.
  o.activeInHierarchy_ = parentActive && o.activeSelf_;
  for (Transform* child : o.transform_->Children()) {
    SetHierarchyFlags(child->gameObject(), o.activeInHierarchy_);
  }
}

void Context::ActivateTree(GameObject& o) {
  if (!o.IsAlive() || !o.activeInHierarchy_) {
    return;
  }
  // The size is read on each turn because Awake or OnEnable may attach components.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    AwakeAndEnable(c);
    // A callback that deactivates or destroys the object ends its activation here, children
    // included.
    if (!o.activeInHierarchy_ || o.IsDestroyed()) {
      return;
    }
  }
  const auto children = o.transform_->Children();
  for (Transform* child : children) {
    // Callbacks may have moved a child elsewhere; it is then no longer this tree's to activate.
    if (child->parent_ == o.transform_) {
      ActivateTree(child->gameObject());
    }
  }
}

void Context::DeactivateTree(GameObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.enableDelivered_ && c.IsAlive()) {
      DeliverDisable(c);
    }
  }
  // Routines stop after all of the object's disable calls, which also ends those started in
  // OnDisable. Disabling a single behaviour does not come through here and leaves its routines
  // running.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    routines_->StopAllOwnedBy(*o.components_[i]);
  }
  const auto children = o.transform_->Children();
  for (Transform* child : children) {
    if (!child->gameObject().activeInHierarchy_) {
      DeactivateTree(child->gameObject());
    }
  }
}

void Context::OnActiveSelfChanged(GameObject& o) {
  Running running(*this);
  // A destroyed object only has its flag kept up to date; it gets no enable or disable calls from
  // this change.
  if (o.IsDestroyed()) {
    o.activeInHierarchy_ =
        o.activeSelf_ && (o.ParentObject() == nullptr || o.ParentObject()->activeInHierarchy_);
    return;
  }
  // Callbacks depend on a change in the effective state: switching on an object under an inactive
  // parent alters only its own flag.
  const bool was = o.activeInHierarchy_;
  GameObject* parent = o.ParentObject();
  SetHierarchyFlags(o, parent == nullptr || parent->activeInHierarchy_);
  if (CreationSuspended()) {
    batchObjects_.emplace_back(&o);
    return;
  }
  if (!was && o.activeInHierarchy_) {
    ActivateTree(o);
  } else if (was && !o.activeInHierarchy_) {
    DeactivateTree(o);
  }
}

void Context::AddRoot(GameObject& o) {
  if (o.rootSlot_ >= 0) {
    return;
  }
  o.rootSlot_ = static_cast<std::ptrdiff_t>(roots_.size());
  roots_.push_back(&o);
}

void Context::RemoveRoot(GameObject& o) {
  if (o.rootSlot_ < 0) {
    return;
  }
  // Leaves a null so the other roots keep their order and slots.
  roots_[static_cast<std::size_t>(o.rootSlot_)] = nullptr;
  o.rootSlot_ = -1;
  ++rootHoles_;
  // Holes are closed only once they exceed half the list: 3 of 5 does it, 2 of 4 does not.
  if (rootHoles_ * 2 <= roots_.size()) {
    return;
  }
  CloseHoles(roots_, [](GameObject& r) -> std::ptrdiff_t& { return r.rootSlot_; });
  rootHoles_ = 0;
}

void Context::OnObjectParentChanged(GameObject& o, bool wasActive) {
  Running running(*this);
  if (o.transform_->parent_ == nullptr) {
    AddRoot(o);
  } else {
    RemoveRoot(o);
  }
  GameObject* parent = o.ParentObject();
  // The object takes its new parent's scene; when it becomes a root it keeps the one it had.
  if (parent != nullptr) {
    o.scene_ = parent->scene_;
  }
  SetHierarchyFlags(o, parent == nullptr || parent->activeInHierarchy_);
  if (CreationSuspended()) {
    batchObjects_.emplace_back(&o);
    return;
  }
  if (!wasActive && o.activeInHierarchy_) {
    ActivateTree(o);
  } else if (wasActive && !o.activeInHierarchy_) {
    DeactivateTree(o);
  }
}

std::vector<GameObject*> Context::RootObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (GameObject* r : roots_) {
    if (r != nullptr && r->IsAlive()) {
      out.push_back(r);
    }
  }
  return out;
}

GameObject* Context::FindObject(std::string_view name) const {
  // Roots are searched one after another, so a match under an earlier root wins over one under a
  // later root.
  for (GameObject* root : RootObjects()) {
    GameObject* found = nullptr;
    root->VisitTree(false, [&](const GameObject& o) {
      if (o.name() == name) {
        found = const_cast<GameObject*>(&o);
        return false;
      }
      return true;
    });
    if (found != nullptr) {
      return found;
    }
  }
  return nullptr;
}

// [SECTION] Destruction: marking, final calls and the free

void Context::MarkDestroyed(Component& c) {
  if (c.IsDestroyed()) {
    return;
  }
  c.MarkDestroyed();
  // From here the component gets no more frame callbacks and its routines are stopped, though its
  // memory remains until the free.
  UnregisterAll(c);
  routines_->StopAllOwnedBy(c);
}

void Context::MarkDestroyed(GameObject& o) {
  // The object is marked before its components and children, so each of those steps sees it as
  // destroyed.
  o.MarkDestroyed();
  o.transform_->OnDestroyMarked();
  for (const auto& c : o.components_) {
    MarkDestroyed(*c);
  }
  for (Transform* child : o.transform_->Children()) {
    MarkDestroyed(child->gameObject());
  }
}

void Context::DetachFromParent(GameObject& o) {
  Transform* t = o.transform_;
  if (t->parent_ != nullptr) {
    t->DetachFromParentList();
  } else {
    RemoveRoot(o);
  }
}

void Context::Destroy(GameObject& o) {
  Running running(*this);
  if (o.IsDestroyed()) {
    return;
  }
  MarkDestroyed(o);
  // Leaves lookups now; keeps its parent pointer so its world pose still
  // reads right until the free.
  DetachFromParent(o);
  // The anchor is kept beside the raw pointer because the object may be freed before its turn; the
  // anchor tells whether the pointer may still be followed.
  destroyObjects_.push_back({&o, o.Anchor()});
}

void Context::Destroy(Component& c) {
  Running running(*this);
  // A transform cannot go without its object, so destroying one destroys the whole object.
  if (dynamic_cast<Transform*>(&c) != nullptr) {
    Destroy(c.gameObject());
    return;
  }
  if (c.IsDestroyed()) {
    return;
  }
  MarkDestroyed(c);
  destroyComponents_.emplace_back(&c);
}

void Context::FinalizeObject(GameObject& o) {
  // Disable calls for the whole subtree, then destroy calls, parent first.
  if (o.transform_->Children().empty()) {
    GameObject* self = &o;
    FinalizeTree(std::span<GameObject* const>(&self, 1));
    return;
  }
  std::vector<GameObject*> tree;
  std::vector<GameObject*> stack{&o};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    tree.push_back(g);
    const auto& ch = g->transform_->Children();
    // Pushed in reverse so they pop in sibling order: a root with children A and B yields root, A,
    // everything under A, then B.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
      stack.push_back(&(*it)->gameObject());
    }
  }
  FinalizeTree(tree);
}

void Context::FinalizeTree(std::span<GameObject* const> tree) {
  // Two passes, so by the first OnDestroy the whole tree has been disabled. Clearing each flag
  // before its call keeps a callback from being delivered twice.
  for (GameObject* g : tree) {
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      if (c.enableDelivered_) {
        c.enableDelivered_ = false;
        c.OnDisable();
      }
    }
  }
  for (GameObject* g : tree) {
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      // A component that did not get Awake gets no OnDestroy either, and the transform is left
      // out.
      if (c.awoken_ && g->components_[i].get() != g->transform_) {
        c.awoken_ = false;
        c.OnDestroy();
      }
    }
  }
}

void Context::FinalizeComponent(Component& c) {
  if (c.enableDelivered_) {
    c.enableDelivered_ = false;
    c.OnDisable();
  }
  if (c.awoken_) {
    c.awoken_ = false;
    c.OnDestroy();
  }
}

void Context::FreeObject(GameObject& o) {
  const auto children = o.transform_->Children();
  // Children go first, while their parent still exists; the list of pointers to them is then
  // cleared.
  for (Transform* child : children) {
    FreeObject(child->gameObject());
  }
  o.transform_->ClearChildren();
  const std::size_t slot = o.registrySlot_;
  const bool inSlot = slot < objects_.size() && objects_[slot].get() == &o;
  Invariant(inSlot, "a freed object sits in its registry slot");
  if (inSlot) {
    std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
    // The last object moves into the gap, so removal takes constant time but changes registry
    // order. If the freed object is itself last, there is nothing to move.
    if (slot + 1 != objects_.size()) {
      objects_[slot] = std::move(objects_.back());
      objects_[slot]->registrySlot_ = slot;
    }
    objects_.pop_back();
    // The destructor runs once the registry is consistent again.
    owned.reset();
  }
}

void Context::ProcessDestroyQueue() {
  // Disable and destroy calls may queue more destruction, so this repeats until both queues are
  // empty.
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (const auto& ref : components) {
      Component* c = ref.Get();
      // The component may have been freed since it was queued, on its own or along with its
      // object.
      if (c == nullptr) {
        continue;
      }
      FinalizeComponent(*c);
      GameObject& go = c->gameObject();
      auto& list = go.components_;
      auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
      if (it != list.end()) {
        list.erase(it);
      }
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // A long queue walks memory far apart: fetch ahead what comes next.
      if (i + kDestroyAhead < objects.size()) {
        __builtin_prefetch(objects[i + kDestroyAhead].anchor.get());
        __builtin_prefetch(objects[i + kDestroyAhead].object);
      }
      // The object was freed after it was queued, for example by DestroyImmediate, so its raw
      // pointer must not be followed.
      if (objects[i].anchor->object == nullptr) {
        continue;
      }
      GameObject& o = *objects[i].object;
      FinalizeObject(o);
      FreeObject(o);
    }
  }
}

void Context::DestroyImmediate(GameObject& o) {
  Running running(*this);
  // An object already queued by Destroy can be freed here too; the queue later skips its entry.
  if (!o.IsDestroyed()) {
    MarkDestroyed(o);
  }
  DetachFromParent(o);
  FinalizeObject(o);
  FreeObject(o);
}

void Context::DestroyImmediate(Component& c) {
  Running running(*this);
  if (dynamic_cast<Transform*>(&c) != nullptr) {
    DestroyImmediate(c.gameObject());
    return;
  }
  // Does nothing if the component is already marked, so one queued by Destroy can also be removed
  // at once.
  MarkDestroyed(c);
  FinalizeComponent(c);
  auto& list = c.gameObject().components_;
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    list.erase(it);
  }
}

void Context::DestroyAllImmediate() {
  Running running(*this);
  // Queued objects have left the root list, so the loop below would miss them.
  ProcessDestroyQueue();
  while (!roots_.empty()) {
    // Works from the newest root back and reads the end of the list anew each time, because
    // callbacks may add roots and removing one may close holes.
    GameObject* root = roots_.back();
    if (root == nullptr) {
      roots_.pop_back();
      --rootHoles_;
      continue;
    }
    DestroyImmediate(*root);
  }
  // Takes whatever the callbacks of the loop above queued.
  ProcessDestroyQueue();
  // Objects detached by Destroy but not yet freed are gone with the queue.
  pendingStarts_.clear();
}

}  // namespace engine
