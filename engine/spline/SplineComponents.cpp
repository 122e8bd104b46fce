/*
 * Binds the five spline component classes to the names they are registered under, so one call on a
 * registry makes the whole set known to it.
 */
#include "engine/spline/SplineComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMeshGenerator.h"

namespace engine {

void RegisterSplineComponents(ComponentRegistry& registry) {
  registry.Register<Spline>("Spline");
  registry.Register<SplineControlPoint>("SplineControlPoint");
  registry.Register<SplineConnection>("SplineConnection");
  registry.Register<SplineFollower>("SplineFollower");
  registry.Register<SplineMeshGenerator>("SplineMeshGenerator");
}

}  // namespace engine
