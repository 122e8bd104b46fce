#include "game/testing/ScreensFixture.h"

namespace towline {

void ScreensFixture::Start() {
  MechanicCanvas* mode = canvas.Get();
  CanvasController* shared = canvases.Get();
  if (mode == nullptr || shared == nullptr) return;
  mode->Init(shared->GetTouchController(), shared->GetLoading());
  mode->OnAllowStartGame.Add(*this, [this] { StartLevel(); });
  mode->OnFinish.Add(*this, [this](bool, int) { Closed(); });
  mode->SetGlobalMoneyCount(wallet);
  mode->ShowStartScreen();
}

void ScreensFixture::StartLevel() {
  MechanicCanvas& mode = *canvas;
  mode.SetLevelNumberOnGamplayScreen(1);
  mode.SetActiveGameplayScreen(true);
  if (GameplayMoneyCounter* counter = mode.GetGameplayMoneyCounter()) {
    counter->SetMoneyCount(wallet, 0.0f);
  }
  engine::Ref<DriveFixture> truck = drive;
  mode.StartSetProgressValue([truck] {
    const DriveFixture* live = truck.Get();
    return live != nullptr ? live->Drive().TF() : 0.0f;
  });
  StartRoutine(PlayLevel());
}

engine::Routine ScreensFixture::PlayLevel() {
  co_await engine::WaitSeconds(finishDelay);
  EndLevel();
}

void ScreensFixture::EndLevel() {
  MechanicCanvas* mode = canvas.Get();
  if (mode == nullptr) return;
  wallet += levelMoney;
  mode->SetMoneyCountOnFinishScreen(wallet, levelMoney);
  mode->ShowFinishScreen(isWin, [](int) {});
  mode->SetLevelNumberOnFinishScreen(1);
  GameplayMoneyCounter* counter = mode->GetGameplayMoneyCounter();
  FlyMoneyAnimator* animator = coins.Get();
  if (counter == nullptr || animator == nullptr) return;
  engine::Ref<GameplayMoneyCounter> target(counter);
  const int money = levelMoney;
  animator->PlayAnimation(money, counter->MoneyTarget(), [target, money](float duration) {
    if (GameplayMoneyCounter* live = target.Get()) live->AddMoneyCount(money, duration);
  });
}

void ScreensFixture::Closed() {
  MechanicCanvas* mode = canvas.Get();
  if (mode == nullptr) return;
  mode->SetActiveGameplayScreen(false);
  mode->StopSetProgressValue();
  mode->ShowStartScreen();
}

}  // namespace towline
