// The rings that fill while the truck stands: the tow ring that hooks a car
// (`PlayerProgress`) and the pass ring of toll barriers, gift boxes and
// passenger stops (`PassBarrierProgress`). Fills and empties are tweens of
// the ring's fill bar stepped with physics.
//
// Tow ring: a fill waits, frame by frame, until the truck may fill, calls
// `onStartFill`, then either calls `onFill` at once (a full stack: no ring
// shown) or shows the ring and fills it at `fillProgressSpeed` fractions per
// second. A completed fill asks the bar back to 0, runs `onFill`, and the
// ring hides when that reset lands, one physics step later. The holders
// (cars) that keep a ring survive `EmptyInstantly`; only `EmptyProgress` and
// `ResetControls` let them go, and the ring empties once none is left.
//
// A fill rate of 0 or less completes at the first physics step, with a
// warning, instead of never.
//
// Both rings report "ring" (car, fill, ring: the ring object's name; car
// empty for the pass ring) when a fill starts (0), ends (1), or is cut off
// before its end (the fill reached). The tow ring's full-stack path reports
// its start and end with `full`. A fill that never started reports nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/foundation/ProgressbarModule.h"
#include "game/truck/LookAtCamera.h"

namespace towline {

class BaseTakeCarProgress : public LookAtCamera {
 public:
  using LookAtCamera::LookAtCamera;

  // The ring's colour, and the forbidden mark shown exactly when false.
  void SetVisual(bool isTrue);

  template <class V>
  void Visit(V& v) {
    LookAtCamera::Visit(v);
    v.Field("progressbarModule", progressbarModule);
    v.Field("visual", visual);
    v.Field("_trueColor", _trueColor);
    v.Field("_falseColor", _falseColor);
    v.Field("_falseObject", _falseObject);
  }

  ProgressbarModule progressbarModule;
  engine::Ref<engine::GameObject> visual;
  engine::Color _trueColor = engine::Color::White();
  engine::Color _falseColor = engine::Color::White();
  engine::Ref<engine::GameObject> _falseObject;

 protected:
  void ShowVisual(bool shown);
  // The fill shown, 0 to 1.
  float ShownFill() const;
  // The rate to fill at; a rate of 0 or less warns (it completes at once).
  float CheckedRate(float rate) const;
};

class PlayerProgress : public BaseTakeCarProgress {
 public:
  using BaseTakeCarProgress::BaseTakeCarProgress;
  using Action = std::function<void()>;
  using Test = std::function<bool()>;

  void Init(Test isCanStartFill);
  void FillProgress(Action onStartFill, Action onFill, const engine::Object* control, bool isTrue,
                    bool isFull);
  void EmptyProgress(const engine::Object* control, Action onStartEmpty);
  void EmptyInstantly();
  void ResetControls() { _controlObjects.clear(); }
  void SetFillSpeed(float speed) { fillProgressSpeed = speed; }

  bool IsFill() const { return _isFill; }
  float Fill() const { return ShownFill(); }
  std::size_t ControlCount() const { return _controlObjects.size(); }

  template <class V>
  void Visit(V& v) {
    BaseTakeCarProgress::Visit(v);
    v.Field("fillProgressSpeed", fillProgressSpeed);
  }

  float fillProgressSpeed = 1.0f;

 private:
  engine::Routine FillRoutine(Action onStartFill, Action onFill, std::string car, bool isTrue,
                              bool isFull);
  void RemoveControl(const engine::Object* control);
  // Reports a running fill cut off at the fill it reached.
  void ReportCancel();

  bool _isFill = false;
  Test _isCanStartFill;
  engine::RoutineHandle _fillRoutine;
  std::vector<engine::Ref<const engine::Object>> _controlObjects;
  // The car of the fill shown now, while one runs.
  bool _running = false;
  std::string _runningCar;
};

class PassBarrierProgress : public LookAtCamera {
 public:
  using LookAtCamera::LookAtCamera;
  using Action = std::function<void()>;

  void Start() override;
  void FillProgress(Action onEndFill);
  void EmptyProgress(bool instantly);

  // The fill shown, 0 to 1.
  float Fill() const;

  template <class V>
  void Visit(V& v) {
    LookAtCamera::Visit(v);
    v.Field("BarrierPassProgress", BarrierPassProgress);
    v.Field("Visual", Visual);
    v.Field("FillSpeed", FillSpeed);
  }

  ProgressbarModule BarrierPassProgress;
  engine::Ref<engine::GameObject> Visual;
  float FillSpeed = 0.0f;

 private:
  void ShowVisual(bool shown);

  bool _running = false;
};

}  // namespace towline
