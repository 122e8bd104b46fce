// The in-level display: the money counter that flying coins aim at and the
// level progress bar, polled from a value while the level runs.
//
// The counter counts its text with an integer tween from the last value set
// to the new one (the library's default ease). A new count kills the running
// one without completing it, so two counts in quick succession end on the
// second's value, counted from the first's target; a duration of 0 or less
// shows the value at once. Without a text it logs "_text == null" and only
// stores the count.
#pragma once

#include <functional>

#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/ProgressbarModule.h"
#include "game/interface/BaseScreen.h"

namespace towline {

class GameplayMoneyCounter : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Text> _text;
  engine::Ref<engine::Transform> _moneyTarget;

  void SetMoneyCount(int count, float duration);
  void AddMoneyCount(int count, float duration) { SetMoneyCount(_count + count, duration); }
  int Count() const { return _count; }
  engine::Transform* MoneyTarget() const { return _moneyTarget.Get(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_text", _text);
    v.Field("_moneyTarget", _moneyTarget);
  }

 private:
  int _count = 0;
  engine::Tweener<int> countTween_;
};

class GameplayLevelProgress : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Value = std::function<float()>;

  ProgressbarModule _progressbarModule;
  float fillDuration = 0.2f;
  engine::Ref<engine::Text> _txtCurrentLevel;
  engine::Ref<engine::Text> _txtNextLevel;

  // The level numbers n and n + 1, and the bar at 0 of 0..1.
  void Init(int levelNumber);
  void Init();
  // Tweens the bar to value() every `fillDuration` seconds until stopped or
  // until this object is hidden; a new start replaces a running poll. An
  // empty value polls nothing.
  void StartSetProgressValue(Value value);
  void StopSetProgressValue() { _isSetProgressValue = false; }
  bool IsSetProgressValue() const { return _isSetProgressValue; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_progressbarModule", _progressbarModule);
    v.Field("fillDuration", fillDuration);
    v.Field("_txtCurrentLevel", _txtCurrentLevel);
    v.Field("_txtNextLevel", _txtNextLevel);
  }

 private:
  engine::Routine Poll(Value value);

  bool _isSetProgressValue = false;
  engine::RoutineHandle poll_;
};

class GameplayScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;

  engine::Ref<GameplayMoneyCounter> _moneyCounter;
  engine::Ref<GameplayLevelProgress> _levelProgress;

  GameplayMoneyCounter* MoneyCounter() const { return _moneyCounter.Get(); }
  void Init(int levelNumber);
  void Init();
  void StartSetProgressValue(GameplayLevelProgress::Value value);
  void StopSetProgressValue();

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_moneyCounter", _moneyCounter);
    v.Field("_levelProgress", _levelProgress);
  }
};

}  // namespace towline
