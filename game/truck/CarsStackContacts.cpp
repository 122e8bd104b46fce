// The stack's price operations and contact rules.
#include <algorithm>

#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/Obstacle.h"
#include "game/truck/CarsStack.h"
#include "game/truck/PriceLoss.h"

namespace towline {
namespace {

// Push directions are measured from the car's body when it has one, otherwise from its root
// transform.
engine::Vector3 BodyPosition(const CollectableCar& car) {
  const engine::Transform* body = car._carBase();
  return body != nullptr ? body->position() : car.transform().position();
}

// The normalised difference, or zero for points 1e-5 apart or closer.
engine::Vector3 Direction(const engine::Vector3& from, const engine::Vector3& to) {
  return engine::math::Normalize(to - from);
}

// The trace needs a label for each obstacle, so the object's name stands in when there is no
// analytics id.
std::string Kind(const Obstacle& obstacle) {
  return obstacle.AnalyticsId().value_or(obstacle.name());
}

// Game over outranks the other effects. Without it the rule's own effect is named only when
// `hadCars` holds; the side contact passes whether the count fell, so a VIP front car that stayed
// gives "none".
const char* ContactEffect(bool hadCars, bool gameOver, const char* applied) {
  if (gameOver) return "game_over";
  return hadCars ? applied : "none";
}

}  // namespace

// ---- prices ----

int CarsStack::LosePercentCarPrice(CollectableCar& car, float percent, bool isDeform) {
  const int loss = PriceLoss(car.Price(), percent);
  car.RemovePrice(loss, true);
  if (isDeform) car.DeformCar(percent);
  return loss;
}

// "First" is the car at the front of the chain, the last live one in the list; with no car the
// loss is 0.
int CarsStack::LosePercentFirstCarPrice(float percent) {
  CollectableCar* front = FrontCar();
  return front != nullptr ? LosePercentCarPrice(*front, percent, true) : 0;
}

int CarsStack::LosePercentAllCarsPrice(float percent, bool isDeform) {
  int lost = 0;
  for (const auto& car : CollectedCars()) lost += LosePercentCarPrice(*car, percent, isDeform);
  return lost;
}

// Takes a fixed sum from the cars, starting at the tail. With prices 30, 50 and 80 and 60 to pay,
// the first gives 30, the second 30 and the third is not touched. A sum above the total leaves the
// rest uncollected, and with no cars the stack's own price is reduced instead.
void CarsStack::LostFisrtCarPrice(int priceLost, bool playAnim) {
  if (priceLost <= 0) return;
  const CarList cars = CollectedCars();
  if (cars.empty()) {
    ChangePrice(-priceLost);
    return;
  }
  int due = priceLost;
  for (const auto& car : cars) {
    if (due <= 0) break;
    // `due` is above 0 here, as the clamp's bounds require; a car with a negative price gives
    // nothing.
    const int taken = std::clamp(car->Price(), 0, due);
    car->RemovePrice(taken, playAnim);
    due -= taken;
  }
}

// ---- contacts ----

void CarsStack::SideContact(Obstacle& obstacle) {
  const auto& rules = obstacle.PlayerSideCollisionSettings();
  CollectableCar* front = FrontCar();
  // Read before the knock-off, so that the comparison at the end shows whether a car really left.
  const int countBefore = Count();
  int lost = 0;
  if (front != nullptr) {
    const engine::Vector3 body = BodyPosition(*front);
    const float force = obstacle.PushForce();
    const engine::Vector3 behind = Direction(obstacle.transform().position(), body) * force;
    // With `All`, the front car is pushed away from the obstacle's direction point and the cars
    // behind it away from the obstacle's centre. A single knock-off uses the centre.
    const engine::Vector3 first = Direction(obstacle.DirectionPoint().position(), body) * force;
    lost = rules.LoseCarCount() == LoseCarCount::All ? RemoveAllCarsAfterCar(*front, behind, first)
                                                     : RemoveCar(*front, behind);
    SendCrash("side", obstacle.AnalyticsId(), lost);
  }
  // Label and crash flag are read before `EndContact`, which crashes and hits the obstacle and may
  // change it.
  const std::string kind = Kind(obstacle);
  const bool crashed = rules.CrashObstacle();
  const bool over = EndContact(obstacle, rules, front == nullptr);
  ReportContact(kind, ContactEffect(Count() < countBefore, over, "knock_off"), lost, "side",
                crashed);
}

void CarsStack::FrontContact(Obstacle& obstacle) {
  const auto& rules = obstacle.PlayerFrontCollisionSettings();
  CollectableCar* front = FrontCar();
  // The totals before and after give the money really lost, which can differ from the computed
  // `lost` sent with the crash event.
  const int before = TotalPrice();
  if (front != nullptr) {
    const int lost = rules.LoseCarCount() == LoseCarCount::All
                         ? LosePercentAllCarsPrice(rules.DamageCost(), true)
                         : LosePercentCarPrice(*front, rules.DamageCost(), true);
    SendCrash("front", obstacle.AnalyticsId(), lost);
  }
  const int value = before - TotalPrice();
  const std::string kind = Kind(obstacle);
  const bool crashed = rules.CrashObstacle();
  const bool over = EndContact(obstacle, rules, front == nullptr);
  ReportContact(kind, ContactEffect(front != nullptr, over, "price"), value, "front", crashed);
}

bool CarsStack::EndContact(Obstacle& obstacle, const PlayerCollisionSettings& rules,
                           bool wasEmpty) {
  // `wasEmpty` has to come from the caller, because the knock-off may have emptied the stack by
  // now. Game over is raised before the obstacle reacts.
  const bool over = wasEmpty && rules.GameOverOnEmptyStack();
  if (over) OnGameOver.Invoke();
  CrashAndHit(obstacle, rules,
              Direction(obstacle.DirectionPoint().position(), transform().position()));
  return over;
}

void CarsStack::CrashAndHit(Obstacle& obstacle, const CollisionSettings& rules,
                            const engine::Vector3& direction) {
  // The force comes from the contact's rules, unlike the push on cars, which uses the obstacle's
  // own force. The hit follows whether or not the obstacle crashes.
  if (rules.CrashObstacle()) obstacle.Crash(direction * rules.PushForce());
  obstacle.Hit();
}

void CarsStack::EnterCarToObstacle(Obstacle& obstacle, CollectableCar& car) {
  const auto& rules = obstacle.CollectableCarCollisionSettings();
  // Id, label and direction are taken while obstacle and car are still as they met; the steps
  // below move or change both.
  const std::optional<std::string> id = obstacle.AnalyticsId();
  const std::string kind = Kind(obstacle);
  const engine::Vector3 direction = Direction(obstacle.transform().position(), BodyPosition(car));
  const engine::Vector3 push = direction * obstacle.PushForce();
  // A VIP car is not knocked off, so the obstacle is told to stop instead.
  if (car.IsRv()) DynamicObstacle::StopOnCarRV(obstacle);
  const int countBefore = Count();
  // `RemoveCar` reads this field when it reports each loss. It must be set back afterwards, since
  // the side contact relies on finding "side" there.
  _lossReason = "stack";
  const int lost = rules.LoseCarCount() == LoseCarCount::All
                       ? RemoveAllCarsAfterCar(car, push, push)
                       : RemoveCar(car, push);
  _lossReason = "side";
  const bool crashed = rules.CrashObstacle();
  CrashAndHit(obstacle, rules, direction);
  // With `All`, a hit car worth 100 and one behind it worth 50 send 100 here, while the trace
  // below gets 150.
  SendCrash("stack", id, car.Price());
  ReportContact(kind, Count() < countBefore ? "knock_off" : "none", lost, "stack", crashed);
}

// A bump costs money and dents the car but removes nothing, and there is no obstacle to crash or
// hit. The price is read after `EnterHummock`, so the traced value covers only the loss taken
// here.
void CarsStack::EnterCarToHummock(Hummock& hummock, CollectableCar& car) {
  car.EnterHummock(hummock);
  const int before = car.Price();
  const int loss = LosePercentCarPrice(car, hummock.DamageCost(), true);
  SendCrash("front", hummock.AnalyticsId(), loss);
  const std::string& id = hummock.AnalyticsId();
  ReportContact(id.empty() ? hummock.name() : id, "price", before - car.Price(), "bump", false);
}

// Sums live hooked cars only; the stack's own price is not part of it.
int CarsStack::TotalPrice() const {
  int total = 0;
  for (const auto& car : CollectedCars()) total += car->Price();
  return total;
}

void CarsStack::ReportContact(const std::string& kind, const char* effect, int value,
                              const char* contact, bool crashed) {
  RunEvents::Report(*this, "obstacle",
                    {{"kind", kind},
                     {"effect", effect},
                     {"value", value},
                     {"contact", contact},
                     {"crashed", crashed}});
}

void CarsStack::SendCrash(const char* type, const std::optional<std::string>& obstacle,
                          int moneyLost) {
  AnalyticsEvents* analytics = AnalyticsEvents::Instance(Ctx());
  if (analytics == nullptr) return;
  // The level source is empty until `Init` sets it, and calling an empty `std::function` throws,
  // so level 0 is sent until then.
  analytics->CrashEvent(CurrentLevelNum ? CurrentLevelNum() : 0, std::string(type), obstacle,
                        moneyLost);
}

}  // namespace towline
