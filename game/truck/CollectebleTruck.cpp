/*
 * Turns money poured into a truck body into car price and a rising pile. AddMoney updates the
 * count, raises OnChangeMoneyCount, which Init has tied to AddPrice, and then sets the pile
 * height, so listeners run before the pile moves. AddMoney applies no limit itself;
 * ClampByCapacity works out how much fits.
 */
#include "game/truck/CollectebleTruck.h"

#include <algorithm>

#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/Extansions.h"

namespace towline {

void MoneyInBody::Awake() {
  maxFillSound.Init(*this);
  engine::Transform* pile = visual.Get();
  if (pile == nullptr) return;
  _moveUpTweener = engine::DOLocalMove(*pile, pile->localPosition(), setHeightDuration)
                       .SetEase(engine::Ease::Linear)
                       .SetAutoKill(false)
                       .SetPaused(true);
}

void MoneyInBody::SetHeight(float heightPercent) {
  engine::Transform* pile = visual.Get();
  if (pile != nullptr && startPoint && endPoint) {
    // A body holding 375 of 750 gives 0.5, which puts the pile midway between the two points.
    const float t = std::clamp(heightPercent, 0.0f, 1.0f);
    const engine::Vector3 target =
        engine::math::Lerp(startPoint->localPosition(), endPoint->localPosition(), t);
    _moveUpTweener.ChangeEndValue(target, true);
    _moveUpTweener.Restart();
  }
  if (pile != nullptr) pile->gameObject().SetActive(!Extansions::IsEqFloat(heightPercent, 0.0f));
  const bool full = Extansions::IsEqFloat(heightPercent, 1.0f);
  if (maxMoneyObject) maxMoneyObject->SetActive(full);
  if (full) maxFillSound.PlayOnce();
}

// With 700 of 750 held, 100 becomes 50, and -800 becomes -700, which empties the body.
int TruckBody::ClampByCapacity(int count) const {
  // Not std::clamp: a capacity below 0 gives bounds in the wrong order.
  return std::min(std::max(count, -_currentMoneyCount), maxMoneyCount - _currentMoneyCount);
}

void TruckBody::AddMoney(int count) {
  _currentMoneyCount += count;
  OnChangeMoneyCount.Invoke(count);
  // The casts keep the fraction; integer division would give 0 until the body is full.
  const float height =
      maxMoneyCount > 0 ? static_cast<float>(_currentMoneyCount) / static_cast<float>(maxMoneyCount)
                        : 1.0f;
  if (moneyInBody) moneyInBody->SetHeight(height);
}

void CollectebleTruck::Init(engine::Spline* spline, SpeedSource speed) {
  // Runs on every call, so a repeated Init still updates the spline and speed.
  CollectableCar::Init(spline, std::move(speed));
  TruckBody* target = body.Get();
  if (target == nullptr || _subscribedBody == target) return;
  _subscribedBody = target;
  target->OnChangeMoneyCount.Add(*this, [this](int count) { AddPrice(count); });
}

}  // namespace towline
