// The stack's price operations and contact rules.
#include <algorithm>

#include "game/foundation/AnalyticsEvents.h"
#include "game/levels/Obstacle.h"
#include "game/truck/CarsStack.h"
#include "game/truck/PriceLoss.h"

namespace towline {
namespace {

engine::Vector3 BodyPosition(const CollectableCar& car) {
  const engine::Transform* body = car._carBase();
  return body != nullptr ? body->position() : car.transform().position();
}

// The normalised difference, or zero for points 1e-5 apart or closer.
engine::Vector3 Direction(const engine::Vector3& from, const engine::Vector3& to) {
  return engine::math::Normalize(to - from);
}

}  // namespace

// ---- prices ----

int CarsStack::LosePercentCarPrice(CollectableCar& car, float percent, bool isDeform) {
  const int loss = PriceLoss(car.Price(), percent);
  car.RemovePrice(loss, true);
  if (isDeform) car.DeformCar(percent);
  return loss;
}

int CarsStack::LosePercentFirstCarPrice(float percent) {
  CollectableCar* front = FrontCar();
  return front != nullptr ? LosePercentCarPrice(*front, percent, true) : 0;
}

int CarsStack::LosePercentAllCarsPrice(float percent, bool isDeform) {
  int lost = 0;
  for (const auto& car : CollectedCars()) lost += LosePercentCarPrice(*car, percent, isDeform);
  return lost;
}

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
    const int taken = std::clamp(car->Price(), 0, due);
    car->RemovePrice(taken, playAnim);
    due -= taken;
  }
}

// ---- contacts ----

void CarsStack::SideContact(Obstacle& obstacle) {
  const auto& rules = obstacle.PlayerSideCollisionSettings();
  CollectableCar* front = FrontCar();
  if (front != nullptr) {
    const engine::Vector3 body = BodyPosition(*front);
    const float force = obstacle.PushForce();
    const engine::Vector3 behind = Direction(obstacle.transform().position(), body) * force;
    const engine::Vector3 first = Direction(obstacle.DirectionPoint().position(), body) * force;
    const int lost = rules.LoseCarCount() == LoseCarCount::All
                         ? RemoveAllCarsAfterCar(*front, behind, first)
                         : RemoveCar(*front, behind);
    SendCrash("side", obstacle.AnalyticsId(), lost);
  }
  EndContact(obstacle, rules, front == nullptr);
}

void CarsStack::FrontContact(Obstacle& obstacle) {
  const auto& rules = obstacle.PlayerFrontCollisionSettings();
  CollectableCar* front = FrontCar();
  if (front != nullptr) {
    const int lost = rules.LoseCarCount() == LoseCarCount::All
                         ? LosePercentAllCarsPrice(rules.DamageCost(), true)
                         : LosePercentCarPrice(*front, rules.DamageCost(), true);
    SendCrash("front", obstacle.AnalyticsId(), lost);
  }
  EndContact(obstacle, rules, front == nullptr);
}

void CarsStack::EndContact(Obstacle& obstacle, const PlayerCollisionSettings& rules,
                           bool wasEmpty) {
  if (wasEmpty && rules.GameOverOnEmptyStack()) OnGameOver.Invoke();
  CrashAndHit(obstacle, rules,
              Direction(obstacle.DirectionPoint().position(), transform().position()));
}

void CarsStack::CrashAndHit(Obstacle& obstacle, const CollisionSettings& rules,
                            const engine::Vector3& direction) {
  if (rules.CrashObstacle()) obstacle.Crash(direction * rules.PushForce());
  obstacle.Hit();
}

void CarsStack::EnterCarToObstacle(Obstacle& obstacle, CollectableCar& car) {
  const auto& rules = obstacle.CollectableCarCollisionSettings();
  const std::optional<std::string> id = obstacle.AnalyticsId();
  const engine::Vector3 direction = Direction(obstacle.transform().position(), BodyPosition(car));
  const engine::Vector3 push = direction * obstacle.PushForce();
  if (rules.LoseCarCount() == LoseCarCount::All) {
    RemoveAllCarsAfterCar(car, push, push);
  } else {
    RemoveCar(car, push);
  }
  CrashAndHit(obstacle, rules, direction);
  SendCrash("stack", id, car.Price());
}

void CarsStack::EnterCarToHummock(Hummock& hummock, CollectableCar& car) {
  car.EnterHummock(hummock);
  const int loss = LosePercentCarPrice(car, hummock.DamageCost(), true);
  SendCrash("front", hummock.AnalyticsId(), loss);
}

void CarsStack::SendCrash(const char* type, const std::optional<std::string>& obstacle,
                          int moneyLost) {
  AnalyticsEvents* analytics = AnalyticsEvents::Instance(Ctx());
  if (analytics == nullptr) return;
  analytics->CrashEvent(CurrentLevelNum ? CurrentLevelNum() : 0, std::string(type), obstacle,
                        moneyLost);
}

}  // namespace towline
