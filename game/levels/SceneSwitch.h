// The boot scene's loading bar and the load of the game scene. The bar runs
// on 0..1 in two shares: a timed phase of `Delay` seconds, tweened linearly
// to the delay share d, then the load phase, which follows the scene load's
// progress p as clamp(d + p * 0.9 / l, 0, 1) every frame (l the load share).
// A background load runs at high loading priority and sets it back to below
// normal when it completes; the game scene replaces the boot scene.
//
// Reports "boot" with the phase ("delay", "load", "done") and the bar. A
// direct load is done once it is asked (it happens at the frame's end).
//
// Mends:
//  - A `Delay` and `_approximateLoadingTime` that sum to 0 or less give
//    d 0, l 1 instead of shares that are not numbers.
//  - With a load share of 0 the bar holds at d instead of becoming not a
//    number at progress 0.
//  - Destroyed while its background load runs (also by that load itself),
//    the switch sets the priority back.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/SceneIndex.h"
#include "engine/data/SceneManager.h"
#include "game/foundation/ProgressbarModule.h"

namespace towline {

class SceneSwitch : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  struct Shares {
    float delay = 0.0f;
    float load = 1.0f;
  };
  static Shares SharesOf(float delay, float approximateLoadingTime);
  // The bar during the load phase at load progress `progress`.
  static float LoadBar(Shares shares, float progress);

  float Delay = 0.0f;
  ProgressbarModule _progressbarModule;
  float _approximateLoadingTime = 1.0f;
  bool isAsync = false;
  engine::SceneIndex gameSceneIndex;  // an index or, in data, a scene name

  // The background load under way or done; null before it starts.
  const engine::SceneLoadOperation* Operation() const { return _operation.get(); }

  void Awake() override;
  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("Delay", Delay);
    v.Field("_progressbarModule", _progressbarModule);
    v.Field("_approximateLoadingTime", _approximateLoadingTime);
    v.Field("isAsync", isAsync);
    v.Field("gameSceneIndex", gameSceneIndex);
  }

 private:
  engine::Routine LoadRoutine();
  void SetBar(float value);
  // Ends a background load: the priority goes back, and a completed load
  // is reported once.
  void EndLoad();
  void Report(const char* phase);

  std::shared_ptr<engine::SceneLoadOperation> _operation;
  bool _loading = false;
  float _bar = 0.0f;
};

}  // namespace towline
