/*
 * Places an element from its target's width, once on enable and then from a coroutine that calls
 * the virtual Step and waits Period seconds. Subclasses supply the placement, the period and the
 * reference check.
 */
#include "game/interface/TransformationIcon.h"

#include "engine/core/Context.h"

namespace towline {

void IconLayout::OnEnable() {
  if (!HasReferences()) {
    if (!_complained) {
      Ctx().log().Error(name() + ": a layout reference is unset; nothing is placed");
    }
    _complained = true;
    return;
  }
  RetransObject();
  // Stopping the earlier repeat first keeps two loops from running on one element.
  StopRoutine(_routine);
  if (toUpdate) _routine = StartRoutine(Repeat());
}

void IconLayout::OnDisable() { StopRoutine(_routine); }

engine::Routine IconLayout::Repeat() {
  while (true) {
    // The check is made each round because a referenced object can go away during the wait; the
    // loop then ends.
    if (!HasReferences()) co_return;
    Step();
    co_await engine::WaitSeconds(Period());
  }
}

void TransformIconLayout::RetransObject() {
  if (!HasReferences()) return;
  const engine::Vector3 at = transformationObject->localPosition();
  transformationObject->SetLocalPosition({PlacedX(), at.y, 0.0f});
}

void TransformationSprite::RescaleSprite() {
  if (!HasReferences()) return;
  // With offsetSprite 1, multSprite 2 and a local x of 3 the height is 7. Step calls this before
  // placing, so x is still the one from the previous placement.
  const float height = offsetSprite + transformationObject->localPosition().x * multSprite;
  scalableSprite->size = {scalableSprite->size.x, height};
}

void TransformationSprite::Step() {
  RescaleSprite();
  RetransObject();
}

void TransformationIconRect::RetransObject() {
  if (!HasReferences()) return;
  transformationObject->anchoredPosition = {PlacedX(), transformationObject->anchoredPosition.y};
}

}  // namespace towline
