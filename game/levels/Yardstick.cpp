/*
 * Runs the crushing as a chain of callbacks: spread the cars, set the nearest down, line up, then
 * send, press and pay one car after another. `SendNextCar` and `PressCar` form the loop, with the
 * press's second callback asking for the next car until `_cars` is empty and `Complete(true)` ends
 * it. `_cars` shrinks from the back as cars leave, while `_allCars` keeps the whole delivery for
 * the price offer. `Init` must come before `StartYardstick`, which already reads the offer switch
 * and the screen. Callbacks hold a `Ref` to the crusher and do nothing once it is gone.
 */
#include "game/levels/Yardstick.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/AdController.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/RunEvents.h"

namespace towline {
namespace {

constexpr float kMoneyCountDuration = 0.5f;

}  // namespace

void Yardstick::Init(GameplayMoneyCounter* gameplayMoneyCounter, YardstickScreen* yardstickScreen) {
  const ProjectGameSettings* settings = ProjectGameSettings::Current(Ctx());
  // Without settings the offer counts as switched off, which leads to the interstitial.
  useGoldenCrusher = settings != nullptr && settings->gameplaySettings.goldenCrusher;
  _moneyCounter = gameplayMoneyCounter;
  _yardstickScreen = yardstickScreen;
}

void Yardstick::StartYardstick(CarList cars, float playerPositionY) {
  // Dead references go first: `PrepareCars` uses each car unchecked, and the press is told the
  // number of cars that are really there.
  std::erase_if(cars, [](const engine::Ref<CollectableCar>& car) { return !car; });
  _cars = std::move(cars);
  _allCars = _cars;
  // Comes after `_allCars` is filled, since an empty delivery gets no offer. With the switch off,
  // the interstitial is asked for even without cars.
  OfferOrInterstitial();
  OnStart.Invoke();
  if (!_cars.empty()) ShowScreen();
  _currentSpeedCars = _startSpeedCar;
  if (_virtualCamera) _virtualCamera->SetActive(true);
  if (_press) _press->Init(static_cast<int>(_cars.size()));
  for (const engine::Ref<engine::GameObject>& object : _deactivateObjects) {
    if (object) object->SetActive(false);
  }
  PrepareCars();
  if (_cars.empty()) {
    Complete(false);
    return;
  }
  // The wait equals the time `PrepareCars` gives the cars to spread, so the set-down begins when
  // the spreading is due to end.
  engine::Ref<Yardstick> self(this);
  engine::TweenManager::Of(Ctx())
      .MakeSequence()
      .AppendInterval(_addOffsetDuration)
      .AppendCallback([self, playerPositionY] {
        if (self) self->SetFirstCarDown(playerPositionY);
      })
      .SetTarget(*this);
}

// ---- offer ----

void Yardstick::OfferOrInterstitial() {
  if (!useGoldenCrusher) {
    ShowInterstitial();
    return;
  }
  if (_allCars.empty()) return;
  if (GoldenCrusherScreen* panel = goldenCrusherScreen.Get()) {
    ShowOffer(*panel);
    return;
  }
  Ctx().log().Warning("Yardstick " + gameObject().name() +
                      ": the golden crusher is on but there is no offer panel; "
                      "showing the interstitial");
  ShowInterstitial();
}

void Yardstick::ShowOffer(GoldenCrusherScreen& panel) {
  engine::Ref<Yardstick> self(this);
  panel.Show(
      [self](int) {
        if (!self) return;
        GoldenCrusherScreen* shown = self->goldenCrusherScreen.Get();
        // If the panel is gone by the time the offer is taken, the price is doubled.
        self->ApplyGoldenCrusher(shown != nullptr ? shown->Multiplicator() : 2);
        self->HideOffer();
      },
      [self] {
        if (self) self->DenyGoldenCrusher();
      },
      {}, this);
}

void Yardstick::DenyGoldenCrusher() {
  ShowInterstitial();
  HideOffer();
  Ctx().log().Error("onDenyYardstickReward");
}

void Yardstick::HideOffer() {
  if (GoldenCrusherScreen* panel = goldenCrusherScreen.Get()) panel->gameObject().SetActive(false);
}

void Yardstick::ShowInterstitial() {
  if (AdController* ads = AdController::Instance(Ctx())) ads->InterstitialAd(kInterstitial);
}

void Yardstick::ApplyGoldenCrusher(int multiplicator) {
  for (const engine::Ref<CollectableCar>& car : _allCars) {
    // Only the difference is added: a price of 50 with a multiplicator of 3 gains 100 and becomes
    // 150. `Crushed` reads the price at the moment of paying, so a car raised before then pays the
    // new amount.
    if (car) car->AddPrice(car->Price() * (multiplicator - 1));
  }
  goldenCrusherObjects.SetActive(true);
  Ctx().log().Error("onApplyYardstickReward");
}

// ---- moving the cars ----

void Yardstick::ShowScreen() {
  YardstickScreen* screen = _yardstickScreen.Get();
  PressController* press = _press.Get();
  if (screen == nullptr) return;
  screen->SetActive(true);
  // Without a press the screen still shows, but touching it drives nothing here.
  if (press == nullptr) return;
  engine::Ref<PressController> pressRef(press);
  _downHandler = screen->OnDown.Add(*press, [pressRef] {
    if (pressRef) pressRef->SetMaxInteractable();
  });
  _upHandler = screen->OnUp.Add(*press, [pressRef] {
    if (pressRef) pressRef->SetMinInteractable();
  });
}

void Yardstick::PrepareCars() {
  for (const engine::Ref<CollectableCar>& car : _cars) {
    car->transform().SetParent(&transform());
    engine::Ref<CollectableCar> carRef = car;
    car->AddOffsetFromConnectedCar(1.0f, _addOffsetDuration, [carRef] {
      if (carRef) carRef->StopMove();
    });
  }
}

void Yardstick::SetFirstCarDown(float playerPositionY) {
  // The nearest car is the last in the list. When it or its body is missing, the line-up starts at
  // once, so the chain does not stall here.
  if (_cars.empty()) return;
  engine::Ref<Yardstick> self(this);
  Action lineUp = [self] {
    if (self) {
      self->MoveStackToStart([self] {
        if (self) self->SendNextCar();
      });
    }
  };
  engine::Transform* body = _cars.back() ? _cars.back()->_carBase() : nullptr;
  if (body == nullptr) {
    lineUp();
    return;
  }
  engine::DOMoveY(*body, playerPositionY, _moveFirstCarOnGroundDuratiuon)
      .SetEase(_easeFirstCarOnGroundDuratiuon)
      .OnComplete(std::move(lineUp));
}

void Yardstick::MoveStackToStart(Action onArrive) {
  engine::Transform* last = _cars.empty() || !_cars.back() ? nullptr : _cars.back()->_carBase();
  if (last == nullptr || !_startStackPosition) {
    if (onArrive) onArrive();
    return;
  }
  WarnSpeed(_speedMoveStackToStart, "the line-up");
  // One offset, measured from the nearest car, moves the whole line and keeps its spacing: with
  // the start at 10 and cars at 4 and 1, each moves by 6, to 10 and 7.
  const engine::Vector3 offset = _startStackPosition->position() - last->position();
  // Arrived once every car's move has ended: the next line-up measures from
  // a car whose move would otherwise still take its last step.
  auto left = std::make_shared<int>(0);
  // The counter and the action are shared by the callbacks of all the cars, so whichever move ends
  // last brings the count to 0 and runs the action.
  auto arrive = std::make_shared<Action>(std::move(onArrive));
  for (const engine::Ref<CollectableCar>& car : _cars) {
    if (!car || car->_carBase() == nullptr) continue;
    ++*left;
    car->MoveDirection(offset, _speedMoveStackToStart, _easeMoveStackToStart, [left, arrive] {
      if (--*left == 0 && *arrive) (*arrive)();
    });
  }
  if (*left == 0 && *arrive) (*arrive)();
}

void Yardstick::SendNextCar() {
  if (_cars.empty()) {
    Complete(true);
    return;
  }
  engine::Ref<CollectableCar> car = _cars.back();
  // Taken off before anything moves, so the line-up below measures from the car behind it.
  _cars.pop_back();
  // The step is added before the first car leaves: with start 2, step 1 and maximum 4, the cars go
  // at 3, 4, 4.
  _currentSpeedCars = engine::math::Clamp(_currentSpeedCars + _speedStepCar, 0.0f, _maxSpeedCar);
  engine::TweenPath* path = _stackPath ? _stackPath->TweenPath() : nullptr;
  engine::Ref<Yardstick> self(this);
  auto atPress = [self, car] {
    if (self) self->PressCar(car);
  };
  if (car && path != nullptr) {
    WarnSpeed(_currentSpeedCars, "the way into the press");
    car->MoveToPath(*path, _currentSpeedCars, std::move(atPress));
  } else {
    // Next frame, as a path would: the press that sent this car is still
    // ending and would ignore a new press now.
    engine::TweenManager::Of(Ctx())
        .MakeSequence()
        .AppendInterval(0.0f)
        .AppendCallback(std::move(atPress))
        .SetTarget(*this);
  }
  // The rest close up while this car travels. The action is empty because the next car is sent by
  // the end of the press, not by this arrival.
  if (!_cars.empty()) MoveStackToStart({});
}

// ---- pressing ----

void Yardstick::PressCar(const engine::Ref<CollectableCar>& car) {
  if (car) {
    car->SetActiveDeformableState(true);
    car->RemoveConstrainsDeformables();
  }
  engine::Ref<Yardstick> self(this);
  auto crushed = [self, car] {
    if (self) self->Crushed(car);
  };
  auto next = [self] {
    if (self) self->SendNextCar();
  };
  // Without a press the car is paid at once and the next one sent, so the run still reaches its
  // end.
  if (!_press) {
    crushed();
    next();
    return;
  }
  _press->Press(crushed, next);
}

void Yardstick::Crushed(const engine::Ref<CollectableCar>& car) {
  // A car destroyed on the way pays nothing and is not counted, but the next one still follows.
  if (!car) return;
  const int price = car->Price();
  car->ThrowOut();
  GameplayMoneyCounter* counter = _moneyCounter.Get();
  if (_flyMoneyAnimator) {
    _flyMoneyAnimator->PlayAnimation(price, counter != nullptr ? counter->MoneyTarget() : nullptr);
  }
  if (counter != nullptr) counter->AddMoneyCount(price, kMoneyCountDuration);
  OnAddMoney.Invoke(price);
  _endPressSound.PlayOnce();
  ++_crushedCars;
  _paidMoney += price;
  RunEvents::Report(*this, "press",
                    {{"car", car->gameObject().name()},
                     {"price", price},
                     {"left", static_cast<int>(_cars.size())}});
}

void Yardstick::Complete(bool isWin) {
  // A loss comes only from a delivery without cars, for which the screen was never shown, so there
  // is nothing to undo.
  if (isWin) {
    // Does what lifting the finger would do, since the handler for that is removed next and the
    // finger may still be down.
    if (_press) _press->SetMinInteractable();
    if (YardstickScreen* screen = _yardstickScreen.Get()) {
      screen->OnDown.Remove(std::exchange(_downHandler, 0));
      screen->OnUp.Remove(std::exchange(_upHandler, 0));
      screen->SetActive(false);
    }
  }
  RunEvents::Report(*this, "crush", {{"cars", _crushedCars}, {"money", _paidMoney}});
  OnComplete.Invoke(isWin);
}

void Yardstick::WarnSpeed(float speed, const char* move) {
  if (speed > 0.0f) return;
  // Compared by text, so each kind of move is warned about once per crusher, however many cars
  // make it.
  if (std::find(_warned.begin(), _warned.end(), move) != _warned.end()) return;
  _warned.emplace_back(move);
  Ctx().log().Warning("Yardstick " + gameObject().name() + ": " + move +
                      " has no positive speed and ends at once");
}

}  // namespace towline
