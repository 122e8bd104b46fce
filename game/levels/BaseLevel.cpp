/*
 * Sets a level up from the remote settings, wires its end condition and takes it apart over many
 * frames. Awake applies the settings, then prepares the road merger and connects the cars. Timed
 * levels end through a countdown and crusher levels through the crusher's event, and both meet in
 * LevelComplete, which raises OnComplete. SetTimer and SetPlayer must come before StartTimer,
 * which captures the player for its stop test. Teardown is a chain of routines that test their
 * references again after a pause, since objects may be freed between frames.
 */
#include "game/levels/BaseLevel.h"

#include <algorithm>
#include <unordered_set>

#include "game/interface/BonusTimer.h"
#include "game/interface/GameplayScreen.h"
#include "game/interface/YardstickScreen.h"
#include "game/levels/LevelFlow.h"
#include "game/truck/ObjectSwitch.h"
#include "game/truck/PlayerController.h"

namespace towline {
namespace {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

void AddTree(engine::GameObject& object, ObjectList& list,
             std::unordered_set<const engine::GameObject*>& seen) {
  // With roots A and its child B, B is listed under A and skipped when its own turn as a root
  // comes.
  if (!seen.insert(&object).second) return;
  list.emplace_back(&object);
  for (engine::Transform* child : object.transform().Children()) {
    AddTree(child->gameObject(), list, seen);
  }
}

// The scenery, root by root, depth first, inactive objects included.
ObjectList SceneryOf(const ObjectList& roots) {
  ObjectList list;
  std::unordered_set<const engine::GameObject*> seen;
  for (const auto& root : roots) {
    if (root.IsAlive()) AddTree(*root, list, seen);
  }
  return list;
}

// The objects of the list with no child left in the list, in list order.
ObjectList LeavesOf(const ObjectList& list) {
  std::unordered_set<const engine::GameObject*> members;
  for (const auto& object : list) members.insert(object.Get());
  ObjectList leaves;
  // Entries are dereferenced unchecked here, so the caller has to strip dead ones first, as
  // DestroyVisualRoutine does.
  for (const auto& object : list) {
    const auto& children = object->transform().Children();
    const bool inner = std::any_of(children.begin(), children.end(), [&](engine::Transform* c) {
      return members.count(&c->gameObject()) != 0;
    });
    if (!inner) leaves.push_back(object);
  }
  return leaves;
}

int PerFrame(std::size_t count, int frames) {
  // Integer division: 95 objects over 10 frames give 9 per batch, so 11 batches, and 4 over 10 are
  // raised from 0 to 1.
  return std::max(1, static_cast<int>(count) / std::max(1, frames));
}

const GameplaySettings& SettingsOf(engine::Context& context) {
  static const GameplaySettings kEmpty;
  const ProjectGameSettings* document = ProjectGameSettings::Current(context);
  return document != nullptr ? document->gameplaySettings : kEmpty;
}

}  // namespace

// ---- BaseLevel ----

int BaseLevel::_indexForSubsequence() const {
  // An override moves just the sequence position: with own index 2 and override 7, the visuals
  // come from entry 7 while SetCarPrices still reads level 2.
  const LevelOverride override = LevelFlow::OverrideOf(Ctx());
  return override.CurrentLevelIsOverrided ? override.OverridedLevelIndexGS : IndexForGameSettings;
}

void BaseLevel::Awake() {
  const GameplaySettings& settings = SettingsOf(Ctx());
  InitVisual(settings);
  SetCarPrices(settings);
  SetOnboarding(settings);
  generateSplineModule.Init(*this);
  RouteCars();
}

void BaseLevel::InitVisual(const GameplaySettings& gameplaySettings) {
  const auto& sequence = gameplaySettings.levelSubsequence;
  const int k = _indexForSubsequence();
  if (k < 0 || k >= static_cast<int>(sequence.size())) return;
  const GameSettings::LevelSubsequence& entry = sequence[static_cast<std::size_t>(k)];
  _levelVisualModule.EnableNPCMinigames(entry.paygateOnOff);
  _levelVisualModule.EnableSecondaryRoad(entry.splitRoadOnOff);
  const auto& names = gameplaySettings.environmentName;
  // The set's number is the name's place in the settings list, so reordering that list changes the
  // scenery; an unknown name leaves the set alone, with the two switches above already applied.
  const auto found = std::find(names.begin(), names.end(), entry.environmentName);
  if (found == names.end()) return;
  _levelVisualModule.SetEnvironment(static_cast<int>(found - names.begin()));
}

void BaseLevel::SetCarPrices(const GameplaySettings& gameplaySettings) {
  const auto& levels = gameplaySettings.levels;
  const int index = IndexForGameSettings;
  if (index < 0 || index >= static_cast<int>(levels.size())) return;
  const auto& cars = levels[static_cast<std::size_t>(index)].cars;
  if (cars.size() != AllCarsOnLevel.size()) {
    // The data check rejects this in shipped data; a run keeps the scene's prices.
    Ctx().log().Warning(name() + ": " + std::to_string(AllCarsOnLevel.size()) +
                        " cars but the settings price " + std::to_string(cars.size()) +
                        "; the scene's prices stay");
    return;
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    CollectableCar* car = AllCarsOnLevel[i].Get();
    // A missing car still uses up its slot: with the second of three gone, the third still gets
    // cars[2].
    if (car == nullptr) continue;
    car->SetPrice(cars[i].price);
    car->SetRV(cars[i].rv);
  }
}

void BaseLevel::SetOnboarding(const GameplaySettings& gameplaySettings) {
  SetActiveIfSet(OnboardingObjects, gameplaySettings.onboarding == 1);
}

void BaseLevel::RouteCars() {
  for (const auto& entry : AllCarsOnLevel) {
    CollectableCar* car = entry.Get();
    if (car == nullptr) continue;
    car->OnClick.Add(*this, [this, weak = entry] {
      if (CollectableCar* live = weak.Get()) OnClickCar.Invoke(*live);
    });
    // Cars start on the level's own road; GenerateSpline replaces it once a branch is merged in.
    car->SetSplineForTFCalcelation(spline.Get());
  }
}

void BaseLevel::SetActiveGifts(bool active) {
  for (const auto& gift : GiftBoxes) {
    if (GiftBox* live = gift.Get()) live->gameObject().SetActive(active);
  }
}

engine::Spline* BaseLevel::GenerateSpline(engine::Spline* branch) {
  engine::Spline* merged = generateSplineModule.Generate(branch);
  if (merged == nullptr) return nullptr;
  for (const auto& car : AllCarsOnLevel) {
    if (CollectableCar* live = car.Get()) live->SetSplineForTFCalcelation(merged);
  }
  return merged;
}

void BaseLevel::DestroyDynamicObstacles() {
  for (const auto& spawner : dynamicObstacleSpawners) {
    if (DynamicObstacleSpawner* live = spawner.Get()) live->Destroy();
  }
}

void BaseLevel::LevelComplete(bool isWin) { OnComplete.Invoke(isWin); }

engine::Routine BaseLevel::DestroyLevelRoutine() {
  co_await StartRoutine(DestroyVisualRoutine(framesToDestroy));
}

engine::Routine BaseLevel::DestroyVisualRoutine(int frames) {
  ObjectList list = SceneryOf(levelVisual);
  const int perFrame = PerFrame(list.size(), frames);
  while (true) {
    // Removing what the last pass destroyed turns its parents into the new leaves: for a root R
    // with children A and B, the passes take B and A, then R.
    std::erase_if(list, [](const engine::Ref<engine::GameObject>& o) { return !o.IsAlive(); });
    if (list.empty()) {
      Ctx().Destroy(gameObject());
      co_return;
    }
    ObjectList leaves = LeavesOf(list);
    int destroyed = 0;
    for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf) {
      if (!leaf->IsAlive()) continue;
      Ctx().Destroy(**leaf);
      if (++destroyed < perFrame) continue;
      destroyed = 0;
      co_await engine::NextFrame();
    }
    // Without this pause a pass smaller than perFrame would run straight into the next one and
    // destroy several depth levels in one frame.
    co_await engine::NextFrame();
  }
}

// ---- BaseBonusLevel ----

void BaseBonusLevel::SetTimer(BonusTimer* bonusTimer) { timer = bonusTimer; }

void BaseBonusLevel::SetPlayer(PlayerController* playerController) { player = playerController; }

PlayerController* BaseBonusLevel::Player() const { return player.Get(); }

void BaseBonusLevel::StartTimer() {
  engine::Ref<PlayerController> truck = player;
  StartTimer([truck] {
    const PlayerController* live = truck.Get();
    // The test allows the end when the truck is gone or is not filling its progress; an unfinished
    // fill holds the countdown.
    return live == nullptr || !live->IsFillProgress();
  });
}

void BaseBonusLevel::StartTimer(std::function<bool()> isCanStop) {
  BonusTimer* countdown = timer.Get();
  if (countdown == nullptr) {
    Ctx().log().Error("BonusLevel: no timer set, the level cannot end");
    return;
  }
  engine::Ref<BaseBonusLevel> self(this);
  countdown->StartTimer(static_cast<float>(time), std::move(isCanStop), [self] {
    if (self.IsAlive()) self->LevelComplete(true);
  });
}

void BaseBonusLevel::LevelComplete(bool isWin) {
  engine::Ref<BaseBonusLevel> self(this);
  if (PlayerController* truck = Player()) {
    truck->AddGlobalMoneyCount(truck->MoneyCount(), true, 0.0f, "bonus");
  }
  if (!self.IsAlive()) return;
  BaseLevel::LevelComplete(isWin);
  if (!self.IsAlive()) return;
  // Fetched again because the listeners of OnComplete may have destroyed the truck found above.
  if (PlayerController* truck = Player()) truck->DisallowMove();
}

engine::Routine BaseBonusLevel::DestroyLevelRoutine() {
  framesToDestroy /= 2;
  const int frames = std::max(1, framesToDestroy);
  const auto untaken = std::count_if(
      AllCarsOnLevel.begin(), AllCarsOnLevel.end(),
      [](const engine::Ref<CollectableCar>& car) { return car.IsAlive() && !car->Taken(); });
  // With framesToDestroy 10 and 12 untaken cars, frames is 5 and perFrame 2, so a pause follows
  // every second car.
  const int perFrame = PerFrame(static_cast<std::size_t>(untaken), frames);
  int destroyed = 0;
  // Walked by index with a copied reference, since a change to the list during a pause would
  // invalidate an iterator.
  for (std::size_t i = 0; i < AllCarsOnLevel.size(); ++i) {
    const engine::Ref<CollectableCar> car = AllCarsOnLevel[i];
    if (!car.IsAlive() || car->Taken()) continue;
    Ctx().Destroy(car->gameObject());
    if (++destroyed < perFrame) continue;
    destroyed = 0;
    co_await engine::NextFrame();
  }
  co_await StartRoutine(DestroyVisualRoutine(frames));
}

// ---- MoneyShowerLevel ----

void MoneyShowerLevel::StartTimer() {
  engine::Ref<PlayerController> truck = player;
  engine::Ref<MoneyShowerLevel> self(this);
  // Qualified because this override hides the base overload that takes a test.
  BaseBonusLevel::StartTimer([truck, self] {
    const PlayerController* live = truck.Get();
    if (live != nullptr && live->IsFillProgress()) return false;
    const MoneyShowerLevel* level = self.Get();
    // A level that is gone no longer holds the countdown, and neither does a shower that was
    // destroyed.
    if (level == nullptr) return true;
    return std::none_of(level->moneyShowers.begin(), level->moneyShowers.end(),
                        [](const engine::Ref<MoneyShower>& s) { return s && s->IsEnable(); });
  });
}

// ---- YardstickLevel ----

void YardstickLevel::Start() {
  // The list is a snapshot: cars put under the level after its start are not in it, and
  // RemoveNotTakenCars passes them by.
  carsForDestroy.clear();
  for (CollectableCar* car : gameObject().GetComponentsInChildren<CollectableCar>()) {
    carsForDestroy.emplace_back(car);
  }
}

void YardstickLevel::Init(GameplayMoneyCounter* gameplayMoneyCounter,
                          YardstickScreen* yardstickScreen) {
  Yardstick* yardstick = _yardstick.Get();
  if (yardstick == nullptr) {
    Ctx().log().Error("Level " + gameObject().name() + ": no crusher set");
    return;
  }
  yardstick->Init(gameplayMoneyCounter, yardstickScreen);
  yardstick->OnComplete.Add(*this, [this](bool isWin) { LevelComplete(isWin); });
  yardstick->OnAddMoney.Add(*this, [this](int count) { OnAddMoney.Invoke(count); });
  yardstick->OnStart.Add(*this, [this] { OnYardstickStart(); });
}

void YardstickLevel::OnYardstickStart() {
  StartRoutine(RemoveNotTakenCars());
  DestroyDynamicObstacles();
}

engine::Routine YardstickLevel::RemoveNotTakenCars() {
  for (std::size_t i = 0; i < carsForDestroy.size(); ++i) {
    const engine::Ref<CollectableCar> car = carsForDestroy[i];
    // Asked at each car's own turn, so a car taken while the sweep is running is kept.
    if (!car.IsAlive() || car->Taken()) continue;
    Ctx().Destroy(car->gameObject());
    // Skipped cars cost no wait: at 0.5, three untaken cars among ten go half a second apart.
    co_await engine::WaitSeconds(removeNotTakenCarsInterval);
  }
}

}  // namespace towline
