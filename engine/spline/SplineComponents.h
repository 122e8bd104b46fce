// Registers the spline components with the data module's registry.
#pragma once

namespace engine {

class ComponentRegistry;

// Spline, SplineControlPoint, SplineConnection, SplineFollower,
// SplineMeshGenerator.
void RegisterSplineComponents(ComponentRegistry& registry);

}  // namespace engine
