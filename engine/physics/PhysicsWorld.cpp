// Index of this file:
//   [SECTION] Registration of colliders and bodies
//   [SECTION] World shapes of colliders
//   [SECTION] Syncing transforms into proxies and the tree
//   [SECTION] Pairs that count, overlaps and recorded contacts
//   [SECTION] Trigger enters and exits
//   [SECTION] Simulation: integration and the ground plane
//   [SECTION] Ray casts and overlap queries

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Invariant.h"

namespace engine {

namespace {

// Colliders under a body are expected to move and get roomy boxes; others
// are expected to stay and get tight ones, which keeps queries short.
constexpr float kMovingMargin = 0.4f;
constexpr float kStillMargin = 0.02f;
// A moving box reaches between kFewestMovesAhead and kFewestMovesAhead +
// kMovesAheadSpread of its last moves ahead, the count set per collider so
// colliders moving alike refit in different steps rather than all at once.
constexpr float kFewestMovesAhead = 4.0f;
constexpr float kMovesAheadSpread = 6.0f;
// A longer move in one step is a jump (a respawn, a teleport), no sign of
// where the collider goes next.
constexpr float kLongestSteadyMove = 2.0f;

// Evenly spread in [0, 1) over consecutive slots.
float Spread(std::uint32_t slot) {
  const float x = static_cast<float>(slot) * 0.61803398875f;
  return x - std::floor(x);
}

bool On(const Collider& c) { return c.IsEnableDelivered() && c.IsAlive(); }

}  // namespace

PhysicsWorld::PhysicsWorld(Context& context) : context_(context) {
  simulateHook_ = context_.AddHook(Phase::PhysicsSimulate,
                                   [this] { Simulate(context_.time().fixedDeltaTime()); });
  triggerHook_ = context_.AddHook(Phase::PhysicsTriggers, [this] { UpdateTriggers(); });
}

PhysicsWorld::~PhysicsWorld() {
  context_.RemoveHook(simulateHook_);
  context_.RemoveHook(triggerHook_);
}

// [SECTION] Registration of colliders and bodies

void PhysicsWorld::AddCollider(Collider& c) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    proxies_[slot] = Proxy{};
  } else {
    slot = static_cast<std::uint32_t>(proxies_.size());
    proxies_.emplace_back();
  }
  if (fields_.size() < proxies_.size()) fields_.resize(proxies_.size());
  Proxy& p = proxies_[slot];
  p.collider = &c;
  p.order = nextOrder_++;
  fields_[slot] = FieldWatch{&c, ShapeKey{}};
  c.slot_ = slot;
  c.creationIndex_ = p.order;
  ++liveColliders_;
  anyDirty_ = true;
  Watch(slot);
  Mark(slot);
}

// The colliders of one transform form a chain from the one it tells.
void PhysicsWorld::Watch(std::uint32_t slot) {
  Transform& t = proxies_[slot].collider->transform();
  if (t.watcher() == static_cast<TransformWatcher*>(this)) {
    proxies_[slot].nextOnTransform = t.watchKey();
  }
  t.SetWatcher(this, slot);
}

void PhysicsWorld::Unwatch(std::uint32_t slot) {
  Transform& t = proxies_[slot].collider->transform();
  const std::uint32_t next = proxies_[slot].nextOnTransform;
  if (t.watchKey() == slot) {
    t.SetWatcher(next == kNoSlot ? nullptr : this, next);
    return;
  }
  for (std::uint32_t s = t.watchKey(); s != kNoSlot; s = proxies_[s].nextOnTransform) {
    if (proxies_[s].nextOnTransform == slot) {
      proxies_[s].nextOnTransform = next;
      return;
    }
  }
}

void PhysicsWorld::OnTransformMoved(std::uint32_t slot) {
  for (std::uint32_t s = slot; s != kNoSlot; s = proxies_[s].nextOnTransform) {
    Mark(s);
  }
}

void PhysicsWorld::Mark(std::uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.marked) return;
  p.marked = true;
  marked_.push_back(slot);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  Proxy& p = proxies_[c.slot_];
  Invariant(p.collider == &c, "a removed collider sits in its slot");
  DropContactsOf(c.slot_);
  Unlist(c.slot_);
  Unwatch(c.slot_);
  p = Proxy{};
  fields_[c.slot_] = FieldWatch{};
  freeSlots_.push_back(c.slot_);
  --liveColliders_;
}

void PhysicsWorld::ColliderSwitchedOn(Collider& c) {
  proxies_[c.slot_].dirty = true;
  anyDirty_ = true;
  Mark(c.slot_);
}

void PhysicsWorld::ColliderSwitchedOff(Collider& c) {
  DropContactsOf(c.slot_);
  Unlist(c.slot_);
}

void PhysicsWorld::DropContactsOf(std::uint32_t slot) {
  auto& own = proxies_[slot].contacts;
  while (!own.empty()) {
    RemoveContact(own.back());
  }
}

std::uint32_t PhysicsWorld::FindContact(std::uint32_t a, std::uint32_t b) const {
  const auto& listA = proxies_[a].contacts;
  const auto& listB = proxies_[b].contacts;
  const bool fromA = listA.size() <= listB.size();
  const std::uint32_t other = fromA ? b : a;
  for (std::uint32_t index : fromA ? listA : listB) {
    const Contact& c = contacts_[index];
    if (c.a == other || c.b == other) return index;
  }
  return kNoSlot;
}

void PhysicsWorld::AddContact(std::uint32_t a, std::uint32_t b) {
  std::uint32_t index;
  if (!freeContacts_.empty()) {
    index = freeContacts_.back();
    freeContacts_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(contacts_.size());
    contacts_.emplace_back();
  }
  contacts_[index] = proxies_[a].order < proxies_[b].order ? Contact{a, b} : Contact{b, a};
  proxies_[a].contacts.push_back(index);
  proxies_[b].contacts.push_back(index);
}

void PhysicsWorld::RemoveContact(std::uint32_t index) {
  Contact& c = contacts_[index];
  for (std::uint32_t slot : {c.a, c.b}) {
    auto& list = proxies_[slot].contacts;
    const auto it = std::find(list.begin(), list.end(), index);
    if (it != list.end()) {
      *it = list.back();
      list.pop_back();
    }
  }
  c = Contact{};
  freeContacts_.push_back(index);
}

void PhysicsWorld::AddBody(RigidBody& b) {
  std::uint32_t slot;
  if (!freeBodySlots_.empty()) {
    slot = freeBodySlots_.back();
    freeBodySlots_.pop_back();
    bodies_[slot] = &b;
  } else {
    slot = static_cast<std::uint32_t>(bodies_.size());
    bodies_.push_back(&b);
  }
  b.slot_ = slot;
  bodiesChanged_ = true;
  anyDirty_ = true;
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
  Invariant(bodies_[b.slot_] == &b, "a removed body sits in its slot");
  bodies_[b.slot_] = nullptr;
  freeBodySlots_.push_back(b.slot_);
  bodiesChanged_ = true;
  anyDirty_ = true;
}

// [SECTION] World shapes of colliders

void PhysicsWorld::ShapeOf(const Collider& c, WorldShape& s) {
  const Matrix4 m = c.transform().localToWorldMatrix();
  s.center = math::MultiplyPoint(m, c.center);
  Vector3 scale(1.0f);
  for (int i = 0; i < 3; ++i) {
    const Vector3 column(m[i]);
    scale[i] = glm::length(column);
    s.axis[i] = scale[i] > 0.0f ? column / scale[i] : Vector3(i == 0, i == 1, i == 2);
  }
  if (c.shape() == ColliderShape::Sphere) {
    const auto& sphere = static_cast<const SphereCollider&>(c);
    s.sphere = true;
    s.radius = std::fabs(sphere.radius) * std::max({scale.x, scale.y, scale.z});
    s.half = Vector3(s.radius);
    return;
  }
  const auto& box = static_cast<const BoxCollider&>(c);
  s.sphere = false;
  s.half = glm::abs(box.size) * 0.5f * scale;
}

Bounds PhysicsWorld::BoundsOf(const Collider& c) const {
  WorldShape s;
  ShapeOf(c, s);
  const Aabb box = BoundingBoxOf(s);
  Bounds b;
  b.SetMinMax(box.min, box.max);
  return b;
}

// [SECTION] Syncing transforms into proxies and the tree

PhysicsWorld::ShapeKey PhysicsWorld::KeyOf(const Collider& c) {
  ShapeKey key;
  key.center = c.center;
  key.trigger = c.isTrigger;
  key.size = c.shape() == ColliderShape::Box
                 ? static_cast<const BoxCollider&>(c).size
                 : Vector3(static_cast<const SphereCollider&>(c).radius);
  return key;
}

namespace {
bool SameShape(const WorldShape& x, const WorldShape& y) {
  return x.center == y.center && x.axis[0] == y.axis[0] && x.axis[1] == y.axis[1] &&
         x.axis[2] == y.axis[2] && x.half == y.half && x.radius == y.radius && x.sphere == y.sphere;
}
}  // namespace

// Finds the nearest and topmost bodies when forced, when the parents
// changed or when a body went.
void PhysicsWorld::FindBodies(Proxy& p, bool force) {
  const Collider& c = *p.collider;
  bool linksSame = !force;
  std::size_t n = 0;
  for (const Transform* t = c.transform().parent(); t != nullptr; t = t->parent(), ++n) {
    if (n >= p.above.size() || p.above[n] != t) {
      linksSame = false;
      break;
    }
  }
  linksSame = linksSame && n == p.above.size();
  if (linksSame && (p.body == nullptr || p.body->IsAlive()) &&
      (p.rootBody == nullptr || p.rootBody->IsAlive())) {
    return;
  }
  p.above.clear();
  RigidBody* nearest = nullptr;
  RigidBody* top = nullptr;
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
    if (t != &c.transform()) p.above.push_back(t);
    if (RigidBody* b = t->gameObject().GetComponent<RigidBody>()) {
      if (nearest == nullptr) nearest = b;
      top = b;
    }
  }
  if (nearest != p.body || top != p.rootBody) {
    p.body = nearest;
    p.rootBody = top;
    p.dirty = true;
  }
}

// Re-reads one collider; true when its world shape changed.
bool PhysicsWorld::RefreshProxy(std::uint32_t slot, bool findBodies) {
  Proxy& p = proxies_[slot];
  FieldWatch& f = fields_[slot];
  const Collider& c = *p.collider;
  FindBodies(p, findBodies);
  const ShapeKey key = KeyOf(c);
  WorldShape shape;
  ShapeOf(c, shape);
  if (key == f.key && SameShape(shape, p.shape)) {
    return false;
  }
  f.key = key;
  p.trigger = key.trigger;
  p.shape = shape;
  p.box = BoundingBoxOf(p.shape);
  return true;
}

// Plain fields change unseen, so every collider is asked; the read stays
// on the collider and one compact entry.
void PhysicsWorld::CheckFields() {
  for (std::uint32_t slot = 0; slot < fields_.size(); ++slot) {
    const FieldWatch& f = fields_[slot];
    if (f.collider != nullptr && !(KeyOf(*f.collider) == f.key)) Mark(slot);
  }
}

// A body made or removed may change which body any collider belongs to.
void PhysicsWorld::CheckBodies() {
  for (std::uint32_t slot = 0; slot < proxies_.size(); ++slot) {
    Proxy& p = proxies_[slot];
    if (p.collider == nullptr || p.treeNode == AabbTree::kNull) continue;
    FindBodies(p, true);
    if (p.dirty) Mark(slot);
  }
}

void PhysicsWorld::Reread(std::uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.collider == nullptr) return;
  if (p.treeNode != AabbTree::kNull) {
    const Vector3 before = (p.box.min + p.box.max) * 0.5f;
    const bool changed = RefreshProxy(slot, false);
    if (TreeOf(p) == p.tree) {
      if (changed) {
        const Vector3 moved = (p.box.min + p.box.max) * 0.5f - before;
        if (trees_[p.tree].Move(p.treeNode, p.box, MarginOf(slot), LookAhead(slot, moved))) {
          Unlink(slot);
          Link(slot);
        }
        p.dirty = true;
      }
      List(slot);
      return;
    }
    Unlist(slot);  // it came under a body or lost one: into the other tree
  } else {
    // Switching off takes a collider out of the tree at once, so only one
    // outside it that was made or switched on is asked whether it is on.
    if (!p.dirty) return;
    if (!On(*p.collider)) {
      p.dirty = false;
      return;
    }
    RefreshProxy(slot, true);
  }
  p.tree = TreeOf(p);
  p.treeNode = trees_[p.tree].Insert(p.box, slot, MarginOf(slot));
  Link(slot);
  p.dirty = true;
  List(slot);
}

void PhysicsWorld::List(std::uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.dirty && !p.listed) {
    p.listed = true;
    dirtySlots_.push_back(slot);
  }
}

void PhysicsWorld::Refresh() {
  if (bodiesChanged_) CheckBodies();
  CheckFields();
  // Reading poses marks nothing, so the list stays as it is while it is read.
  for (std::size_t i = 0; i < marked_.size(); ++i) {
    const std::uint32_t slot = marked_[i];
    Proxy& p = proxies_[slot];
    if (!p.marked) continue;  // a freed slot's old entry
    p.marked = false;
    Reread(slot);
  }
  marked_.clear();
  bodiesChanged_ = false;
  anyDirty_ = false;
  syncedFrame_ = context_.time().frameCount();
  syncedStep_ = context_.time().physicsStepCount();
}

// Moving colliders' margins differ a little too, so that even the first
// refits after they appear fall in different steps.
float PhysicsWorld::MarginOf(std::uint32_t slot) const {
  if (proxies_[slot].body == nullptr) return kStillMargin;
  return kMovingMargin * (1.0f + 0.5f * Spread(slot));
}

Vector3 PhysicsWorld::LookAhead(std::uint32_t slot, const Vector3& moved) const {
  if (proxies_[slot].body == nullptr) return Vector3(0.0f);
  if (glm::dot(moved, moved) > kLongestSteadyMove * kLongestSteadyMove) return Vector3(0.0f);
  return moved * (kFewestMovesAhead + kMovesAheadSpread * Spread(slot));
}

// Pairs of two colliders without a body never count, so a still collider
// looks for partners among the moving ones only.
void PhysicsWorld::Link(std::uint32_t slot) {
  const Proxy& p = proxies_[slot];
  const Aabb fat = trees_[p.tree].FatBox(p.treeNode);
  const auto add = [this, slot](std::uint32_t other) {
    if (other == slot) return;
    proxies_[slot].partners.push_back(other);
    proxies_[other].partners.push_back(slot);
  };
  trees_[kMovingTree].Query(fat, add);
  if (p.tree == kMovingTree) trees_[kStillTree].Query(fat, add);
}

void PhysicsWorld::Unlink(std::uint32_t slot) {
  for (std::uint32_t other : proxies_[slot].partners) {
    auto& list = proxies_[other].partners;
    const auto it = std::find(list.begin(), list.end(), slot);
    if (it != list.end()) {
      *it = list.back();
      list.pop_back();
    }
  }
  proxies_[slot].partners.clear();
}

// Takes a proxy out of the broad phase.
void PhysicsWorld::Unlist(std::uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.treeNode == AabbTree::kNull) return;
  Unlink(slot);
  trees_[p.tree].Remove(p.treeNode);
  p.treeNode = AabbTree::kNull;
}

void PhysicsWorld::SyncTransforms() { Refresh(); }

void PhysicsWorld::EnsureSynced() {
  if (anyDirty_ || syncedFrame_ != context_.time().frameCount() ||
      syncedStep_ != context_.time().physicsStepCount()) {
    Refresh();
  }
}

// [SECTION] Pairs that count, overlaps and recorded contacts

bool PhysicsWorld::Counts(const Proxy& a, const Proxy& b) const {
  if (!a.trigger && !b.trigger) return false;
  if (a.body == nullptr && b.body == nullptr) return false;
  return a.rootBody == nullptr || a.rootBody != b.rootBody;
}

bool PhysicsWorld::Overlap(const Proxy& pa, const Proxy& pb) const {
  if (!pa.box.Overlaps(pb.box)) return false;
  return ShapesOverlap(pa.shape, pb.shape);
}

bool PhysicsWorld::HasContact(const Collider& a, const Collider& b) const {
  return On(a) && On(b) && &a != &b && FindContact(a.slot_, b.slot_) != kNoSlot;
}

std::size_t PhysicsWorld::ContactCount() const {
  std::size_t n = 0;
  for (const Contact& c : contacts_) {
    if (c.a == kNoSlot) continue;
    const Collider* a = proxies_[c.a].collider;
    const Collider* b = proxies_[c.b].collider;
    n += a != nullptr && b != nullptr && On(*a) && On(*b) ? 1 : 0;
  }
  return n;
}

// [SECTION] Trigger enters and exits

// Only pairs with a collider that moved, changed or was switched on since
// the last step can start or end; the rest keep their records untouched.
void PhysicsWorld::UpdateTriggers() {
  Refresh();
  dispatch_.clear();

  for (std::uint32_t slot : dirtySlots_) {
    EndedPairsOf(slot);
  }
  const auto byCreation = [](const Dispatch& x, const Dispatch& y) {
    const auto kx = std::make_pair(x.a->creationIndex(), x.b->creationIndex());
    const auto ky = std::make_pair(y.a->creationIndex(), y.b->creationIndex());
    return kx < ky;
  };
  std::sort(dispatch_.begin(), dispatch_.end(), byCreation);
  const std::size_t firstEnter = dispatch_.size();
  for (std::uint32_t slot : dirtySlots_) {
    NewPairsOf(slot);
  }
  std::sort(dispatch_.begin() + static_cast<std::ptrdiff_t>(firstEnter), dispatch_.end(),
            byCreation);
  for (std::uint32_t slot : dirtySlots_) {
    proxies_[slot].dirty = false;
    proxies_[slot].listed = false;
  }
  dirtySlots_.clear();

  // Handlers may step the world again, so deliver from storage of its own
  // and hand that storage back for the next step.
  std::vector<Dispatch> work = std::move(spareDispatch_);
  work.clear();
  work.swap(dispatch_);
  for (const Dispatch& d : work) {
    Deliver(d);
  }
  work.clear();
  if (work.capacity() > spareDispatch_.capacity()) spareDispatch_ = std::move(work);
}

// Records of a changed collider that stopped counting or overlapping end
// with an exit (silently when either side is off).
void PhysicsWorld::EndedPairsOf(std::uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.collider == nullptr || !p.dirty) return;
  for (std::size_t i = 0; i < p.contacts.size();) {
    const std::uint32_t index = p.contacts[i];
    const Contact c = contacts_[index];
    Proxy& a = proxies_[c.a];
    Proxy& b = proxies_[c.b];
    if (Counts(a, b) && Overlap(a, b)) {
      ++i;
      continue;
    }
    // Switching off drops a collider's records at once; one destroyed but
    // not yet switched off is still read as off here.
    if (On(*a.collider) && On(*b.collider)) dispatch_.push_back({a.collider, b.collider, false});
    RemoveContact(index);
  }
}

void PhysicsWorld::NewPairsOf(std::uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.collider == nullptr || !p.dirty || p.treeNode == AabbTree::kNull) return;
  for (std::uint32_t other : p.partners) {
    Proxy& o = proxies_[other];
    if (o.dirty && o.order < p.order) continue;  // found from the other side
    // A recorded pair was just tested by EndedPairsOf.
    // The boxes first: most partners' tight boxes stay apart.
    if (!Counts(p, o) || !p.box.Overlaps(o.box) || FindContact(slot, other) != kNoSlot ||
        !ShapesOverlap(p.shape, o.shape)) {
      continue;
    }
    if (!On(*p.collider) || !On(*o.collider)) continue;  // destroyed, not yet switched off
    AddContact(slot, other);
    dispatch_.push_back(p.order < o.order ? Dispatch{p.collider, o.collider, true}
                                          : Dispatch{o.collider, p.collider, true});
  }
}

// Tells the enabled behaviours of `object` about `other`, while the pair
// still stands (an enter stops once either collider is switched off).
void PhysicsWorld::Tell(GameObject& object, const Ref<Collider>& self, const Ref<Collider>& other,
                        bool enter) {
  const std::size_t first = listeners_.size();
  object.ForEachComponent<Behaviour>([this](Behaviour& b) { listeners_.emplace_back(&b); });
  for (std::size_t i = first; i < listeners_.size(); ++i) {
    Behaviour* b = listeners_[i].Get();
    Collider* o = other.Get();
    if (b == nullptr || o == nullptr || self.Get() == nullptr || !b->isActiveAndEnabled()) continue;
    if (enter && (!On(*self) || !On(*o))) break;
    if (enter) {
      b->OnTriggerEnter(*o);
    } else {
      b->OnTriggerExit(*o);
    }
  }
  listeners_.resize(first);
}

void PhysicsWorld::Deliver(const Dispatch& d) {
  if (!d.a || !d.b) return;
  if (d.enter && (!On(*d.a) || !On(*d.b))) return;
  Tell(d.a->gameObject(), d.a, d.b, d.enter);
  if (!d.a || !d.b) return;
  Tell(d.b->gameObject(), d.b, d.a, d.enter);
}

// [SECTION] Simulation: integration and the ground plane

void PhysicsWorld::Simulate(float dt) {
  bool anyDynamic = false;
  for (RigidBody* body : bodies_) {
    if (body == nullptr || !body->IsAlive() || !body->gameObject().activeInHierarchy()) continue;
    RigidBody& b = *body;
    if (b.isKinematic) {
      b.force_ = b.torque_ = Vector3(0.0f);
      continue;
    }
    anyDynamic = true;
    b.velocity += ((b.useGravity ? gravity : Vector3(0.0f)) + b.force_) * dt;
    b.angularVelocity += b.torque_ * dt;
    b.force_ = b.torque_ = Vector3(0.0f);
    b.velocity *= std::max(0.0f, 1.0f - b.drag * dt);
    b.angularVelocity *= std::max(0.0f, 1.0f - b.angularDrag * dt);
    for (int i = 0; i < 3; ++i) {
      if (b.constraints & (kFreezePositionX << i)) b.velocity[i] = 0.0f;
      if (b.constraints & (kFreezeRotationX << i)) b.angularVelocity[i] = 0.0f;
    }
    b.angularVelocity =
        math::ClampMagnitude(b.angularVelocity, std::max(0.0f, b.maxAngularVelocity));
    Transform& t = b.transform();
    t.SetPosition(t.position() + b.velocity * dt);
    const float speed = glm::length(b.angularVelocity);
    if (speed > 0.0f) {
      const Quaternion turn =
          math::AngleAxis(speed * dt * math::kRad2Deg, b.angularVelocity / speed);
      t.SetRotation(glm::normalize(turn * t.rotation()));
    }
  }
  if (groundPlane && anyDynamic) {
    GroundBodies();
  }
}

void PhysicsWorld::GroundBodies() {
  Refresh();
  std::vector<float>& lowest = lowest_;
  lowest.assign(bodies_.size(), kInfinity);
  for (const Proxy& p : proxies_) {
    if (p.collider == nullptr || p.treeNode == AabbTree::kNull || p.trigger || p.body == nullptr ||
        !On(*p.collider)) {
      continue;
    }
    float& low = lowest[p.body->slot_];
    low = std::min(low, p.box.min.y);
  }
  const float dt = context_.time().fixedDeltaTime();
  for (RigidBody* body : bodies_) {
    if (body == nullptr || !body->IsAlive() || body->isKinematic ||
        !body->gameObject().activeInHierarchy()) {
      continue;
    }
    RigidBody& b = *body;
    Transform& t = b.transform();
    float low = lowest[b.slot_];
    if (low == kInfinity) low = t.position().y;
    b.grounded_ = low <= 1e-4f;
    if (low >= 0.0f || (b.constraints & kFreezePositionY)) continue;
    t.SetPosition(t.position() + Vector3(0.0f, -low, 0.0f));
    b.velocity.y = std::max(b.velocity.y, 0.0f);
    const float keep = std::max(0.0f, 1.0f - groundFriction * dt);
    b.velocity.x *= keep;
    b.velocity.z *= keep;
    b.angularVelocity *= keep;
  }
}

// [SECTION] Ray casts and overlap queries

template <class F>
void PhysicsWorld::CastRay(const Ray& ray, float maxDistance, unsigned layerMask,
                           QueryTriggerInteraction triggers, F&& onHit) {
  EnsureSynced();
  const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  float reach = maxDistance;
  // The shape is tested first: most boxes a ray passes are missed, and the
  // collider itself (switch, layer) is then never read.
  const auto visit = [&](std::uint32_t slot) {
    const Proxy& p = proxies_[slot];
    if (p.collider == nullptr || (p.trigger && !hitTriggers)) return reach;
    ShapeHit shapeHit;
    if (!RaycastShape(p.shape, ray, reach, shapeHit) || !On(*p.collider)) return reach;
    const int layer = p.collider->layer();
    if (layer < 0 || layer >= Layers::kCount || !((1u << layer) & layerMask)) return reach;
    RaycastHit hit;
    hit.point = shapeHit.point;
    hit.normal = shapeHit.normal;
    hit.distance = shapeHit.distance;
    return onHit(p, hit, reach);
  };
  const float nearer = trees_[kStillTree].RayQuery(ray.origin, ray.direction, maxDistance, visit);
  trees_[kMovingTree].RayQuery(ray.origin, ray.direction, nearer, visit);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                unsigned layerMask,
                                                QueryTriggerInteraction triggers) {
  std::optional<RaycastHit> best;
  std::uint64_t bestOrder = 0;
  const Proxy* bestProxy = nullptr;
  // The search reach shrinks to the nearest hit; ties at that distance
  // still arrive and keep the earlier-created collider.
  CastRay(ray, maxDistance, layerMask, triggers,
          [&](const Proxy& p, const RaycastHit& hit, float reach) {
            if (bestProxy == nullptr || hit.distance < best->distance ||
                (hit.distance == best->distance && p.order < bestOrder)) {
              best = hit;
              bestOrder = p.order;
              bestProxy = &p;
            }
            return std::min(reach, best->distance);
          });
  if (bestProxy != nullptr) {
    best->collider = bestProxy->collider;
  }
  return best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance,
                                                 unsigned layerMask,
                                                 QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  RaycastAll(hits, ray, maxDistance, layerMask, triggers);
  return hits;
}

std::size_t PhysicsWorld::RaycastAll(std::vector<RaycastHit>& hits, const Ray& ray,
                                     float maxDistance, unsigned layerMask,
                                     QueryTriggerInteraction triggers) {
  auto& found = rayScratch_;
  found.clear();
  CastRay(ray, maxDistance, layerMask, triggers, [&](const Proxy& p, RaycastHit hit, float reach) {
    hit.collider = p.collider;
    found.emplace_back(p.order, std::move(hit));
    return reach;
  });
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
    return x.second.distance != y.second.distance ? x.second.distance < y.second.distance
                                                  : x.first < y.first;
  });
  hits.clear();
  for (auto& f : found) {
    hits.push_back(std::move(f.second));
  }
  found.clear();
  return hits.size();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                                   unsigned layerMask) {
  EnsureSynced();
  Proxy probe;
  probe.shape.sphere = true;
  probe.shape.center = center;
  probe.shape.radius = radius;
  probe.box = BoundingBoxOf(probe.shape);
  std::vector<std::pair<std::uint64_t, Collider*>> found;
  const auto visit = [&](std::uint32_t slot) {
    const Proxy& p = proxies_[slot];
    if (p.collider == nullptr || !On(*p.collider)) return;
    const int layer = p.collider->layer();
    if (layer < 0 || layer >= Layers::kCount || !((1u << layer) & layerMask)) return;
    if (Overlap(probe, p)) found.emplace_back(p.order, p.collider);
  };
  for (const AabbTree& tree : trees_) tree.Query(probe.box, visit);
  std::sort(found.begin(), found.end());
  std::vector<Collider*> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

}  // namespace engine
