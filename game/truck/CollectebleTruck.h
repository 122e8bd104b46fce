// The money-shower body car: a car whose price grows with the money poured
// into its body, the body that counts the money, and the pile that shows it.
//
// Mends: `CollectebleTruck.Init` subscribes to its body once however often
// it runs; a body of capacity 0 or less shows a full pile.
#pragma once

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Sound.h"
#include "game/truck/CollectableCar.h"

namespace towline {

class MoneyInBody : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Awake() override;
  void SetHeight(float heightPercent);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("visual", visual);
    v.Field("startPoint", startPoint);
    v.Field("endPoint", endPoint);
    v.Field("maxMoneyObject", maxMoneyObject);
    v.Field("setHeightDuration", setHeightDuration);
    v.Field("maxFillSound", maxFillSound);
  }

  engine::Ref<engine::Transform> visual;
  engine::Ref<engine::Transform> startPoint;
  engine::Ref<engine::Transform> endPoint;
  engine::Ref<engine::GameObject> maxMoneyObject;
  float setHeightDuration = 0.1f;
  SoundModule maxFillSound;

 private:
  engine::Tweener<engine::Vector3> _moveUpTweener;
};

class TruckBody : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  bool IsFull() const { return _currentMoneyCount >= maxMoneyCount; }
  int ClampByCapacity(int count) const;
  void AddMoney(int count);
  int CurrentMoneyCount() const { return _currentMoneyCount; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("maxMoneyCount", maxMoneyCount);
    v.Field("moneyInBody", moneyInBody);
  }

  int maxMoneyCount = 750;
  engine::Ref<MoneyInBody> moneyInBody;
  engine::Event<int> OnChangeMoneyCount;

 private:
  int _currentMoneyCount = 0;
};

class CollectebleTruck : public CollectableCar {
 public:
  using CollectableCar::CollectableCar;

  void Init(engine::Spline* spline, SpeedSource speed) override;

  template <class V>
  void Visit(V& v) {
    CollectableCar::Visit(v);
    v.Field("body", body);
  }

  engine::Ref<TruckBody> body;

 private:
  engine::Ref<TruckBody> _subscribedBody;
};

class PlayerBody : public CollectebleTruck {
 public:
  using CollectebleTruck::CollectebleTruck;

  template <class V>
  void Visit(V& v) {
    CollectebleTruck::Visit(v);
  }
};

}  // namespace towline
