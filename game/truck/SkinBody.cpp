/*
 * Applies upgrade levels to a body's objects and colours, and takes wheel trails from creation to
 * removal. A wheel makes its trail in DrawTrail and lets go of it in StopDrawTrail, after which
 * the trail watches its own ribbon. WheelController::Init comes first, as it supplies the
 * transform that detached trails move to.
 */
#include "game/truck/SkinBody.h"

#include <algorithm>

namespace towline {
namespace {

int ClampIndex(int level, std::size_t count) {
  // The count must be at least 1, since std::clamp is undefined when the upper bound is below the
  // lower; callers test for empty lists first. With 3 entries, level 5 gives 2 and level -1 gives
  // 0.
  return std::clamp(level, 0, static_cast<int>(count) - 1);
}

}  // namespace

void SkinBody::EnableObjectAndSetColorByLevel(const Objects& objectsToactivate,
                                              const Renderers& renderers, const Colors& colorsToSet,
                                              int upgradeLevel) {
  if (!objectsToactivate.empty()) {
    const int shown = ClampIndex(upgradeLevel, objectsToactivate.size());
    for (int i = 0; i < static_cast<int>(objectsToactivate.size()); ++i) {
      // An unset slot still takes up its index, so a level that lands on it shows no object.
      if (engine::GameObject* object = objectsToactivate[i].Get()) object->SetActive(i == shown);
    }
  }
  if (colorsToSet.empty()) return;
  // Colours are clamped against their own list: level 4 with 5 objects and 3 colours shows object
  // 4 in colour 2.
  const engine::Color& color = colorsToSet[ClampIndex(upgradeLevel, colorsToSet.size())];
  for (const auto& renderer : renderers) {
    if (renderer) renderer->SetColor(color);
  }
}

void SkinBody::UpgradeSpeedHandler(int level) {
  EnableObjectAndSetColorByLevel(SpeedUpgradeActivateGO, SpeedUpgradeColorableMeshes,
                                 SpeedUpgradeLevelColors, level);
}

void SkinBody::UpgradeCapacityHandler(int level) {
  EnableObjectAndSetColorByLevel(CapacityUpgradeActivateGO, CapacityUpgradeColorableMeshes,
                                 CapacityUpgradeLevelColors, level);
}

void SkinBody::UpgradeOfflineProfitHandler(int level) {
  EnableObjectAndSetColorByLevel(OfflineProfitUpgradeActivateGO,
                                 OfflineProfitUpgradeColorableMeshes,
                                 OfflineProfitUpgradeLevelColors, level);
}

// ---- trails ----

void Trail::Detach(engine::Transform* parent) {
  transform().SetParent(parent, true);
  if (engine::TrailRenderer* renderer = _trailRenderer.Get()) renderer->emitting = false;
  _isDetached = true;
}

// The ribbon's points fade in late updates; once none is left the mark is
// gone and so is its object.
void Trail::Update() {
  // A trail still on its wheel is kept even while it has no points.
  if (!_isDetached) return;
  const engine::TrailRenderer* renderer = _trailRenderer.Get();
  if (renderer == nullptr || renderer->positionCount() == 0) Ctx().Destroy(gameObject());
}

void WheelController::Init(engine::Transform* basePlayer) {
  _basePlayer = basePlayer;
  BaseWheel::Init();
}

void WheelController::DrawTrail() {
  if (_currentTrail || !_isDrawTrail || !_trailPrefab) return;
  engine::GameObject* made = engine::Instantiate(*_trailPrefab, _trailParent.Get());
  if (made == nullptr) return;
  _currentTrail = made->GetComponent<Trail>();
  // A template without a trail would leave an object nothing ever removes.
  if (!_currentTrail) Ctx().Destroy(*made);
}

void WheelController::StopDrawTrail() {
  Trail* trail = _currentTrail.Get();
  if (trail == nullptr || !_isDrawTrail) return;
  trail->Detach(_basePlayer.Get());
  // Emptying the slot lets the next DrawTrail make a new trail while the old one fades.
  _currentTrail = nullptr;
}

}  // namespace towline
