// Money arriving on screen: coins made at the animator and flown to a target,
// spread over `_animationDuration`, at most `_maxCountAnimation` per call.
// When each coin's interval would be longer than a physics step, one coin
// leaves per interval; otherwise they are batched per physics step. The
// caller hears once, when the first coin lands.
//
// Choices and mends:
//  - The schedule is worked out in single precision, as the data gives it.
//    A duration shorter than one physics step batches into a single step
//    (rather than dividing by zero steps).
//  - A flight asked for with no target flies to where the animator stood at
//    the request; with no coin template it makes no coin, but the
//    first-landing call still comes, one fly duration after coin 0 would
//    have left, so callers who count their money from it still count.
//  - The fly sound is set up once per animator and repeats from a flight's
//    start until the last coin of every running flight has left.
//  - The spawn sequences die with the animator; coins already flying land.
#pragma once

#include <functional>

#include "engine/core/GameObject.h"
#include "game/foundation/Sound.h"

namespace towline {

class FlyMoneyAnimator : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using FirstLanding = std::function<void(float)>;

  void PlayAnimation(int count, engine::Transform* target, FirstLanding onEndFlyFirstMoney = {});
  // The same with `moneyPrefab` in place of the default coin.
  void PlayAnimation(int count, engine::Transform* target, FirstLanding onEndFlyFirstMoney,
                     engine::GameObject* moneyPrefab);
  void SetSpawnParent(engine::Transform* parent) { _spawnParent = parent; }

  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_moneyPrafab", _moneyPrafab);
    v.Field("_maxCountAnimation", _maxCountAnimation);
    v.Field("_animationDuration", _animationDuration);
    v.Field("_flyDuration", _flyDuration);
    v.Field("_scaleCoef", _scaleCoef);
    v.Field("_spawnParent", _spawnParent);
    v.Field("_enableAxis", _enableAxis);
    v.Field("_flySound", _flySound);
  }

  engine::Ref<engine::GameObject> _moneyPrafab;
  int _maxCountAnimation = 100;
  float _animationDuration = 0.0f;
  float _flyDuration = 0.0f;
  float _scaleCoef = 0.0f;
  engine::Ref<engine::Transform> _spawnParent;
  engine::Vector3 _enableAxis{1.0f, 1.0f, 1.0f};
  SoundModule _flySound;

 private:
  struct Flight {
    engine::Vector3 start{0.0f};
    engine::Vector3 end{0.0f};
    FirstLanding onFirstLanding;
    engine::Ref<engine::GameObject> prefab;
    float duration = 0.0f;
  };

  void Fly(int count, const engine::Ref<engine::Transform>& target, Flight flight);
  void ReportMissing(const engine::Transform* target, const engine::GameObject* prefab,
                     bool inSequence) const;
  void StartSound();
  void EndSpawns();
  // Coins [first, first + count) of one spawn step.
  void SpawnRange(int first, int count, const Flight& flight) const;
  void Spawn(int index, const Flight& flight) const;

  bool soundReady_ = false;
  int flightsSpawning_ = 0;
};

}  // namespace towline
