#include "game/truck/BaseTakeCarProgress.h"

#include <algorithm>
#include <utility>

#include "game/foundation/Extansions.h"
#include "game/truck/ObjectSwitch.h"

namespace towline {
namespace {

float FillOf(const ProgressbarModule& bar) { return bar.image ? bar.image->fillAmount() : 0.0f; }

float WarnedRate(const engine::Object& owner, float rate) {
  if (!(rate > 0.0f)) owner.Ctx().log().Warning("Ring fill speed is not above 0: it fills at once");
  return rate;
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
  EmptyInstantly();
  _isFill = true;
  Action fill = [this, onFill = std::move(onFill),
                 control = engine::Ref<const engine::Object>(control)] {
    if (onFill) onFill();
    _isFill = false;
    RemoveControl(control.Get());
  };
  const bool known = std::any_of(_controlObjects.begin(), _controlObjects.end(),
                                 [control](const auto& held) { return held.Get() == control; });
  if (!known) _controlObjects.emplace_back(control);
  _fillRoutine = StartRoutine(FillRoutine(std::move(onStartFill), std::move(fill), isTrue, isFull));
}

engine::Routine PlayerProgress::FillRoutine(Action onStartFill, Action onFill, bool isTrue,
                                            bool isFull) {
  co_await engine::WaitUntil([this] { return !_isCanStartFill || _isCanStartFill(); });
  if (onStartFill) onStartFill();
  if (isFull) {
    onFill();
    co_return;
  }
  SetVisual(isTrue);
  ShowVisual(true);
  progressbarModule.SetValue(1.0f, CheckedRate(fillProgressSpeed), engine::Ease::Linear, true,
                             std::move(onFill));
}

void PlayerProgress::RemoveControl(const engine::Object* control) {
  std::erase_if(_controlObjects, [control](const auto& held) { return held.Get() == control; });
}

void PlayerProgress::EmptyProgress(const engine::Object* control, Action onStartEmpty) {
  RemoveControl(control);
  if (!_controlObjects.empty()) return;
  _isFill = false;
  if (onStartEmpty) onStartEmpty();
  StopRoutine(_fillRoutine);
  progressbarModule.StopFill();
  progressbarModule.SetValue(0.0f, CheckedRate(fillProgressSpeed), engine::Ease::Linear, true);
}

void PlayerProgress::EmptyInstantly() {
  _isFill = false;
  StopRoutine(_fillRoutine);
  progressbarModule.StopFill();
  progressbarModule.Init(0.0f, 0.0f, 1.0f);
}

void PassBarrierProgress::Start() {
  BarrierPassProgress.Init(0.0f, 0.0f, 100.0f);
  BarrierPassProgress.OnMinFillComplete.Add(*this, [this] { ShowVisual(false); });
}

void PassBarrierProgress::ShowVisual(bool shown) { SetActiveIfSet(Visual, shown); }

float PassBarrierProgress::Fill() const { return FillOf(BarrierPassProgress); }

void PassBarrierProgress::FillProgress(Action onEndFill) {
  ShowVisual(true);
  BarrierPassProgress.SetValue(0.0f);
  BarrierPassProgress.SetValue(100.0f, WarnedRate(*this, FillSpeed), engine::Ease::Linear, true,
                               [this, onEndFill = std::move(onEndFill)] {
                                 if (onEndFill) onEndFill();
                                 ShowVisual(false);
                               });
}

void PassBarrierProgress::EmptyProgress(bool instantly) {
  BarrierPassProgress.StopFill();
  if (instantly) {
    BarrierPassProgress.SetValue(0.0f, 0.0f);
    return;
  }
  BarrierPassProgress.SetValue(0.0f, WarnedRate(*this, FillSpeed), engine::Ease::Linear, true);
}

}  // namespace towline
