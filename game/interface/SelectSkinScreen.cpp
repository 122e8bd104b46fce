/*
 * Keeps a list of owned skin ids and turns button clicks into a selection, with a purchase first
 * when the skin is neither free nor owned. Awake reads the stored list before unlocking, because
 * ownership is looked up in BoughtSkins. The click path changes that list in memory and does not
 * call Save.
 */
#include "game/interface/SelectSkinScreen.h"

#include <algorithm>
#include <string>

#include "engine/data/JsonText.h"
#include "engine/data/KeyValueStore.h"

namespace towline {

void SelectSkinScreen::Awake() {
  Load();
  UnlockButtons();
  for (const engine::Ref<SelectSkinButton>& ref : Buttons) {
    SelectSkinButton* button = ref.Get();
    if (button == nullptr) continue;
    button->OnClick.Add(*this, [this, ref] { OnButtonClick(ref); });
  }
}

void SelectSkinScreen::Load() {
  BoughtSkins.clear();
  const std::string text = Ctx().Get<engine::KeyValueStore>().GetString(kStoreKey);
  if (text.empty()) return;
  std::vector<int> ids;
  // Parsed into a local list, so a failed parse leaves BoughtSkins empty rather than half filled.
  if (engine::FromJsonText(text, ids)) BoughtSkins = std::move(ids);
}

void SelectSkinScreen::UnlockButtons() {
  for (const engine::Ref<SelectSkinButton>& ref : Buttons) {
    SelectSkinButton* button = ref.Get();
    if (button == nullptr) continue;
    const int id = button->SkinId();
    if (IsFree(id) || IsOwned(id)) button->Lock(false);
  }
}

void SelectSkinScreen::BuySkin(int id, const std::function<void()>& onBuy) {
  // No duplicate test here: OnButtonClick calls this for ids that are not owned yet.
  BoughtSkins.push_back(id);
  if (onBuy) onBuy();
}

void SelectSkinScreen::Save() {
  Ctx().Get<engine::KeyValueStore>().SetString(kStoreKey, engine::ToJsonText(BoughtSkins));
}

void SelectSkinScreen::OnButtonClick(const engine::Ref<SelectSkinButton>& button) {
  if (!button) return;
  const int id = button->SkinId();
  if (!AvaibleSkins || !AvaibleSkins->SkinExists(id)) return;
  if (IsFree(id) || IsOwned(id)) {
    OnSelectSkin.Invoke(id);
    Ctx().log().Error("Select");
  } else {
    BuySkin(id, [this, id, button] {
      OnSelectSkin.Invoke(id);
      // Looked up again because a selection handler may have destroyed the button.
      if (SelectSkinButton* b = button.Get()) b->Lock(false);
    });
  }
  Ctx().log().Error("Click");
}

bool SelectSkinScreen::IsOwned(int id) const {
  return std::find(BoughtSkins.begin(), BoughtSkins.end(), id) != BoughtSkins.end();
}

bool SelectSkinScreen::IsFree(int id) const {
  // Without a catalogue no skin counts as free.
  return AvaibleSkins && AvaibleSkins->GetSkin(id).IsFree();
}

}  // namespace towline
