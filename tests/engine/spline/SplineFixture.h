// Splines built point by point for the spline tests.
#pragma once

#include <vector>

#include "engine/spline/Spline.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {

class SplineFixture : public EngineFixture {
 protected:
  // The points become control points in the order given. The defaults give an open, linear spline,
  // whose length is simply the sum of its legs, which keeps expected distances easy to work out.
  Spline& MakeSpline(const std::vector<Vector3>& points, SplineType type = SplineType::Linear,
                     bool closed = false, const std::string& name = "spline") {
    Spline& s = Make(name).AddComponent<Spline>();
    s.interpolation = type;
    s.closed = closed;
    for (const Vector3& p : points) s.Add(p);
    return s;
  }
  static float Gap(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
};

}  // namespace engine::testing
