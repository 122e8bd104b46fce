// The button that buys one upgrade, showing its level and price (or the
// video icon while a video upgrade is on offer) and locking while the
// upgrade cannot be bought; and the screen that shows either the speed or
// the towing-speed button, as the remote switch says.
#pragma once

#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace towline {

class Upgradable;

class UpgradeButton : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Start() override;
  void Update() override;
  // Ignored while locked; otherwise buys and plays the click clip.
  void OnClick();
  void RefreshTexts();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("SelfButton", SelfButton);
    v.Field("TargetUpgrade", TargetUpgrade);
    v.Field("LevelText", LevelText);
    v.Field("LevelTextFormat", LevelTextFormat);
    v.Field("PriceText", PriceText);
    v.Field("PriceTextFormat", PriceTextFormat);
    v.Field("Anim", Anim);
    v.Field("ClickAnimName", ClickAnimName);
    v.Field("LockAnimName", LockAnimName);
    v.Field("IdleAnimName", IdleAnimName);
    v.Field("Active", Active);
    v.Field("UpgradePriceText", UpgradePriceText);
    v.Field("RVUpgradeIcon", RVUpgradeIcon);
  }

  engine::Ref<engine::Button> SelfButton;
  engine::Ref<Upgradable> TargetUpgrade;
  engine::Ref<engine::Text> LevelText;
  std::string LevelTextFormat = "{0} lvl";
  engine::Ref<engine::Text> PriceText;
  std::string PriceTextFormat = "{0}$";
  engine::Ref<engine::Animation> Anim;
  std::string ClickAnimName;
  std::string LockAnimName;
  std::string IdleAnimName;
  bool Active = true;
  engine::Ref<engine::GameObject> UpgradePriceText;
  engine::Ref<engine::GameObject> RVUpgradeIcon;

 private:
  void PlayClip(const std::string& name) const;
};

class UpgradeScreen : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("towSpeedButton", towSpeedButton);
    v.Field("speedButton", speedButton);
  }

  engine::Ref<engine::GameObject> towSpeedButton;
  engine::Ref<engine::GameObject> speedButton;
};

}  // namespace towline
