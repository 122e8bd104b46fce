// A row layout: the active children of its object (those with a
// RectTransform) stand `spacing` canvas units apart along x, the first at
// `start`, in sibling order. It places them every late update, so children
// made or switched at run time fall into the row by the next frame drawn.
#pragma once

#include "engine/core/GameObject.h"

namespace engine {

class HorizontalLayoutGroup final : public Behaviour {
 public:
  using Behaviour::Behaviour;

  float start = 0.0f;
  float spacing = 100.0f;

  // Places the children now.
  void Layout();
  void LateUpdate() override { Layout(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("start", start);
    v.Field("spacing", spacing);
  }
};

}  // namespace engine
