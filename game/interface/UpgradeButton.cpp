/*
 * Keeps a buy button in step with its upgrade. The level and price texts are rewritten when the
 * upgrade signals a purchase or its initialisation, while the video icon, the price and the lock
 * are polled in Update. OnClick obeys the lock flag left by the last poll. A missing reference
 * skips just its own part.
 */
#include "game/interface/UpgradeButton.h"

#include "engine/anim/Animation.h"
#include "game/foundation/GameSettings.h"
#include "game/interface/TextFormat.h"
#include "game/interface/Upgradable.h"

namespace towline {
namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void UpgradeButton::Start() {
  if (engine::Button* button = SelfButton.Get())
    button->onClick.AddListener(*this, [this] { OnClick(); });
  if (Upgradable* target = TargetUpgrade.Get()) {
    target->OnUpgrade.Add(*this, [this](int) { RefreshTexts(); });
    target->OnInitialize.Add(*this, [this](int) { RefreshTexts(); });
  }
  // Fills the texts at once, in case OnInitialize fired before this listener was added.
  RefreshTexts();
}

void UpgradeButton::RefreshTexts() {
  const Upgradable* target = TargetUpgrade.Get();
  if (target == nullptr) return;
  if (engine::Text* level = LevelText.Get())
    level->text = FormatText(LevelTextFormat, target->CurrentLevel());
  if (engine::Text* price = PriceText.Get())
    price->text = FormatText(PriceTextFormat, target->CurrentPrice());
}

void UpgradeButton::Update() {
  const Upgradable* target = TargetUpgrade.Get();
  if (target == nullptr) return;
  const bool video = target->RvIsAvaible();
  Show(RVUpgradeIcon, video);
  Show(UpgradePriceText, !video);
  const bool able = target->AbleToUpgrade();
  // Clips play on a change of state only. Active starts true by default, so a button that can buy
  // from the outset plays no idle clip.
  if (!able && Active) {
    Active = false;
    PlayClip(LockAnimName);
  } else if (able && !Active) {
    Active = true;
    PlayClip(IdleAnimName);
  }
}

void UpgradeButton::OnClick() {
  if (!Active) return;
  if (Upgradable* target = TargetUpgrade.Get()) target->Upgrade();
  PlayClip(ClickAnimName);
}

void UpgradeButton::PlayClip(const std::string& name) const {
  if (engine::Animation* anim = Anim.Get()) anim->Play(name);
}

void UpgradeScreen::Awake() {
  const ProjectGameSettings* document = ProjectGameSettings::Current(Ctx());
  // With no settings document the switch counts as off, and the plain speed button is shown.
  const bool towSpeed = document != nullptr && document->gameplaySettings.speedOnOff;
  Show(towSpeedButton, towSpeed);
  Show(speedButton, !towSpeed);
}

}  // namespace towline
