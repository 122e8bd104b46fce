// The seasonal theme: the Christmas switches of the remote settings, read
// once when the controller is created, and what asks them (activators that
// swap scene objects for their Christmas variants at creation, gift boxes
// that burst when the press touches them).
//
// Mends: with no controller (or one made without a settings document)
// `Christmas` reads false and `ChristmasType` `Nothing`, so readers made
// before it read no theme instead of failing.
//
// Reports "theme" (christmas, type: the `ChristmasType` readers see) once
// per controller, and "gift" (name) at a burst.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/Sound.h"

namespace towline {

enum class ChristmasType { Nothing = 0, Car = 1, Environment = 2, All = 3 };

class GameThemeController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // The latest controller made in the context, or null.
  static GameThemeController* s_InstObj(engine::Context& context);
  // The theme as `context`'s controller offers it; no theme without one.
  static bool IsChristmas(engine::Context& context);
  static ChristmasType TypeOf(engine::Context& context);

  bool Christmas() const { return christmas; }
  // `christmasType` while Christmas is on, else `Nothing`.
  ChristmasType GetChristmasType() const {
    return christmas ? christmasType : ChristmasType::Nothing;
  }
  // The switches' parts whether Christmas is on or not.
  ChristmasType RawChristmasType() const { return christmasType; }

  void Awake() override;
  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  bool christmas = false;
  ChristmasType christmasType = ChristmasType::Nothing;
};

class ChristmasObjectsActivator : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  std::vector<engine::Ref<engine::GameObject>> christmasObjects;
  std::vector<engine::Ref<engine::GameObject>> notChristmasObjects;
  // The theme parts the objects belong to; -1 in data stands for `All`.
  ChristmasType christmasType = ChristmasType::Nothing;

  // Acts once: the Christmas objects shown and the others hidden when
  // Christmas is on with every part of `christmasType`.
  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("christmasObjects", christmasObjects);
    v.Field("notChristmasObjects", notChristmasObjects);
    v.Field("christmasType", christmasType);
  }
};

class ChristmasGift : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Renderer> visual;
  engine::Ref<engine::ParticleSystem> deactivatePS;
  engine::Ref<engine::Collider> selfCollider;
  engine::Ref<LocalSoundPlayer> localSoundPlayer;

  bool IsDeactivated() const { return _deactivated; }

  void Awake() override;
  // A "Press" contact bursts the gift once.
  void OnTriggerEnter(engine::Collider& other) override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("visual", visual);
    v.Field("deactivatePS", deactivatePS);
    v.Field("selfCollider", selfCollider);
    v.Field("localSoundPlayer", localSoundPlayer);
  }

 private:
  bool _deactivated = false;
};

}  // namespace towline

template <>
struct engine::EnumNames<towline::ChristmasType> {
  static constexpr EnumName<towline::ChristmasType> values[] = {
      {towline::ChristmasType::Nothing, "Nothing"},
      {towline::ChristmasType::Car, "Car"},
      {towline::ChristmasType::Environment, "Environment"},
      {towline::ChristmasType::All, "All"}};
};
