// The shop's stand-ins in a test scene, where no game controller and no
// layout exist yet: at its start it lays the buttons the screens made from
// their template out in rows (the children of each parent in `rows`, from
// `rowStart` every `spacing` canvas units along x), starts the sale of each
// of `saleProducts` that is not on sale yet, and offers the free-money
// button an end-of-level callback (raised by nothing) as the game
// controller would. Placed only in test scenes.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflection.h"
#include "game/interface/ShopProducts.h"

namespace towline {

class ShopStarter : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Awake() override;
  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("rows", rows);
    v.Field("rowStart", rowStart);
    v.Field("spacing", spacing);
    v.Field("saleProducts", saleProducts);
  }

  std::vector<engine::Ref<engine::Transform>> rows;
  float rowStart = -330.0f;
  float spacing = 220.0f;
  std::vector<engine::AssetRef<ProductBase>> saleProducts;
  engine::Event<> OnEndLevel;
};

}  // namespace towline
