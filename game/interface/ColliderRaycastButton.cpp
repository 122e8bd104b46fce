/*
 * Turns a touch or mouse press into a click on a 3D collider. Each enabled button runs its own
 * watch and its own cast, and compares the nearest collider button on the ray with itself, so
 * buttons need no shared arbiter. The watch finds the camera first, then polls the input each
 * frame.
 */
#include "game/interface/ColliderRaycastButton.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/TouchController.h"

namespace towline {

void ColliderRaycastButton::OnEnable() {
  // Stopping the old watch first keeps a repeated enabling from leaving two loops that would both
  // cast for one touch.
  Ctx().routines().Stop(_watch);
  _watch = StartRoutine(Watch());
  engine::Button::OnEnable();
}

bool ColliderRaycastButton::FindCamera() {
  if (!_mainCamera.IsAlive()) _mainCamera = engine::Camera::main(Ctx());
  return _mainCamera.IsAlive();
}

engine::Routine ColliderRaycastButton::Watch() {
  while (!FindCamera()) co_await engine::NextFrame();
  engine::Input& input = Ctx().Get<engine::Input>();
  while (true) {
    const bool mouseDown = input.GetMouseButtonDown(0);
    const engine::Vector2 mouse = input.mousePosition();
    // The mouse counts just when there are no touches, so a press reported as both touch and mouse
    // casts once.
    if (input.touchCount() > 0) {
      const engine::Touch& first = input.GetTouch(0);
      if (first.phase == engine::TouchPhase::Began) CastAt(first.position);
    } else if (mouseDown) {
      CastAt(mouse);
    }
    co_await engine::NextFrame();
  }
}

bool ColliderRaycastButton::InterfaceHolds(const engine::Vector2& screen) const {
  const engine::EventSystem* events = Ctx().Find<engine::EventSystem>();
  const engine::GameObject* top = events != nullptr ? events->TopmostAt(screen) : nullptr;
  // No element under the point, or one inside a `TouchController`, leaves the tap to the world.
  return top != nullptr && top->GetComponentInParent<TouchController>() == nullptr;
}

void ColliderRaycastButton::CastAt(const engine::Vector2& screen) {
  if (!SelfCollider) SelfCollider = GetComponent<engine::Collider>();
  // A tap on a window or button over the world (the shop, the settings) is
  // the interface's, not the parked car's behind it.
  if (InterfaceHolds(screen)) return;
  if (!FindCamera()) return;
  engine::Camera& camera = *_mainCamera;
  const engine::Ray ray = camera.ScreenPointToRay(engine::Vector3(screen, 0.0f));
  std::vector<engine::RaycastHit> hits =
      Ctx().Get<engine::PhysicsWorld>().RaycastAll(ray, RaycastMaxDist);
  const engine::Vector3 eye = camera.transform().position();
  std::stable_sort(hits.begin(), hits.end(), [&eye](const auto& a, const auto& b) {
    return engine::math::Distance(eye, a.point) < engine::math::Distance(eye, b.point);
  });
  for (const engine::RaycastHit& hit : hits) {
    engine::Collider* collider = hit.collider.Get();
    if (collider == nullptr || collider->GetComponent<ColliderRaycastButton>() == nullptr) continue;
    // Say a plain wall is hit at distance 3, another button at 5 and this one at 8: the wall is
    // skipped, the other button ends the walk here, and that button's own cast clicks it.
    if (collider != SelfCollider.Get()) return;
    // A click listener may destroy this button, so `OnClick` runs after a check through the
    // reference.
    engine::Ref<ColliderRaycastButton> self(this);
    RunEvents::Report(*this, "button_click", {{"name", name()}});
    onClick.Invoke(Ctx());
    if (self.IsAlive()) OnClick();
    return;
  }
}

}  // namespace towline
