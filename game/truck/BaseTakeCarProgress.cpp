/*
 * Runs two kinds of ring over a shared fill bar type and reports how each fill starts, ends or
 * breaks off. For the tow ring, `FillProgress` clears the previous fill, records the holder and
 * starts a routine that waits, then hands over to the bar's tween. `_running` is true only between
 * the reported start and end, which is how a cancel knows whether there is anything to report. The
 * pass ring has neither holders nor a wait, so its fill starts at once.
 */
#include "game/truck/BaseTakeCarProgress.h"

#include <algorithm>
#include <utility>

#include "game/foundation/Extansions.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/ObjectSwitch.h"

namespace towline {
namespace {

float FillOf(const ProgressbarModule& bar) { return bar.image ? bar.image->fillAmount() : 0.0f; }

float WarnedRate(const engine::Object& owner, float rate) {
  // Written as a negation so that a NaN rate warns as well. The rate itself is returned unchanged.
  if (!(rate > 0.0f)) owner.Ctx().log().Warning("Ring fill speed is not above 0: it fills at once");
  return rate;
}

// The name of a ring's holder: its object's, or empty.
std::string HolderName(const engine::Object* holder) {
  if (const auto* c = dynamic_cast<const engine::Component*>(holder)) return c->name();
  if (const auto* g = dynamic_cast<const engine::GameObject*>(holder)) return g->name();
  return {};
}

void ReportRing(const engine::Component& ring, std::string_view car, float fill,
                bool full = false) {
  const std::string& name = ring.name();
  if (full) {
    RunEvents::Report(ring, "ring", {{"car", car}, {"fill", fill}, {"ring", name}, {"full", true}});
    return;
  }
  RunEvents::Report(ring, "ring", {{"car", car}, {"fill", fill}, {"ring", name}});
}

}  // namespace

void BaseTakeCarProgress::SetVisual(bool isTrue) {
  progressbarModule.SetColor(isTrue ? _trueColor : _falseColor);
  SetActiveIfSet(_falseObject, !isTrue);
}

void BaseTakeCarProgress::ShowVisual(bool shown) { SetActiveIfSet(visual, shown); }

float BaseTakeCarProgress::ShownFill() const { return FillOf(progressbarModule); }

float BaseTakeCarProgress::CheckedRate(float rate) const { return WarnedRate(*this, rate); }

void PlayerProgress::Init(Test isCanStartFill) {
  _isCanStartFill = std::move(isCanStartFill);
  progressbarModule.OnMinFillComplete.Add(*this, [this] { ShowVisual(false); });
  progressbarModule.Init(0.0f, 0.0f, 1.0f);
  progressbarModule.OnMaxFillComplete.Add(*this,
                                          [this] { progressbarModule.SetValue(0.0f, 0.0f); });
}

void PlayerProgress::FillProgress(Action onStartFill, Action onFill, const engine::Object* control,
                                  bool isTrue, bool isFull) {
  // Ends any earlier fill or wait, so one fill at a time drives the bar. It must precede the next
  // line because it clears `_isFill`.
  EmptyInstantly();
  _isFill = true;
  // `onFill` runs first, so `IsFill` still answers true inside it, and the holder is released only
  // afterwards.
  Action fill = [this, onFill = std::move(onFill),
                 control = engine::Ref<const engine::Object>(control)] {
    if (onFill) onFill();
    _isFill = false;
    RemoveControl(control.Get());
  };
  // A holder is listed once however often it starts a fill, so a single `EmptyProgress` releases
  // it.
  const bool known = std::any_of(_controlObjects.begin(), _controlObjects.end(),
                                 [control](const auto& held) { return held.Get() == control; });
  if (!known) _controlObjects.emplace_back(control);
  // The name is copied now, so later reports need not reach the holder again.
  _fillRoutine = StartRoutine(
      FillRoutine(std::move(onStartFill), std::move(fill), HolderName(control), isTrue, isFull));
}

engine::Routine PlayerProgress::FillRoutine(Action onStartFill, Action onFill, std::string car,
                                            bool isTrue, bool isFull) {
  // With no test set, the wait ends at its first check.
  co_await engine::WaitUntil([this] { return !_isCanStartFill || _isCanStartFill(); });
  if (onStartFill) onStartFill();
  // `_running` stays false on this path, so a later cancel adds no report after the 1.
  if (isFull) {
    ReportRing(*this, car, 0.0f, true);
    ReportRing(*this, car, 1.0f, true);
    onFill();
    co_return;
  }
  SetVisual(isTrue);
  ShowVisual(true);
  _running = true;
  _runningCar = car;
  ReportRing(*this, car, 0.0f);
  progressbarModule.SetValue(1.0f, CheckedRate(fillProgressSpeed), engine::Ease::Linear, true,
                             [this, onFill = std::move(onFill)] {
                               // Cleared before `onFill`, so a callback that empties or restarts
                               // the ring does not report this finished fill as cut off.
                               _running = false;
                               ReportRing(*this, _runningCar, 1.0f);
                               onFill();
                             });
}

void PlayerProgress::ReportCancel() {
  if (!_running) return;
  _running = false;
  ReportRing(*this, _runningCar, ShownFill());
}

void PlayerProgress::RemoveControl(const engine::Object* control) {
  std::erase_if(_controlObjects, [control](const auto& held) { return held.Get() == control; });
}

void PlayerProgress::EmptyProgress(const engine::Object* control, Action onStartEmpty) {
  RemoveControl(control);
  // With two holders, the first call leaves one and returns with the fill still running; the
  // second call empties the ring.
  if (!_controlObjects.empty()) return;
  _isFill = false;
  if (onStartEmpty) onStartEmpty();
  // The report reads the fill still shown, so it comes before the bar is sent to 0.
  ReportCancel();
  StopRoutine(_fillRoutine);
  progressbarModule.StopFill();
  progressbarModule.SetValue(0.0f, CheckedRate(fillProgressSpeed), engine::Ease::Linear, true);
}

void PlayerProgress::EmptyInstantly() {
  _isFill = false;
  ReportCancel();
  StopRoutine(_fillRoutine);
  progressbarModule.StopFill();
  progressbarModule.Init(0.0f, 0.0f, 1.0f);
}

void PassBarrierProgress::Start() {
  // This bar runs from 0 to 100, while `Fill` and the reports use the image's 0 to 1.
  BarrierPassProgress.Init(0.0f, 0.0f, 100.0f);
  BarrierPassProgress.OnMinFillComplete.Add(*this, [this] { ShowVisual(false); });
}

void PassBarrierProgress::ShowVisual(bool shown) { SetActiveIfSet(Visual, shown); }

float PassBarrierProgress::Fill() const { return FillOf(BarrierPassProgress); }

void PassBarrierProgress::FillProgress(Action onEndFill) {
  ShowVisual(true);
  // A restart during a fill closes the old one in the reports, at the fill it reached, before the
  // bar is reset.
  if (_running) ReportRing(*this, "", Fill());
  BarrierPassProgress.SetValue(0.0f);
  _running = true;
  ReportRing(*this, "", 0.0f);
  BarrierPassProgress.SetValue(100.0f, WarnedRate(*this, FillSpeed), engine::Ease::Linear, true,
                               [this, onEndFill = std::move(onEndFill)] {
                                 _running = false;
                                 ReportRing(*this, "", 1.0f);
                                 if (onEndFill) onEndFill();
                                 // Hidden after the callback, so the ring is still showing while
                                 // `onEndFill` runs.
                                 ShowVisual(false);
                               });
}

void PassBarrierProgress::EmptyProgress(bool instantly) {
  if (_running) ReportRing(*this, "", Fill());
  // Once cleared, a second call reports nothing. Hiding is left to the minimum handler that
  // `Start` added.
  _running = false;
  BarrierPassProgress.StopFill();
  if (instantly) {
    BarrierPassProgress.SetValue(0.0f, 0.0f);
    return;
  }
  BarrierPassProgress.SetValue(0.0f, WarnedRate(*this, FillSpeed), engine::Ease::Linear, true);
}

}  // namespace towline
