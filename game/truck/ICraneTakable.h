// What a lifting crane can lift: the transform it carries and the point its
// hand grips (null: grip the carried transform).
#pragma once

#include "engine/core/Transform.h"

namespace towline {

class ICraneTakable {
 public:
  virtual ~ICraneTakable() = default;
  virtual engine::Transform* GetTransform() = 0;
  virtual engine::Transform* GetTakePoint() = 0;
};

}  // namespace towline
