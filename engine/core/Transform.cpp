#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Context.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || IsDestroyed()) {
    return;
  }
  if (parent != nullptr && (parent == this || parent->IsChildOf(*this))) {
    Ctx().log().Error("SetParent: cannot parent '" + name() + "' under its own descendant");
    return;
  }
  if (parent != nullptr && parent->IsDestroyed()) {
    Ctx().log().Warning("SetParent: '" + parent->name() + "' is destroyed");
    return;
  }
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  const bool wasActive = gameObject().activeInHierarchy();

  DetachFromParentList();
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->children_.push_back(this);
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vector3 ps = parent_ != nullptr ? parent_->lossyScale() : Vector3(1.0f);
    localScale_ = Vector3(ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x,
                          ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y,
                          ps.z != 0.0f ? worldScale.z / ps.z : worldScale.z);
  }
  Ctx().OnObjectParentChanged(gameObject(), wasActive);
}

void Transform::DetachFromParentList() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) {
    t = t->parent_;
  }
  return *t;
}

Transform* Transform::GetChild(int index) const {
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
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) {
    return;
  }
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  const int clamped = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + clamped, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->name() == head) {
      if (slash == std::string_view::npos) {
        return c;
      }
      if (Transform* found = c->Find(path.substr(slash + 1))) {
        return found;
      }
    }
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &ancestor) {
      return true;
    }
  }
  return false;
}

Vector3 Transform::localEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& d) { localRotation_ = math::Euler(d); }

Matrix4 Transform::localToWorldMatrix() const {
  const Matrix4 local = math::TRS(localPosition_, localRotation_, localScale_);
  return parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
  return parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  localRotation_ = parent_ != nullptr ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
}

Vector3 Transform::eulerAngles() const { return math::ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(math::Euler(d)); }

Vector3 Transform::lossyScale() const {
  return parent_ != nullptr ? parent_->lossyScale() * localScale_ : localScale_;
}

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
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  const Quaternion q = math::Euler(eulerDegrees);
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * q);
  } else {
    SetRotation(glm::normalize(q * rotation()));
  }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * math::AngleAxis(degrees, axis));
  } else {
    SetRotation(glm::normalize(math::AngleAxis(degrees, axis) * rotation()));
  }
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  const Vector3 dir = worldPoint - position();
  if (math::Magnitude(dir) <= math::kNormalizeEpsilon) {
    return;
  }
  SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
  LookAt(target.position(), worldUp);
}

}  // namespace engine
