#include "game/interface/ColliderRaycastButton.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/foundation/RunEvents.h"

namespace towline {

void ColliderRaycastButton::OnEnable() {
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
    if (input.touchCount() > 0) {
      const engine::Touch& first = input.GetTouch(0);
      if (first.phase == engine::TouchPhase::Began) CastAt(first.position);
    } else if (mouseDown) {
      CastAt(mouse);
    }
    co_await engine::NextFrame();
  }
}

void ColliderRaycastButton::CastAt(const engine::Vector2& screen) {
  if (!SelfCollider) SelfCollider = GetComponent<engine::Collider>();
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
    if (collider != SelfCollider.Get()) return;
    engine::Ref<ColliderRaycastButton> self(this);
    RunEvents::Report(*this, "button_click", {{"name", name()}});
    onClick.Invoke(Ctx());
    if (self.IsAlive()) OnClick();
    return;
  }
}

}  // namespace towline
