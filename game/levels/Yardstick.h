// The yardstick crusher at the end of a core or tutorial level: it takes the
// truck's towed cars, spreads the chain, sets the nearest car down, lines the
// cars up at the start point and sends them one by one, nearest first, along
// its press path into the press, which crushes each while the finger is held
// and pays its price. A truck arriving without cars loses the level.
//
// Choices and mends:
//  - The press's handlers on the crusher screen (which outlives the level)
//    are owned by the press and removed when the crusher completes, so a
//    later touch reaches neither the press nor its sound.
//  - A car move at a speed of 0 or less completes at its first update; the
//    crusher warns once per kind of move.
//  - With the golden-crusher switch on and no offer panel set, the crusher
//    logs one line and shows the interstitial, as with the switch off.
//  - The line has arrived when the last of its cars' moves has ended, not
//    the first: all end in the same update, and the next step measures from
//    the nearest car.
//  - Every step skips a reference the scene left unset.
//  - Each crushed car is traced ("press"), and the end of the crushing
//    ("crush"; docs/trace.md).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Ease.h"
#include "game/foundation/Sound.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/GameplayScreen.h"
#include "game/interface/RewardPanel.h"
#include "game/interface/YardstickScreen.h"
#include "game/levels/LocalWaypointPath.h"
#include "game/levels/ObjectsActivator.h"
#include "game/levels/PressController.h"
#include "game/truck/CollectableCar.h"

namespace towline {

class Yardstick : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using CarList = std::vector<engine::Ref<CollectableCar>>;

  static constexpr const char* kInterstitial = "interstitial_before_crush";

  void Init(GameplayMoneyCounter* gameplayMoneyCounter, YardstickScreen* yardstickScreen);
  // `cars` from the farthest from the truck to the nearest.
  void StartYardstick(CarList cars, float playerPositionY);
  // Taking the golden-crusher offer: every delivered car's price times
  // `multiplicator`.
  void ApplyGoldenCrusher(int multiplicator = 2);

  engine::TweenPath* PlayerPath() const { return _playerPath ? _playerPath->TweenPath() : nullptr; }
  const CarList& Cars() const { return _cars; }
  const CarList& AllCars() const { return _allCars; }
  float CurrentSpeedCars() const { return _currentSpeedCars; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_press", _press);
    v.Field("_virtualCamera", _virtualCamera);
    v.Field("_flyMoneyAnimator", _flyMoneyAnimator);
    v.Field("_addOffsetDuration", _addOffsetDuration);
    v.Field("_moveFirstCarOnGroundDuratiuon", _moveFirstCarOnGroundDuratiuon);
    v.Field("_easeFirstCarOnGroundDuratiuon", _easeFirstCarOnGroundDuratiuon);
    v.Field("_startStackPosition", _startStackPosition);
    v.Field("_speedMoveStackToStart", _speedMoveStackToStart);
    v.Field("_easeMoveStackToStart", _easeMoveStackToStart);
    v.Field("_playerPath", _playerPath);
    v.Field("_stackPath", _stackPath);
    v.Field("_startSpeedCar", _startSpeedCar);
    v.Field("_speedStepCar", _speedStepCar);
    v.Field("_maxSpeedCar", _maxSpeedCar);
    v.Field("_deactivateObjects", _deactivateObjects);
    v.Field("_endPressSound", _endPressSound);
    v.Field("goldenCrusherScreen", goldenCrusherScreen);
    v.Field("goldenCrusherObjects", goldenCrusherObjects);
  }

  engine::Ref<PressController> _press;
  engine::Ref<engine::GameObject> _virtualCamera;
  engine::Ref<FlyMoneyAnimator> _flyMoneyAnimator;
  float _addOffsetDuration = 0.3f;
  float _moveFirstCarOnGroundDuratiuon = 0.0f;
  engine::Ease _easeFirstCarOnGroundDuratiuon = engine::Ease::Linear;
  engine::Ref<engine::Transform> _startStackPosition;
  float _speedMoveStackToStart = 0.0f;
  engine::Ease _easeMoveStackToStart = engine::Ease::Linear;
  engine::Ref<LocalWaypointPath> _playerPath;
  engine::Ref<LocalWaypointPath> _stackPath;
  float _startSpeedCar = 0.0f;
  float _speedStepCar = 0.0f;
  float _maxSpeedCar = 0.0f;
  std::vector<engine::Ref<engine::GameObject>> _deactivateObjects;
  SoundModule _endPressSound;
  engine::Ref<GoldenCrusherScreen> goldenCrusherScreen;
  ObjectsActivator goldenCrusherObjects;
  bool useGoldenCrusher = false;

  engine::Event<bool> OnComplete;
  engine::Event<int> OnAddMoney;
  engine::Event<> OnStart;

  void Awake() override { _endPressSound.Init(*this); }

 private:
  using Action = std::function<void()>;

  void OfferOrInterstitial();
  void ShowOffer(GoldenCrusherScreen& panel);
  void DenyGoldenCrusher();
  void HideOffer();
  void ShowInterstitial();
  void ShowScreen();
  void PrepareCars();
  void SetFirstCarDown(float playerPositionY);
  void MoveStackToStart(Action onArrive);
  void SendNextCar();
  void PressCar(const engine::Ref<CollectableCar>& car);
  void Crushed(const engine::Ref<CollectableCar>& car);
  void Complete(bool isWin);
  void WarnSpeed(float speed, const char* move);

  CarList _cars;
  CarList _allCars;
  engine::Ref<GameplayMoneyCounter> _moneyCounter;
  engine::Ref<YardstickScreen> _yardstickScreen;
  float _currentSpeedCars = 0.0f;
  engine::Event<>::Id _downHandler = 0;
  engine::Event<>::Id _upHandler = 0;
  int _crushedCars = 0;
  int _paidMoney = 0;
  std::vector<std::string> _warned;
};

}  // namespace towline
