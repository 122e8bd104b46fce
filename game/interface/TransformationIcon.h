// Layout helpers that keep an element beside a rectangle whose width changes
// (a coin icon beside a money text): the element's x is `offset` plus half
// the target's width. Each places once when enabled and, with `toUpdate`,
// again at once and then every period while it stays enabled (1 s for an
// icon, 0.5 s for a rectangle); enabling again starts a new repeat.
//
// Mends: a component with an unset reference logs one error and places
// nothing, instead of failing on the empty reference.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace towline {

class IconLayout : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::RectTransform> targetObject;
  float offset = 0.0f;
  bool toUpdate = false;

  void OnEnable() override;
  void OnDisable() override;
  // Places the element once.
  virtual void RetransObject() = 0;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("targetObject", targetObject);
    v.Field("offset", offset);
    v.Field("toUpdate", toUpdate);
  }

 protected:
  float PlacedX() const { return offset + targetObject->sizeDelta.x * 0.5f; }
  virtual bool HasReferences() const = 0;
  virtual float Period() const = 0;
  // One step of the repeat.
  virtual void Step() { RetransObject(); }

 private:
  engine::Routine Repeat();

  engine::RoutineHandle _routine;
  bool _complained = false;
};

// The layout of one kind of placed element.
template <class Placed>
class PlacedLayout : public IconLayout {
 public:
  using IconLayout::IconLayout;

  engine::Ref<Placed> transformationObject;

  template <class V>
  void Visit(V& v) {
    IconLayout::Visit(v);
    v.Field("transformationObject", transformationObject);
  }

 protected:
  bool HasReferences() const override { return targetObject && transformationObject; }
};

class TransformationIcon : public PlacedLayout<engine::Transform> {
 public:
  using PlacedLayout::PlacedLayout;

  // Local position (x, its y, 0).
  void RetransObject() override;

 protected:
  float Period() const override { return 1.0f; }
};

class TransformationIconRect : public PlacedLayout<engine::RectTransform> {
 public:
  using PlacedLayout::PlacedLayout;

  // Anchored position (x, its y).
  void RetransObject() override;

 protected:
  float Period() const override { return 0.5f; }
};

}  // namespace towline
