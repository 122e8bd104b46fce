// One car model, a look: what the chain and the crusher read from it (length,
// gap, height, crane take point) and what changes when its car is hooked,
// highlighted, crashed or pressed.
//
// The outline's colour is kept here (`OutlineColor`) and handed to the
// look's outline, when it has one.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Outline.h"
#include "game/truck/BaseWheel.h"
#include "game/truck/DeformablePart.h"
#include "game/truck/PlayerCounter.h"

namespace towline {

class CarSkin : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // Saves the bow's world pose, when the look has a bow.
  void Awake() override;

  engine::Transform& CraneTakePoint() const;
  float Offset() const { return _offset; }
  float Length() const { return _length; }
  float GetHeight() const { return height + GetAdditionalHeight(); }
  float GetAdditionalHeight() const { return GreatestHeight(additionalHeightObjects); }
  const engine::Color& OutlineColor() const { return _outlineColor; }

  void InitSkin(const engine::Color& highlightedOutlineColor,
                const engine::Color& defaultOutlineColor, bool isForbid);
  // Leaves the bow at the parking place, under `parent`.
  void SetBowParent(engine::Transform* parent);
  void DeactivateNotTakeVisuals();
  void DeactivateDeformableCollider();
  void WheelsRotateAnimation(float speed);
  void SetActiveDeformableState(bool isActive);
  void ThrowOutDeformables();
  void RemoveConstrainsDeformables();
  void EnableHighlight(bool enable);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_deformableParts", _deformableParts);
    v.Field("_notDeformableRigidbodies", _notDeformableRigidbodies);
    v.Field("_wheels", _wheels);
    v.Field("_carVisualsOutline", _carVisualsOutline);
    v.Field("_disableConstrainsOnPress", _disableConstrainsOnPress);
    v.Field("_length", _length);
    v.Field("_offset", _offset);
    v.Field("height", height);
    v.Field("craneTakePoint", craneTakePoint);
    v.Field("notTakeStateVisuals", notTakeStateVisuals);
    v.Field("additionalHeightObjects", additionalHeightObjects);
    v.Field("notForbidObjects", notForbidObjects);
    v.Field("emptyBow", emptyBow);
  }

  std::vector<engine::Ref<DeformablePart>> _deformableParts;
  std::vector<engine::Ref<engine::RigidBody>> _notDeformableRigidbodies;
  std::vector<engine::Ref<BaseWheel>> _wheels;
  engine::Ref<engine::Outline> _carVisualsOutline;
  bool _disableConstrainsOnPress = true;
  float _length = 0.0f;
  float _offset = 0.0f;
  float height = 0.5f;
  engine::Ref<engine::Transform> craneTakePoint;
  std::vector<engine::Ref<engine::GameObject>> notTakeStateVisuals;
  std::vector<engine::Ref<AdditionalHeightObject>> additionalHeightObjects;
  std::vector<engine::Ref<engine::GameObject>> notForbidObjects;
  engine::Ref<engine::Transform> emptyBow;
  engine::Color _highlightedOutlineColor = engine::Color::White();
  engine::Color _defaultOutlineColor = engine::Color::White();
  engine::Vector3 _startBowPosition{0.0f};
  engine::Vector3 _startBowRotation{0.0f};

 private:
  template <class F>
  void ForEachPart(F&& f) {
    for (const auto& part : _deformableParts) {
      if (part) f(*part);
    }
  }

  engine::Color _outlineColor = engine::Color::White();
};

}  // namespace towline
