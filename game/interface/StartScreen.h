// The start screens of the game modes. Showing one plays the loading
// overlay's out clip; a start button, when scene data binds one, raises
// `OnStartClick` and hides the screen.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/Loading.h"
#include "game/interface/StartLevelProgress.h"

namespace towline {

class StartScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;

  engine::Event<> OnStartClick;

  void SetActive(bool isActive) override;
  void Init(Loading* loading) { _loading = loading; }
  void PlayLoadingOut();
  void Start_ClickHandler();

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_loading", _loading);
  }

 private:
  engine::Ref<Loading> _loading;
};

class CoreStartScreen : public StartScreen {
 public:
  using StartScreen::StartScreen;

  engine::Ref<StartLevelProgress> _levelProgress;
  engine::Ref<engine::Text> _txtMoneyCount;

  StartLevelProgress* LevelProgress() const { return _levelProgress.Get(); }
  // The wallet in the short money text.
  void SetMoneyCount(int count);

  template <class V>
  void Visit(V& v) {
    StartScreen::Visit(v);
    v.Field("_levelProgress", _levelProgress);
    v.Field("_txtMoneyCount", _txtMoneyCount);
  }
};

class BaseBonusStartScreen : public StartScreen {
 public:
  using StartScreen::StartScreen;

  engine::Ref<engine::Text> _txtTime;

  // The level's time as "mm:ss".
  void SetTime(int seconds);

  template <class V>
  void Visit(V& v) {
    StartScreen::Visit(v);
    v.Field("_txtTime", _txtTime);
  }
};

class BonusStartScreen : public BaseBonusStartScreen {
 public:
  using BaseBonusStartScreen::BaseBonusStartScreen;
};

class MoneyShowerStartScreen : public BaseBonusStartScreen {
 public:
  using BaseBonusStartScreen::BaseBonusStartScreen;
};

class TutorialStartScreen : public StartScreen {
 public:
  using StartScreen::StartScreen;
};

}  // namespace towline
