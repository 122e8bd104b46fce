#include "engine/spline/SplineComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMeshGenerator.h"

template <>
struct engine::EnumNames<engine::SplineType> {
  static constexpr EnumName<SplineType> values[] = {{SplineType::Bezier, "Bezier"},
                                                    {SplineType::CatmullRom, "CatmullRom"},
                                                    {SplineType::BSpline, "BSpline"},
                                                    {SplineType::Linear, "Linear"}};
};

template <>
struct engine::EnumNames<engine::FollowerPositionMode> {
  static constexpr EnumName<FollowerPositionMode> values[] = {
      {FollowerPositionMode::Relative, "Relative"}, {FollowerPositionMode::Absolute, "Absolute"}};
};

namespace engine {

void RegisterSplineComponents(ComponentRegistry& registry) {
  registry.Register<Spline>("Spline");
  registry.Register<SplineControlPoint>("SplineControlPoint");
  registry.Register<SplineConnection>("SplineConnection");
  registry.Register<SplineFollower>("SplineFollower");
  registry.Register<SplineMeshGenerator>("SplineMeshGenerator");
}

}  // namespace engine
