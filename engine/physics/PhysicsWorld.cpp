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
  Proxy& p = proxies_[slot];
  p.collider = &c;
  p.order = nextOrder_++;
  c.slot_ = slot;
  c.creationIndex_ = p.order;
  ++liveColliders_;
  anyDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  Proxy& p = proxies_[c.slot_];
  Invariant(p.collider == &c, "a removed collider sits in its slot");
  DropContactsOf(c.slot_);
  Unlist(c.slot_);
  p = Proxy{};
  freeSlots_.push_back(c.slot_);
  --liveColliders_;
}

void PhysicsWorld::ColliderSwitchedOn(Collider& c) {
  proxies_[c.slot_].dirty = true;
  anyDirty_ = true;
}

void PhysicsWorld::ColliderSwitchedOff(Collider& c) { DropContactsOf(c.slot_); }

void PhysicsWorld::DropContactsOf(std::uint32_t slot) {
  std::erase_if(contacts_,
                [slot](const auto& kv) { return kv.second.a == slot || kv.second.b == slot; });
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

// Re-reads one collider; true when its world shape changed.
bool PhysicsWorld::RefreshProxy(Proxy& p, bool rebuildBodies) {
  const Collider& c = *p.collider;
  ShapeKey key;
  key.center = c.center;
  key.trigger = c.isTrigger;
  key.size = c.shape() == ColliderShape::Box
                 ? static_cast<const BoxCollider&>(c).size
                 : Vector3(static_cast<const SphereCollider&>(c).radius);

  bool linksSame = true;
  bool poseSame = true;
  std::size_t n = 0;
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent(), ++n) {
    if (n >= p.chain.size() || p.chain[n].transform != t) {
      linksSame = false;
      break;
    }
    const PoseLink& l = p.chain[n];
    if (l.position != t->localPosition() || l.rotation != t->localRotation() ||
        l.scale != t->localScale()) {
      poseSame = false;
    }
  }
  linksSame = linksSame && n == p.chain.size();

  if (rebuildBodies || !linksSame || (p.body != nullptr && !p.body->IsAlive()) ||
      (p.rootBody != nullptr && !p.rootBody->IsAlive())) {
    RigidBody* nearest = nullptr;
    RigidBody* top = nullptr;
    for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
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

  if (linksSame && poseSame && key == p.key) {
    return false;
  }
  p.chain.clear();
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
    p.chain.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
  }
  p.key = key;
  p.trigger = key.trigger;
  ShapeOf(c, p.shape);
  p.box = BoundingBoxOf(p.shape);
  return true;
}

void PhysicsWorld::Refresh(bool /*force*/) {
  const bool rebuild = bodiesChanged_;
  for (std::uint32_t slot = 0; slot < proxies_.size(); ++slot) {
    Proxy& p = proxies_[slot];
    if (p.collider == nullptr) continue;
    if (!On(*p.collider)) {
      Unlist(slot);
      continue;
    }
    const Vector3 before = (p.box.min + p.box.max) * 0.5f;
    const bool changed = RefreshProxy(p, rebuild);
    if (p.treeNode == AabbTree::kNull) {
      p.treeNode = tree_.Insert(p.box, slot, p.body != nullptr ? kMovingMargin : kStillMargin);
      Link(slot);
      p.dirty = true;
    } else if (changed) {
      const Vector3 moved = (p.box.min + p.box.max) * 0.5f - before;
      if (tree_.Move(p.treeNode, p.box, p.body != nullptr ? kMovingMargin : kStillMargin, moved)) {
        Unlink(slot);
        Link(slot);
      }
      p.dirty = true;
    }
    if (p.dirty && !p.listed) {
      p.listed = true;
      dirtySlots_.push_back(slot);
    }
  }
  bodiesChanged_ = false;
  anyDirty_ = false;
  syncedFrame_ = context_.time().frameCount();
  syncedStep_ = context_.time().physicsStepCount();
}

void PhysicsWorld::Link(std::uint32_t slot) {
  tree_.Query(tree_.FatBox(proxies_[slot].treeNode), [this, slot](std::uint32_t other) {
    if (other == slot) return;
    proxies_[slot].partners.push_back(other);
    proxies_[other].partners.push_back(slot);
  });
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
  tree_.Remove(p.treeNode);
  p.treeNode = AabbTree::kNull;
}

void PhysicsWorld::SyncTransforms() { Refresh(true); }

void PhysicsWorld::EnsureSynced() {
  if (anyDirty_ || syncedFrame_ != context_.time().frameCount() ||
      syncedStep_ != context_.time().physicsStepCount()) {
    Refresh(false);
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
  const std::uint64_t oa = a.creationIndex();
  const std::uint64_t ob = b.creationIndex();
  return On(a) && On(b) &&
         contacts_.count(oa < ob ? std::make_pair(oa, ob) : std::make_pair(ob, oa)) > 0;
}

std::size_t PhysicsWorld::ContactCount() const {
  std::size_t n = 0;
  for (const auto& [key, c] : contacts_) {
    const Collider* a = proxies_[c.a].collider;
    const Collider* b = proxies_[c.b].collider;
    n += a != nullptr && b != nullptr && On(*a) && On(*b) ? 1 : 0;
  }
  return n;
}

// [SECTION] Trigger enters and exits

void PhysicsWorld::UpdateTriggers() {
  Refresh(true);
  dispatch_.clear();

  for (auto it = contacts_.begin(); it != contacts_.end();) {
    Proxy& a = proxies_[it->second.a];
    Proxy& b = proxies_[it->second.b];
    if (a.collider == nullptr || b.collider == nullptr || !On(*a.collider) || !On(*b.collider)) {
      it = contacts_.erase(it);
      continue;
    }
    const bool ended = !Counts(a, b) || ((a.dirty || b.dirty) && !Overlap(a, b));
    if (ended) {
      dispatch_.push_back({a.collider, b.collider, false});
      it = contacts_.erase(it);
      continue;
    }
    ++it;
  }

  const std::size_t firstEnter = dispatch_.size();
  for (std::uint32_t slot : dirtySlots_) {
    Proxy& p = proxies_[slot];
    if (p.collider == nullptr || !p.dirty || p.treeNode == AabbTree::kNull) continue;
    for (std::uint32_t other : p.partners) {
      Proxy& o = proxies_[other];
      if (o.dirty && o.order < p.order) continue;  // found from the other side
      if (!Counts(p, o) || !Overlap(p, o)) continue;
      const bool pFirst = p.order < o.order;
      const auto key = pFirst ? std::make_pair(p.order, o.order) : std::make_pair(o.order, p.order);
      if (contacts_.count(key) > 0) continue;
      contacts_.emplace(key, pFirst ? Contact{slot, other} : Contact{other, slot});
      dispatch_.push_back(pFirst ? Dispatch{p.collider, o.collider, true}
                                 : Dispatch{o.collider, p.collider, true});
    }
  }
  std::sort(dispatch_.begin() + static_cast<std::ptrdiff_t>(firstEnter), dispatch_.end(),
            [](const Dispatch& x, const Dispatch& y) {
              const auto kx = std::make_pair(x.a->creationIndex(), x.b->creationIndex());
              const auto ky = std::make_pair(y.a->creationIndex(), y.b->creationIndex());
              return kx < ky;
            });
  for (std::uint32_t slot : dirtySlots_) {
    proxies_[slot].dirty = false;
    proxies_[slot].listed = false;
  }
  dirtySlots_.clear();

  const auto work = std::move(dispatch_);
  dispatch_.clear();
  for (const Dispatch& d : work) {
    Deliver(d);
  }
}

namespace {

// Tells the enabled behaviours of `object` about `other`, while the pair
// still stands (an enter stops once either collider is switched off).
void Tell(GameObject& object, const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
  std::vector<Ref<Behaviour>> listeners;
  for (Behaviour* b : object.GetComponents<Behaviour>()) {
    listeners.emplace_back(b);
  }
  for (const auto& ref : listeners) {
    Behaviour* b = ref.Get();
    Collider* o = other.Get();
    if (b == nullptr || o == nullptr || self.Get() == nullptr || !b->isActiveAndEnabled()) continue;
    if (enter && (!On(*self) || !On(*o))) return;
    if (enter) {
      b->OnTriggerEnter(*o);
    } else {
      b->OnTriggerExit(*o);
    }
  }
}

}  // namespace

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
  Refresh(false);
  std::vector<float> lowest(bodies_.size(), kInfinity);
  for (const Proxy& p : proxies_) {
    if (p.collider == nullptr || p.treeNode == AabbTree::kNull || p.trigger || p.body == nullptr) {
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
  tree_.RayQuery(ray.origin, ray.direction, maxDistance, [&](std::uint32_t slot) {
    const Proxy& p = proxies_[slot];
    if (p.collider == nullptr || !On(*p.collider)) return reach;
    if (p.trigger && !hitTriggers) return reach;
    const int layer = p.collider->layer();
    if (layer < 0 || layer >= Layers::kCount || !((1u << layer) & layerMask)) return reach;
    ShapeHit shapeHit;
    if (RaycastShape(p.shape, ray, reach, shapeHit)) {
      RaycastHit hit;
      hit.point = shapeHit.point;
      hit.normal = shapeHit.normal;
      hit.distance = shapeHit.distance;
      reach = onHit(p, hit, reach);
    }
    return reach;
  });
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
  std::vector<RaycastHit> hits;
  hits.reserve(found.size());
  for (auto& f : found) {
    hits.push_back(std::move(f.second));
  }
  return hits;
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
  tree_.Query(probe.box, [&](std::uint32_t slot) {
    const Proxy& p = proxies_[slot];
    if (p.collider == nullptr || !On(*p.collider)) return;
    const int layer = p.collider->layer();
    if (layer < 0 || layer >= Layers::kCount || !((1u << layer) & layerMask)) return;
    if (Overlap(probe, p)) found.emplace_back(p.order, p.collider);
  });
  std::sort(found.begin(), found.end());
  std::vector<Collider*> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

}  // namespace engine
