// Collision geometry in world space, apart from any collider or world:
// oriented boxes and spheres, their bounding boxes, the overlap of two shapes
// (sphere and sphere; sphere and box through the box's closest point; box
// and box by separating axes) and ray casts against one shape. A ray whose
// origin lies inside a shape does not hit it.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/AabbTree.h"

namespace engine {

// Farther than any distance in a world.
inline constexpr float kFarDistance = 3.0e38f;

// A collider in world space: an oriented box (or a sphere with `radius`).
struct WorldShape {
  Vector3 center{0.0f};
  Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vector3 half{0.0f};
  float radius = 0.0f;
  bool sphere = false;
};

struct ShapeHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
};

Aabb BoundingBoxOf(const WorldShape& shape);
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// Where `ray` enters `shape` within `maxDistance`; false for no hit.
bool RaycastShape(const WorldShape& shape, const Ray& ray, float maxDistance, ShapeHit& hit);

}  // namespace engine
