// An older skin list: buttons by skin id that unlock when the skin is free or
// owned, and a selection callback. Nothing opens it, listens to it or saves
// its list; the shop is the skin shop in use. The owned ids are stored under
// "bought_skins" as JSON text of the list.
//
// A click on a skin the catalogue does not hold does nothing (the
// catalogue's lookup would hand back its default skin). A free or owned skin
// is selected ("Select"); any other is bought for nothing, then selected and
// its button unlocked. Both log "Click" after, at error level.
//
// Mends: stored text that does not read as a list of ids reads as none
// owned.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Reflection.h"
#include "game/interface/BaseScreen.h"
#include "game/truck/PlayerSkin.h"

namespace towline {

class SelectSkinButton : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  int SkinId() const { return _skinId; }
  void Click() { OnClick.Invoke(); }
  void Lock(bool isLock) { Locked = isLock; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_skinId", _skinId);
    v.Field("Locked", Locked);
  }

  int _skinId = 0;
  engine::Event<> OnClick;
  bool Locked = false;
};

class SelectSkinScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;
  static constexpr const char* kStoreKey = "bought_skins";

  void Awake() override;

  // Unlocks the buttons of free and owned skins; locks none.
  void UnlockButtons();
  // Adds `id` to the owned list (no price, nothing stored), then `onBuy`.
  void BuySkin(int id, const std::function<void()>& onBuy);
  // Stores the owned list, unflushed.
  void Save();

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("Buttons", Buttons);
    v.Field("AvaibleSkins", AvaibleSkins);
  }

  std::vector<engine::Ref<SelectSkinButton>> Buttons;
  engine::AssetRef<PlayerSkinsSO> AvaibleSkins;
  engine::Event<int> OnSelectSkin;
  std::vector<int> BoughtSkins;

 private:
  void Load();
  void OnButtonClick(const engine::Ref<SelectSkinButton>& button);
  bool IsOwned(int id) const;
  bool IsFree(int id) const;
};

}  // namespace towline
