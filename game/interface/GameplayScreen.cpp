/*
 * Passes level calls from the screen to its progress part, if one is set, which fills its bar by
 * polling a value in a routine. The money counter works apart from that, through one tween it
 * holds. Stopping the progress only clears a flag, so the poll ends when it next wakes.
 */
#include "game/interface/GameplayScreen.h"

#include <string>
#include <utility>

namespace towline {

void GameplayMoneyCounter::SetMoneyCount(int count, float duration) {
  // Read before `_count` moves to the new target. Adding 5 twice to 10 ends on 20, even if the
  // text had only reached 12 when the second call came.
  const int start = _count;
  _count = count;
  countTween_.Kill(false);
  engine::Text* text = _text.Get();
  if (text == nullptr) {
    Ctx().log().Error("_text == null");
    return;
  }
  // Written as a negated test so that a NaN duration also shows the value at once.
  if (!(duration > 0.0f)) {
    text->text = std::to_string(count);
    return;
  }
  engine::Ref<engine::Text> target = _text;
  countTween_ = engine::TweenManager::Of(Ctx()).To<int>([start] { return start; },
                                                        [target](const int& value) {
                                                          // The text is looked up again at each step, since it
                                                          // may be destroyed while the tween runs.
                                                          if (engine::Text* t = target.Get())
                                                            t->text = std::to_string(value);
                                                        },
                                                        count, duration);
  countTween_.SetTarget(*this);
}

void GameplayLevelProgress::Init(int levelNumber) {
  if (engine::Text* current = _txtCurrentLevel.Get()) current->text = std::to_string(levelNumber);
  if (engine::Text* next = _txtNextLevel.Get()) next->text = std::to_string(levelNumber + 1);
  Init();
}

void GameplayLevelProgress::Init() { _progressbarModule.Init(0.0f, 0.0f, 1.0f); }

void GameplayLevelProgress::StartSetProgressValue(Value value) {
  _isSetProgressValue = true;
  // Both polls would read the same flag, so without this the old one would keep driving the bar
  // too.
  StopRoutine(poll_);
  poll_ = StartRoutine(Poll(std::move(value)));
}

engine::Routine GameplayLevelProgress::Poll(Value value) {
  while (_isSetProgressValue) {
    if (value) _progressbarModule.SetValue(value(), fillDuration, engine::Ease::OutQuad);
    co_await engine::WaitSeconds(fillDuration);
  }
}

void GameplayScreen::Init(int levelNumber) {
  if (GameplayLevelProgress* progress = _levelProgress.Get()) progress->Init(levelNumber);
}

void GameplayScreen::Init() {
  if (GameplayLevelProgress* progress = _levelProgress.Get()) progress->Init();
}

void GameplayScreen::StartSetProgressValue(GameplayLevelProgress::Value value) {
  if (GameplayLevelProgress* progress = _levelProgress.Get()) {
    progress->StartSetProgressValue(std::move(value));
  }
}

void GameplayScreen::StopSetProgressValue() {
  if (GameplayLevelProgress* progress = _levelProgress.Get()) progress->StopSetProgressValue();
}

}  // namespace towline
