/*
 * Drives one truck through its start-up without a game controller, then hooks the cars' taps and
 * the crusher's payments to it. `Start` does all the wiring in one pass, and the handlers look the
 * truck up again whenever they run. The quit, pause and focus callbacks share `Save`.
 */
#include "game/testing/TruckStarter.h"

#include "engine/data/KeyValueStore.h"
#include "game/foundation/TarselGameSettings.h"

namespace towline {

void TruckStarter::Start() {
  if (engine::GameObject* spawned = level.Get()) spawned->SetActive(true);
  TarselGameSettings::Init(Ctx());
  PlayerController* player = truck.Get();
  // Without a truck, the cars and the crusher stay unwired too.
  if (player == nullptr) return;
  player->SetMaxSpeed(maxSpeed);
  player->SetMaxCapacity(maxCapacity, false);
  player->SetTowSpeed(towSpeed);
  player->LoadSkin();
  player->UpdateSkin(speedLevel, capacityLevel, offlineProfitLevel);
  player->SetTouch(touch.Get());
  player->Init(road.Get(), MechanicType::Core, levelRoot.Get(), 0, true);
  player->OnLoadLevel(true);
  for (const auto& ref : cars) {
    CollectableCar* car = ref.Get();
    if (car == nullptr) continue;
    car->SetSplineForTFCalcelation(road.Get());
    // The handler keeps a reference and tests it at the tap, rather than holding a bare pointer to
    // the car.
    engine::Ref<CollectableCar> tapped(car);
    car->OnClick.Add(*this, [this, tapped] {
      if (tapped) OnClickCar(*tapped);
    });
  }
  StartCrusher();
}

void TruckStarter::StartCrusher() {
  Yardstick* yardstick = crusher.Get();
  if (yardstick == nullptr) return;
  // As the mode's canvas does with its crusher screen.
  if (YardstickScreen* screen = crusherScreen.Get()) screen->Init();
  yardstick->Init(moneyCounter.Get(), crusherScreen.Get());
  yardstick->OnAddMoney.Add(*this, [this](int price) {
    if (PlayerController* player = truck.Get()) {
      player->AddGlobalMoneyCount(price, true, 0.0f, "crusher");
    }
  });
}

void TruckStarter::Save() {
  // The truck saves before the flush, so what it stores is written out too.
  if (PlayerController* player = truck.Get()) player->Save();
  Ctx().Get<engine::KeyValueStore>().Flush();
}

void TruckStarter::OnClickCar(CollectableCar& car) {
  PlayerController* player = truck.Get();
  if (player != nullptr && player->TF() <= car.TF()) player->AutoMoveToCar(car);
}

}  // namespace towline
