// Pointer events for the interface.
//
// In the Input hook, after the input state is built, each touch that began
// this frame is a pointer down: it goes to the topmost raycast target under
// the pointer (the highest sorting order of the root canvases, then the last
// drawn in hierarchy order), and from there up the parents to the first
// object with an active, enabled component that takes pointer downs. The
// element that took the down (or, when none takes downs, the one that takes
// clicks) is remembered per pointer. When the touch ends, the pointer up
// goes to that element, and a click to its click taker when the pointer is
// released over the same click taker. Inactive elements, disabled
// behaviours and destroyed objects get nothing. Graphics under a canvas
// group that lets raycasts through are not hit.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Graphic;
struct Touch;

struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0.0f};
  Vector2 pressPosition{0.0f};
  // The raycast target under the pointer now, and the element that took the
  // press (for downs, the one taking this down).
  Ref<GameObject> pointerCurrentRaycast;
  Ref<GameObject> pointerPress;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class EventSystem : public Service {
 public:
  explicit EventSystem(Context& context);
  ~EventSystem() override;

  // Raycast targets under a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(const Vector2& screen) const;
  GameObject* TopmostAt(const Vector2& screen) const;
  // Whether the pointer is held over (pressed on) an interface element.
  bool IsPointerOverGameObject(int pointerId = 0) const;
  // The element holding pointer `pointerId`'s press (null when none).
  GameObject* PressedObject(int pointerId) const;

  // Pointer events straight from code (the Input hook calls these for the
  // touches that began and ended this frame).
  void PointerDown(int pointerId, const Vector2& screen);
  void PointerUp(int pointerId, const Vector2& screen);

  // Sends one event to the handlers of `T` on the first object from
  // `object` up that has any; returns that object.
  template <class T, class F>
  static GameObject* ExecuteHierarchy(GameObject* object, F&& call);
  template <class T>
  static GameObject* HandlerOf(GameObject* object);

 private:
  struct Press {
    Ref<GameObject> press;
    Ref<GameObject> clickTaker;
    Vector2 pressPosition{0.0f};
  };
  void Update();

  Context& context_;
  int hook_ = 0;
  std::map<int, Press> presses_;
  std::vector<Touch> touches_;  // scratch of Update, kept for its storage
};

template <class T>
GameObject* EventSystem::HandlerOf(GameObject* object) {
  for (GameObject* o = object; o != nullptr; o = o->ParentObject()) {
    if (!o->activeInHierarchy() || !o->IsAlive()) continue;
    for (Component* c : o->Components()) {
      if (dynamic_cast<T*>(c) != nullptr && c->isActiveAndEnabled()) return o;
    }
  }
  return nullptr;
}

template <class T, class F>
GameObject* EventSystem::ExecuteHierarchy(GameObject* object, F&& call) {
  GameObject* target = HandlerOf<T>(object);
  if (target == nullptr) return nullptr;
  std::vector<Ref<Component>> handlers;
  for (Component* c : target->Components()) {
    if (dynamic_cast<T*>(c) != nullptr) handlers.emplace_back(c);
  }
  for (const auto& ref : handlers) {
    Component* c = ref.Get();
    if (c != nullptr && c->isActiveAndEnabled()) call(*dynamic_cast<T*>(c));
  }
  return target;
}

}  // namespace engine
