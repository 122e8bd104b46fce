/*
 * Plays the level loop of a canvas without a real level behind it. ShowStart arms the start
 * screen, the canvas's start event leads to StartLevel, a timed routine calls EndLevel, and the
 * canvas's finish event leads to Closed, which arms the start screen again. The wallet and level_
 * carry over from one round to the next.
 */
#include "game/testing/ScreensFixture.h"

#include "engine/ui/Canvas.h"

namespace towline {
namespace {

// The interface has no layout group yet: the icons are set side by side here.
void SpaceIcons(const StartLevelProgress& row) {
  const auto& icons = row.Icons();
  const float gap = 180.0f;
  // Centres the row on zero: five icons give a left edge of -360 and places at -360, -180, 0, 180
  // and 360. A missing icon leaves its gap.
  const float left = -0.5f * gap * static_cast<float>(icons.size() - 1);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    auto* rect = icons[i] ? icons[i]->GetComponent<engine::RectTransform>() : nullptr;
    if (rect != nullptr) rect->anchoredPosition = {left + gap * static_cast<float>(i), 0.0f};
  }
}

}  // namespace

void ScreensFixture::Start() {
  MechanicCanvas* mode = canvas.Get();
  CanvasController* shared = canvases.Get();
  if (mode == nullptr || shared == nullptr) return;
  mode->Init(shared->GetTouchController(), shared->GetLoading());
  mode->OnAllowStartGame.Add(*this, [this] { StartLevel(); });
  mode->OnFinish.Add(*this, [this](bool, int) { Closed(); });
  mode->SetGlobalMoneyCount(wallet);
  ShowStart();
}

void ScreensFixture::ShowStart() {
  MechanicCanvas& mode = *canvas;
  if (StartLevelProgress* row = mode.LevelProgress()) {
    // Integer division finds the first level of the group: with groupSize 5, level 7 gives 6 / 5 *
    // 5 + 1 = 6, so the row starts at 6. groupSize must not be zero.
    const int first = (level_ - 1) / groupSize * groupSize + 1;
    row->Setup(groupSize, first, level_);
    SpaceIcons(*row);
  }
  mode.ShowStartScreen();
}

void ScreensFixture::StartLevel() {
  MechanicCanvas& mode = *canvas;
  mode.SetLevelNumberOnGamplayScreen(level_);
  mode.SetActiveGameplayScreen(true);
  if (GameplayMoneyCounter* counter = mode.GetGameplayMoneyCounter()) {
    counter->SetMoneyCount(wallet, 0.0f);
  }
  engine::Ref<PlayerController> truck = drive;
  mode.StartSetProgressValue([truck] {
    const PlayerController* live = truck.Get();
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
  // Added before the finish screen is filled, so the total shown there already includes this
  // level's money.
  wallet += levelMoney;
  mode->SetMoneyCountOnFinishScreen(wallet, levelMoney);
  // The finish screen may call this after the fixture is gone.
  mode->ShowFinishScreen(isWin, [self = engine::Ref<ScreensFixture>(this)](int extra) {
    if (ScreensFixture* fixture = self.Get()) fixture->wallet += extra;
  });
  mode->SetLevelNumberOnFinishScreen(level_);
  GameplayMoneyCounter* counter = mode->GetGameplayMoneyCounter();
  FlyMoneyAnimator* animator = coins.Get();
  // Without a counter or animator only the coins are skipped; the finish screen is already up, so
  // the loop still goes on.
  if (counter == nullptr || animator == nullptr) return;
  engine::Ref<GameplayMoneyCounter> target(counter);
  // Copied so that the counter gains the same amount the coins were started with, even if
  // levelMoney changes during the flight.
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
  // After a loss the number stays, so the same level is offered again.
  if (isWin) ++level_;
  mode->SetGlobalMoneyCount(wallet);
  ShowStart();
}

}  // namespace towline
