// The physics world: body integration, trigger contacts and ray casts (the
// shape maths is in CollisionGeometry.h).
//
// Each physics step the world integrates the dynamic bodies (PhysicsSimulate
// hook), then computes trigger contacts once (PhysicsTriggers hook):
//  - a pair counts when one of the two colliders is a trigger and at least
//    one has a rigid body; pairs inside one rigid body's hierarchy (both
//    colliders under the object of one body) never count;
//  - every overlapping counting pair of enabled colliders without a record
//    gets an enter, then is recorded; a recorded pair that stops overlapping
//    gets an exit. Both go to the enabled behaviours of both objects, the
//    lower-created collider's object first; exits of a step come before its
//    enters, each group in collider creation order;
//  - switching off either collider (disabling it, deactivating its object,
//    destroying it) ends its pairs at that moment, with no exit; so a
//    collider switched off and on again inside one call gets a fresh enter;
//  - a recorded pair that stops counting while both stay on (trigger flag
//    cleared, body removed) gets an exit.
// Transforms are read at each physics step and at the first query of each
// frame and each step; a query sees transforms moved after that once
// `SyncTransforms` is called (or from the next frame or step on). Colliders
// made, enabled or changed through their fields are seen at once.
// Ray casts hit triggers by default and do not hit a collider whose inside
// holds the ray's origin.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Context.h"
#include "engine/physics/AabbTree.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGeometry.h"
#include "engine/physics/RigidBody.h"

namespace engine {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Ref<Collider> collider;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;

  RigidBody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

class PhysicsWorld : public Service, private TransformWatcher {
 public:
  explicit PhysicsWorld(Context& context);
  ~PhysicsWorld() override;

  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;
  // Ground plane at y = 0 for dynamic bodies.
  bool groundPlane = true;
  // Share of horizontal speed a body on the ground loses per second.
  float groundFriction = 4.0f;

  // The nearest hit within `maxDistance` on the layers of `layerMask`.
  std::optional<RaycastHit> Raycast(
      const Ray& ray, float maxDistance = kInfinity,
      unsigned layerMask = Layers::kDefaultRaycastMask,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit, nearest first; equal distances in collider creation order.
  std::vector<RaycastHit> RaycastAll(
      const Ray& ray, float maxDistance = kInfinity,
      unsigned layerMask = Layers::kDefaultRaycastMask,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same into `hits` (cleared first), which keeps its storage between
  // calls; returns the number of hits.
  std::size_t RaycastAll(std::vector<RaycastHit>& hits, const Ray& ray,
                         float maxDistance = kInfinity,
                         unsigned layerMask = Layers::kDefaultRaycastMask,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Enabled colliders whose shape overlaps the sphere.
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                       unsigned layerMask = Layers::kAll);

  // Reads every collider's transforms now.
  void SyncTransforms();
  // One step's work, also run by the frame hooks.
  void Simulate(float dt);
  void UpdateTriggers();

  // Recorded trigger pairs (for tests and diagnostics).
  // Pairs whose colliders are both still switched on.
  std::size_t ContactCount() const;
  bool HasContact(const Collider& a, const Collider& b) const;
  // World bounds of a collider read from its transforms now.
  Bounds BoundsOf(const Collider& c) const;
  std::size_t ColliderCount() const { return liveColliders_; }

  static constexpr float kInfinity = kFarDistance;

  // Bookkeeping called by colliders and bodies.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ColliderSwitchedOn(Collider& c);
  void ColliderSwitchedOff(Collider& c);
  void AddBody(RigidBody& b);
  void RemoveBody(RigidBody& b);

 private:
  struct ShapeKey {
    Vector3 center{0.0f};
    Vector3 size{-1.0f};
    bool trigger = false;
    bool operator==(const ShapeKey&) const = default;
  };
  // A collider's plain fields as last read, apart from the proxies so that
  // the per-step check of every collider reads little besides the collider.
  struct FieldWatch {
    const Collider* collider = nullptr;  // null: free slot
    ShapeKey key;
  };
  // What a partner's pair test reads shares the first cache line.
  struct alignas(64) Proxy {
    Aabb box;
    std::uint64_t order = 0;
    RigidBody* body = nullptr;      // nearest body up the parents
    RigidBody* rootBody = nullptr;  // topmost body up the parents
    Collider* collider = nullptr;   // null: free slot
    bool dirty = true;              // moved, changed or switched on since the last step
    bool trigger = false;
    bool listed = false;    // in dirtySlots_
    bool marked = false;    // in marked_: to be read again
    std::uint8_t tree = 0;  // kStillTree or kMovingTree
    int treeNode = AabbTree::kNull;
    // The next collider on the same transform, which tells the first one.
    std::uint32_t nextOnTransform = 0xffffffffu;
    // Its recorded pairs, as indices into contacts_.
    std::vector<std::uint32_t> contacts;
    WorldShape shape;
    // Proxies whose fattened boxes overlap this one's: the only candidates
    // for its pairs, kept up to date as boxes leave their fattened boxes.
    std::vector<std::uint32_t> partners;
    std::vector<const Transform*> above;  // its parents up to the root, as last read
  };
  struct Contact {
    std::uint32_t a = kNoSlot;  // slots, a created before b; kNoSlot: free
    std::uint32_t b = kNoSlot;
    std::uint32_t Other(std::uint32_t slot) const { return slot == a ? b : a; }
  };
  static constexpr std::uint32_t kNoSlot = 0xffffffffu;
  struct Dispatch {
    Ref<Collider> a;
    Ref<Collider> b;
    bool enter;
  };

  void OnTransformMoved(std::uint32_t slot) override;
  void Mark(std::uint32_t slot);
  void Refresh();
  void CheckFields();
  void CheckBodies();
  void Reread(std::uint32_t slot);
  bool RefreshProxy(std::uint32_t slot, bool findBodies);
  void FindBodies(Proxy& p, bool force);
  void Watch(std::uint32_t slot);
  void Unwatch(std::uint32_t slot);
  static ShapeKey KeyOf(const Collider& c);
  static void ShapeOf(const Collider& c, WorldShape& shape);
  bool Counts(const Proxy& a, const Proxy& b) const;
  bool Overlap(const Proxy& a, const Proxy& b) const;
  template <class F>
  void CastRay(const Ray& ray, float maxDistance, unsigned layerMask,
               QueryTriggerInteraction triggers, F&& onHit);
  void EnsureSynced();
  void DropContactsOf(std::uint32_t slot);
  std::uint32_t FindContact(std::uint32_t a, std::uint32_t b) const;
  void AddContact(std::uint32_t a, std::uint32_t b);
  void RemoveContact(std::uint32_t index);
  void EndedPairsOf(std::uint32_t slot);
  void NewPairsOf(std::uint32_t slot);
  Vector3 LookAhead(std::uint32_t slot, const Vector3& moved) const;
  float MarginOf(std::uint32_t slot) const;
  static std::uint8_t TreeOf(const Proxy& p) {
    return p.body != nullptr ? kMovingTree : kStillTree;
  }
  void List(std::uint32_t slot);
  void Link(std::uint32_t slot);
  void Unlink(std::uint32_t slot);
  void Unlist(std::uint32_t slot);
  void Deliver(const Dispatch& d);
  void Tell(GameObject& object, const Ref<Collider>& self, const Ref<Collider>& other, bool enter);
  void GroundBodies();

  Context& context_;
  std::vector<Proxy> proxies_;
  std::vector<FieldWatch> fields_;  // by slot, as proxies_
  // Slots whose transforms moved, or that were made or switched on, since
  // the last read: the only ones read again, besides the field check.
  std::vector<std::uint32_t> marked_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t liveColliders_ = 0;
  std::uint64_t nextOrder_ = 0;
  // Colliders under a body, which are expected to move, apart from the
  // rest: refits stay in the small tree, and still colliders, which only
  // pair with moving ones, never look among each other.
  static constexpr std::uint8_t kStillTree = 0;
  static constexpr std::uint8_t kMovingTree = 1;
  AabbTree trees_[2];
  std::vector<RigidBody*> bodies_;  // null: free slot
  std::vector<std::uint32_t> freeBodySlots_;
  bool bodiesChanged_ = true;
  bool anyDirty_ = true;
  std::int64_t syncedFrame_ = -1;
  std::int64_t syncedStep_ = -1;
  // Recorded pairs; each proxy lists its own, so a pair is found, added and
  // dropped in time proportional to the pairs of its two colliders.
  std::vector<Contact> contacts_;
  std::vector<std::uint32_t> freeContacts_;
  std::vector<Dispatch> dispatch_;
  std::vector<Dispatch> spareDispatch_;
  std::vector<std::uint32_t> dirtySlots_;
  std::vector<std::pair<std::uint64_t, RaycastHit>> rayScratch_;
  // Listeners being told, a stack so handlers may cause nested calls.
  std::vector<Ref<Behaviour>> listeners_;
  std::vector<float> lowest_;

  int simulateHook_ = 0;
  int triggerHook_ = 0;
};

}  // namespace engine
