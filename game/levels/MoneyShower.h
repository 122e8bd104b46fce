// A money shower over the road: while the money-shower body's container
// ("TruckBody") stands under it, it pours `moneyInSecond` a second into the
// container after `enableDelay`, one share each physics step, until it is
// empty or the container is full; the container leaving stops it. The
// level's countdown waits while any shower `IsEnable`.
//
// The step share is `moneyInSecond` times the physics step, truncated; a
// step that pours less (the shower's last money, the container's last room)
// becomes the share from then on. A share of 0 pours nothing and stays on.
//
// Mends: a container that is destroyed or made inactive mid-pour gives no
// exit, so the pour checks it each step and switches off (nothing is
// written into a dead container and the level end is not held); a shower
// that is disabled or deactivated mid-pour switches off as well, since its
// pour ends then.
//
// Reports "shower" (name, state: on, off, empty; left: the money left).
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "game/foundation/Sound.h"
#include "game/truck/CollectebleTruck.h"

namespace towline {

class MoneyShower : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  static constexpr int kMoneyInSecond = 500;

  float enableDelay = 0.5f;
  int moneyCount = 1000;
  int moneyInSecond = kMoneyInSecond;
  engine::Ref<engine::ParticleSystem> showerPS;
  engine::Ref<engine::GameObject> noMoneyObject;
  std::vector<engine::Ref<engine::GameObject>> activateOnEnable;
  SoundModule showerSound;

  // Switched on: waiting for the delay or pouring.
  bool IsEnable() const { return _isEnable; }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("enableDelay", enableDelay);
    v.Field("moneyCount", moneyCount);
    v.Field("moneyInSecond", moneyInSecond);
    v.Field("showerPS", showerPS);
    v.Field("noMoneyObject", noMoneyObject);
    v.Field("activateOnEnable", activateOnEnable);
    v.Field("showerSound", showerSound);
  }

 private:
  void SwitchOn();
  void SwitchOff();
  engine::Routine Pour();
  // The container while it is alive and active, else null.
  TruckBody* LiveBody() const;
  void SetEmission(bool on) const;
  void Report(const char* state) const;

  bool _isEnable = false;
  engine::RoutineHandle _showerRoutine;
  engine::Ref<TruckBody> _currentTruckBody;
};

}  // namespace towline
