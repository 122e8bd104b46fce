// Layout helpers that keep an element beside a rectangle whose width changes
// (a coin icon beside a money text): the element's x is `offset` plus half
// the target's width. Each places once when enabled and, with `toUpdate`,
// again at once and then every period while it stays enabled (1 s for an
// icon, 0.5 s for a rectangle, 0.1 s for a sprite, whose height follows the
// placed x before each placement); enabling again starts a new repeat.
//
// Mends: a component with an unset reference logs one error and places
// nothing, instead of failing on the empty reference.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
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

// Places its transform as an icon does.
class TransformIconLayout : public PlacedLayout<engine::Transform> {
 public:
  using PlacedLayout::PlacedLayout;

  // Local position (x, its y, 0).
  void RetransObject() override;
};

class TransformationIcon : public TransformIconLayout {
 public:
  using TransformIconLayout::TransformIconLayout;

 protected:
  float Period() const override { return 1.0f; }
};

// An icon whose sprite stretches with the placed element: height =
// `offsetSprite` + the element's local x × `multSprite`.
class TransformationSprite : public TransformIconLayout {
 public:
  using TransformIconLayout::TransformIconLayout;

  engine::Ref<engine::SpriteRenderer> scalableSprite;
  float offsetSprite = 0.0f;
  float multSprite = 1.0f;

  // Sets the sprite's height once.
  void RescaleSprite();

  template <class V>
  void Visit(V& v) {
    TransformIconLayout::Visit(v);
    v.Field("scalableSprite", scalableSprite);
    v.Field("offsetSprite", offsetSprite);
    v.Field("multSprite", multSprite);
  }

 protected:
  bool HasReferences() const override {
    return TransformIconLayout::HasReferences() && scalableSprite;
  }
  float Period() const override { return 0.1f; }
  void Step() override;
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
