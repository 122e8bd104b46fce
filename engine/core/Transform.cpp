/*
 * Maintains the transform tree and derives world poses from it on demand. Setters for world values
 * convert them into the parent's space and end in the local setters, which mark the subtree stale;
 * a later world read refreshes the stale ancestors first and then the transform itself. Child
 * lists may hold null holes between reads, and each child's slot has to match its place in the
 * list, so code that indexes a list closes the holes first.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/SlotList.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || IsDestroyed()) {
    return;
  }
  // A cycle would make the parent walks in root() and IsChildOf() endless.
  if (parent != nullptr && (parent == this || parent->IsChildOf(*this))) {
    Ctx().log().Error("SetParent: cannot parent '" + name() + "' under its own descendant");
    return;
  }
  if (parent != nullptr && parent->IsDestroyed()) {
    Ctx().log().Warning("SetParent: '" + parent->name() + "' is destroyed");
    return;
  }
  // Read while the old parent is still linked. These reads also clear the dirty flag, so the
  // MarkDirty below is not cut short and reaches the watcher and the children.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  const bool wasActive = gameObject().activeInHierarchy();

  // Has to run before parent_ changes, because it finds the list to leave through parent_.
  DetachFromParentList();
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->AddChild(*this);
  }
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale is a product per axis, so dividing by the parent's undoes it: 6 under a parent
    // of 2 gives a local 3. An axis where the parent's scale is 0 takes the world value, avoiding
    // a division by zero.
    const Vector3 ps = parent_ != nullptr ? parent_->lossyScale() : Vector3(1.0f);
    SetLocalScale(Vector3(ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x,
                          ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y,
                          ps.z != 0.0f ? worldScale.z / ps.z : worldScale.z));
  }
  Ctx().OnObjectParentChanged(gameObject(), wasActive);
}

void Transform::AddChild(Transform& child) {
  child.siblingSlot_ = static_cast<std::ptrdiff_t>(children_.size());
  children_.push_back(&child);
}

// Leaves parent_ set, as a destroyed transform still reads its pose through it. The slot of -1
// makes a second call do nothing.
void Transform::DetachFromParentList() {
  if (parent_ == nullptr || siblingSlot_ < 0) {
    return;
  }
  Transform& p = *parent_;
  p.children_[static_cast<std::size_t>(siblingSlot_)] = nullptr;
  siblingSlot_ = -1;
  ++p.childHoles_;
  // Closed here too, so a list nobody reads does not grow without bound.
  if (p.childHoles_ * 2 > p.children_.size()) {
    // With 4 entries, two holes are tolerated (4 > 4 fails) and the third triggers the compaction.
    p.CompactChildren();
  }
}

// Const because plain reads of the list trigger it. Slots are renumbered: in [A, null, B], B goes
// from slot 2 to 1.
void Transform::CompactChildren() const {
  CloseHoles(children_, [](Transform& c) -> std::ptrdiff_t& { return c.siblingSlot_; });
  childHoles_ = 0;
}

void Transform::ClearChildren() {
  children_.clear();
  childHoles_ = 0;
}

void Transform::MarkDirty() {
  // A dirty transform's children are dirty already.
  if (dirty_) {
    return;
  }
  // Set before the watcher is told, so a pose read inside that call is computed anew instead of
  // coming from the old cache.
  dirty_ = true;
  inverseDirty_ = true;
  if (watcher_ != nullptr) {
    watcher_->OnTransformMoved(watchKey_);
  }
  // Walks the raw list and skips holes, so a watcher must not add, remove or compact these
  // children during the walk.
  for (Transform* c : children_) {
    if (c != nullptr) {
      c->MarkDirty();
    }
  }
}

void Transform::Refresh() const {
  const Matrix4 local = math::TRS(localPosition_, localRotation_, localScale_);
  if (parent_ != nullptr) {
    // World() brings the parent up to date first, so no clean transform is left below a stale one.
    // The early return in MarkDirty depends on this.
    const WorldPose& p = parent_->World();
    world_.matrix = p.matrix * local;
    world_.position = math::MultiplyPoint(p.matrix, localPosition_);
    world_.rotation = p.rotation * localRotation_;
    // Scale is multiplied per axis apart from the matrix, so it does not show the shear that a
    // rotated child gets under a non-uniform parent.
    world_.scale = p.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  dirty_ = false;
  // The inverse is left stale here and computed only when worldToLocalMatrix() asks for it.
  inverseDirty_ = true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) {
    t = t->parent_;
  }
  return *t;
}

Transform* Transform::GetChild(int index) const {
  // childCount() closes the holes, which makes the direct index below valid.
  if (index < 0 || index >= childCount()) {
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (parent_ == nullptr) {
    const auto roots = Ctx().RootObjects();
    const auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  // Closing the holes first turns the slot into the true index. A transform that has left the list
  // gets the list's size.
  const auto& s = parent_->Children();
  return static_cast<int>(siblingSlot_ >= 0 ? siblingSlot_ : static_cast<std::ptrdiff_t>(s.size()));
}

void Transform::SetSiblingIndex(int index) {
  // A destroyed transform has left the list for good.
  if (parent_ == nullptr || siblingSlot_ < 0) {
    return;
  }
  auto& s = parent_->children_;
  // Called for its effect: with the holes closed, the slot is a real index and the loop below
  // meets no null.
  parent_->Children();
  const auto from = static_cast<std::size_t>(siblingSlot_);
  s.erase(s.begin() + siblingSlot_);
  const int clamped = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + clamped, this);
  const auto to = static_cast<std::size_t>(clamped);
  // Only the places between the old and new index have shifted. Moving B in [A, B, C, D] to index
  // 3 gives [A, C, D, B] and rewrites slots 1 to 3.
  for (std::size_t i = std::min(from, to); i <= std::max(from, to) && i < s.size(); ++i) {
    s[i]->siblingSlot_ = static_cast<std::ptrdiff_t>(i);
  }
}

// The huge index is clamped to the end of the list. Root objects are left where they are, since
// SetSiblingIndex returns without a parent.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* c : Children()) {
    if (c->name() == head) {
      if (slash == std::string_view::npos) {
        return c;
      }
      // When several children share a name, one without the rest of the path does not end the
      // search; the next is tried.
      if (Transform* found = c->Find(path.substr(slash + 1))) {
        return found;
      }
    }
  }
  return nullptr;
}

// Starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &ancestor) {
      return true;
    }
  }
  return false;
}

Vector3 Transform::localEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(math::Euler(d)); }

Matrix4 Transform::worldToLocalMatrix() const {
  // World() has to come first, since a refresh inside it is what marks the inverse stale.
  const WorldPose& w = World();
  if (inverseDirty_ || uncached_) {
    inverse_ = glm::inverse(w.matrix);
    inverseDirty_ = false;
  }
  return inverse_;
}

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so the local one is inverse(parent) * q.
  SetLocalRotation(parent_ != nullptr ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q);
}

Vector3 Transform::eulerAngles() const { return math::ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(math::Euler(d)); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::forward() const { return rotation() * math::Forward(); }
Vector3 Transform::right() const { return rotation() * math::Right(); }
Vector3 Transform::up() const { return rotation() * math::Up(); }
void Transform::SetForward(const Vector3& d) { SetRotation(math::LookRotation(d, math::Up())); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return math::MultiplyPoint(localToWorldMatrix(), p);
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return math::MultiplyPoint(worldToLocalMatrix(), p);
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return glm::inverse(rotation()) * d;
}
Vector3 Transform::TransformVector(const Vector3& v) const {
  return math::MultiplyVector(localToWorldMatrix(), v);
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return math::MultiplyVector(worldToLocalMatrix(), v);
}

void Transform::Translate(const Vector3& delta, Space space) {
  // A Self delta is turned but not scaled: one unit moves one world unit even under a scale of 2.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  const Quaternion q = math::Euler(eulerDegrees);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (space == Space::Self) {
    SetLocalRotation(glm::normalize(localRotation_ * q));
  } else {
    SetRotation(glm::normalize(q * rotation()));
  }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    SetLocalRotation(glm::normalize(localRotation_ * math::AngleAxis(degrees, axis)));
  } else {
    SetRotation(glm::normalize(math::AngleAxis(degrees, axis) * rotation()));
  }
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  const Vector3 dir = worldPoint - position();
  // Too short an offset gives no direction to face, so the rotation stays.
  if (math::Magnitude(dir) <= math::kNormalizeEpsilon) {
    return;
  }
  SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
  LookAt(target.position(), worldUp);
}

}  // namespace engine
