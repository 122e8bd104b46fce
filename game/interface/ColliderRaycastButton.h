// A button clicked by touching a 3D collider in the world instead of a
// rectangle on the screen.
//
// From each enabling it watches the input once a frame: when the first touch
// of the input's list begins (or, with no touches at all, the primary mouse
// button goes down) it casts a ray from the main camera through that point
// and walks every hit, nearest to the camera first. Hits on objects without
// a collider button are passed over; the first hit on a collider button
// decides: when its collider is this button's `SelfCollider`, the click list
// runs and then `OnClick()`; the run's events get "button_click" (the
// object's name) first. So of several buttons on one ray only the
// nearest clicks, and plain colliders in front do not shield it. A touch
// whose topmost interface element is anything but the touch surface (a
// window, a button, a text over the world) casts nothing. The interactable
// switch is not consulted.
//
// The main camera is looked up frame by frame until there is one, then kept;
// when the kept camera is freed it is looked up again (rather than casting
// from nothing). An empty `SelfCollider` becomes the collider on the button's
// own object at the first cast.
//
// The watch runs from each enabling until the object is deactivated or
// destroyed (disabling only the component leaves it running, as routines
// do). An enabling while the previous watch still runs replaces it, so a
// button never watches twice and never clicks twice for one touch.
#pragma once

#include "engine/camera/Camera.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"

namespace towline {

class ColliderRaycastButton : public engine::Button {
 public:
  using engine::Button::Button;

  engine::Ref<engine::Collider> SelfCollider;
  float RaycastMaxDist = 1000.0f;

  virtual void OnClick() {}

  void OnEnable() override;

  // Casts at screen point (x, y) as a touch there would.
  void CastAt(const engine::Vector2& screen);

  template <class V>
  void Visit(V& v) {
    engine::Button::Visit(v);
    v.Field("SelfCollider", SelfCollider);
    v.Field("RaycastMaxDist", RaycastMaxDist);
  }

 private:
  engine::Routine Watch();
  bool FindCamera();
  // The topmost interface element under the point is not the touch surface.
  bool InterfaceHolds(const engine::Vector2& screen) const;

  engine::Ref<engine::Camera> _mainCamera;
  engine::RoutineHandle _watch;
};

}  // namespace towline
