// The base of every engine object, and weak handles to objects.
//
// Every object carries an anchor that outlives it: a `Ref<T>` holds the anchor
// and reads as empty once the object is freed. `Destroy` only marks an object
// (it leaves lookups at once, its disable and destroy calls and the free come
// at the end of the frame), so a Ref stays usable until the free.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Context;
class Object;

namespace detail {
struct Anchor {
  Object* object = nullptr;  // null once freed
  bool destroyed = false;    // Destroy called: no further engine calls
};
}  // namespace detail

class Object {
 public:
  explicit Object(Context& context);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  Context& Ctx() const { return *context_; }
  std::uint64_t GetInstanceID() const { return id_; }

  // Destroy has been called (the object may not be freed yet).
  bool IsDestroyed() const { return destroyed_; }
  // Alive and not marked for destruction.
  bool IsAlive() const { return !destroyed_; }

  const std::shared_ptr<detail::Anchor>& Anchor() const { return anchor_; }

 protected:
  void MarkDestroyed() {
    destroyed_ = true;
    anchor_->destroyed = true;
  }

 private:
  friend class Context;
  Context* context_;
  std::shared_ptr<detail::Anchor> anchor_;
  std::uint64_t id_;
  // The anchor's flag, mirrored here so the object's own checks read the
  // object and not its anchor.
  bool destroyed_ = false;
};

// A weak handle. Empty when default-made or once its target is freed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target) {        // NOLINT(google-explicit-constructor)
    if (target != nullptr) {
      anchor_ = static_cast<const Object*>(target)->Anchor();
      ptr_ = target;
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)

  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : anchor_(other.anchor_), ptr_(other.ptr_) {}

  T* Get() const { return anchor_ && anchor_->object != nullptr ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // True when the target exists and Destroy has not been called on it.
  bool IsAlive() const { return Get() != nullptr && !anchor_->destroyed; }

  void Reset() {
    anchor_.reset();
    ptr_ = nullptr;
  }

  template <class U>
  bool operator==(const Ref<U>& other) const {
    return Get() == other.Get();
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* other) const { return Get() == other; }

 private:
  template <class U>
  friend class Ref;
  template <class To, class From>
  friend Ref<To> RefCast(const Ref<From>& from);

  std::shared_ptr<detail::Anchor> anchor_;
  T* ptr_ = nullptr;
};

// A checked down-cast of a handle; empty when the target is not a `To`.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.Get()));
}

}  // namespace engine
