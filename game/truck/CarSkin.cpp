/*
 * Applies a car's state changes to the parts of its model, skipping references that are unset.
 * `Awake` must record the bow's pose before `SetBowParent` uses it, and `InitSkin` must supply the
 * two outline colours before `EnableHighlight` picks one.
 */
#include "game/truck/CarSkin.h"

namespace towline {

void CarSkin::Awake() {
  if (engine::Transform* bow = emptyBow.Get()) {
    _startBowPosition = bow->position();
    _startBowRotation = bow->eulerAngles();
  }
}

engine::Transform& CarSkin::CraneTakePoint() const {
  // A look without its own take point is lifted by its root transform.
  return craneTakePoint ? *craneTakePoint : transform();
}

void CarSkin::InitSkin(const engine::Color& highlightedOutlineColor,
                       const engine::Color& defaultOutlineColor, bool isForbid) {
  // The colours are only stored here; the outline changes at the next `EnableHighlight`.
  _highlightedOutlineColor = highlightedOutlineColor;
  _defaultOutlineColor = defaultOutlineColor;
  for (const auto& wheel : _wheels) {
    if (wheel) wheel->Init();
  }
  for (const auto& object : notForbidObjects) {
    if (object) object->SetActive(!isForbid);
  }
}

void CarSkin::SetBowParent(engine::Transform* parent) {
  engine::Transform* bow = emptyBow.Get();
  if (bow == nullptr) return;
  bow->SetParent(parent);
  bow->gameObject().SetActive(true);
  // The world pose is set after the parent changes, so the bow lands where it stood at `Awake`,
  // however far the car has moved.
  bow->SetPosition(_startBowPosition);
  bow->SetEulerAngles(_startBowRotation);
}

void CarSkin::DeactivateNotTakeVisuals() {
  for (const auto& object : notTakeStateVisuals) {
    if (object) object->SetActive(false);
  }
}

void CarSkin::DeactivateDeformableCollider() {
  ForEachPart([](DeformablePart& part) { part.DeactivateCollider(); });
}

void CarSkin::WheelsRotateAnimation(float speed) {
  for (const auto& wheel : _wheels) {
    if (wheel) wheel->RotateAnimation(speed);
  }
}

void CarSkin::SetActiveDeformableState(bool isActive) {
  ForEachPart([isActive](DeformablePart& part) { part.SetActive(isActive); });
}

void CarSkin::ThrowOutDeformables() {
  ForEachPart([](DeformablePart& part) { part.ThrowOut(); });
}

void CarSkin::RemoveConstrainsDeformables() {
  // The flag covers only the deformable parts; the plain bodies below are released to gravity
  // either way.
  if (_disableConstrainsOnPress) {
    ForEachPart([](DeformablePart& part) { part.RemoveConstrains(); });
  }
  for (const auto& body : _notDeformableRigidbodies) {
    if (!body) continue;
    body->isKinematic = false;
    body->useGravity = true;
    body->constraints = engine::kConstraintsNone;
  }
}

void CarSkin::EnableHighlight(bool enable) {
  // Kept even when the look has no outline, so `OutlineColor` still gives the current choice.
  _outlineColor = enable ? _highlightedOutlineColor : _defaultOutlineColor;
  if (_carVisualsOutline) _carVisualsOutline->color = _outlineColor;
}

}  // namespace towline
