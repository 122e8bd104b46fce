/*
 * Picks a car's look by price, creates it under `_skinParent` and passes later state changes on to
 * it. `CreateSkin` runs the choice through `GetSkin`, `GroupFor` and `Make`, then stores the
 * result in `_currentSkin`, which the forwarding methods rely on. `_useDefaultSkin` marks a look
 * that was not created here and decides whether it is kept.
 */
#include "game/truck/CarVisualModule.h"

#include <algorithm>
#include <string>

#include "game/foundation/Extansions.h"

namespace towline {

engine::Prefab* SkinGroup::RandomCar() const {
  if (_carSkins.empty()) return nullptr;
  return Extansions::GetRandom(_carSkins).Get();
}

engine::Prefab* SkinGroup::RandomCar(engine::Random& random) const {
  if (_carSkins.empty()) return nullptr;
  return Extansions::GetRandom(_carSkins, random).Get();
}

CarSkin* CarVisualModule::CreateSkin(int price) {
  // `GetSkin` clears `_currentSkin` when it replaces a look and only returns the new one, so this
  // assignment is what records it.
  _currentSkin = GetSkin(price);
  return _currentSkin.Get();
}

const SkinGroup* CarVisualModule::GroupFor(int price) {
  std::vector<const SkinGroup*> ordered;
  for (const SkinGroup& group : _skinGroups) ordered.push_back(&group);
  // The sort is stable, so of groups with equal start prices the one listed last wins below.
  std::stable_sort(ordered.begin(), ordered.end(), [](const SkinGroup* a, const SkinGroup* b) {
    return a->StartPrice() < b->StartPrice();
  });
  const SkinGroup* chosen = nullptr;
  for (const SkinGroup* group : ordered) {
    // The last group that fits is kept: with starts of 0, 100 and 500, a price of 250 takes 100
    // and a price of 500 takes 500.
    if (group->StartPrice() <= price) chosen = group;
  }
  // If the lowest start is 100, a price of 50 matches nothing and falls back to that group.
  if (chosen == nullptr && !ordered.empty()) {
    Ctx().log().Warning("Car price " + std::to_string(price) +
                        " is below every look group: the lowest group is used");
    chosen = ordered.front();
  }
  return chosen;
}

CarSkin* CarVisualModule::GetSkin(int price) {
  if (_useDefaultSkin) {
    // A look already in place is kept, and so is having none when there are no groups to choose
    // from. Otherwise the flag is dropped, which lets `DestroyCreatedVisual` remove the look made
    // below.
    if (_currentSkin || _skinGroups.empty()) return _currentSkin.Get();
    _useDefaultSkin = false;
  }
  const SkinGroup* group = GroupFor(price);
  engine::Prefab* skin = group != nullptr ? group->RandomCar(Ctx().random()) : nullptr;
  // The old look goes even when no new one was found, so the car can end up with none.
  DestroyOldSkin();
  if (skin == nullptr) {
    if (group != nullptr) Ctx().log().Warning("Car look group is empty: the car has no look");
    return nullptr;
  }
  return Make(*skin);
}

CarSkin* CarVisualModule::Make(engine::Prefab& skin) {
  engine::GameObject* made = engine::Instantiate(skin, _skinParent.Get());
  // The result is also null when the prefab's object carries no `CarSkin`.
  return made != nullptr ? made->GetComponent<CarSkin>() : nullptr;
}

void CarVisualModule::DestroyOldSkin() {
  if (CarSkin* old = _currentSkin.Get()) Ctx().Destroy(old->gameObject());
  _currentSkin = nullptr;
}

CarSkin* CarVisualModule::SetRvSkin() {
  // The old look is destroyed only once a replacement is picked, so an empty group leaves the car
  // as it was.
  if (engine::Prefab* skin = _rvSkinGroup.RandomCar(Ctx().random())) {
    DestroyOldSkin();
    _currentSkin = Make(*skin);
  }
  return _currentSkin.Get();
}

void CarVisualModule::InitSkin(bool isForbid) {
  WithSkin(
      [&](CarSkin& s) { s.InitSkin(_highlightedOutlineColor, _defaultOutlineColor, isForbid); });
}

void CarVisualModule::PlayCrashPS(const engine::Vector3& position) {
  engine::ParticleSystem* particles = _crashPS.Get();
  if (particles == nullptr) return;
  engine::Transform& t = particles->transform();
  // Takes x and z from the crash but keeps the effect's own height.
  t.SetPosition(engine::Vector3(position.x, t.position().y, position.z));
  particles->Play();
}

void CarVisualModule::DeactivateDeformableColliders() {
  WithSkin([](CarSkin& s) { s.DeactivateDeformableCollider(); });
}

void CarVisualModule::WheelsRotateAnimation(float speed) {
  WithSkin([speed](CarSkin& s) { s.WheelsRotateAnimation(speed); });
}

void CarVisualModule::SetActiveDeformableState(bool isActive) {
  WithSkin([isActive](CarSkin& s) { s.SetActiveDeformableState(isActive); });
}

void CarVisualModule::ThrowOutDeformables() {
  WithSkin([](CarSkin& s) { s.ThrowOutDeformables(); });
}

void CarVisualModule::RemoveConstrainsDeformables() {
  WithSkin([](CarSkin& s) { s.RemoveConstrainsDeformables(); });
}

void CarVisualModule::EnableHighlight(bool enable) {
  WithSkin([enable](CarSkin& s) { s.EnableHighlight(enable); });
}

void CarVisualModule::DestroyCreatedVisual() {
  // A default look was not created by this module, so it is left in place.
  if (_useDefaultSkin) return;
  DestroyOldSkin();
}

}  // namespace towline
