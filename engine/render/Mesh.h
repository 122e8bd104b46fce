// Meshes: vertices (position, normal, uv, colour) and triangles, with bounds
// kept in step with the vertices, and the primitive shapes.
//
// Triangles wind clockwise seen from their front, so in the engine's
// left-handed space the face normal is Cross(b - a, c - a). Texture v runs
// up: (0, 0) is the bottom left of an image. A mesh is an asset shared by
// handle (std::shared_ptr); every change bumps `version()`, which is how the
// drawing side knows to upload it again.
//
// Data that would index past the vertices is refused whole (the mesh keeps
// what it had and the call returns false): a bad index would otherwise read
// outside the vertex buffer when drawn. Replacing the vertices with fewer
// than the triangles use drops the triangles for the same reason.
//
// Primitive sizes: box 1 x 1 x 1, sphere of radius 0.5, cylinder of radius
// 0.5 and height 2, plane 10 x 10 in XZ facing up, quad 1 x 1 in XY facing -Z;
// each centred on the origin.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Asset.h"

namespace engine {

struct Vertex {
  Vector3 position{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};
  Vector2 uv{0.0f};
  Color color = Color::White();
};

class Mesh {
 public:
  explicit Mesh(std::string name = "Mesh") : name(std::move(name)) {}

  std::string name;

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
  const Bounds& bounds() const { return bounds_; }
  std::uint64_t version() const { return version_; }
  const AssetIdentity& identity() const { return identity_; }

  // Replaces the vertices; triangles that no longer fit are dropped.
  void SetVertices(std::vector<Vertex> vertices);
  // Index count a multiple of 3, every index below vertexCount(); else false.
  bool SetTriangles(std::vector<std::uint32_t> triangles);
  bool SetData(std::vector<Vertex> vertices, std::vector<std::uint32_t> triangles);
  // From plain arrays, as mesh generators produce them. `normals`, `uvs` and
  // `colors` may be empty (then normals are recalculated, uvs are 0 and
  // colours white); otherwise each must match `positions` in length.
  bool SetArrays(std::span<const Vector3> positions, std::span<const Vector3> normals,
                 std::span<const Vector2> uvs, std::span<const Color> colors,
                 std::span<const std::uint32_t> triangles);
  void Clear();

  // Smooth normals: each vertex gets the normalised sum of the face normals
  // of its triangles (vertices in no triangle keep theirs).
  void RecalculateNormals();
  void RecalculateBounds();

  static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3(1.0f));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int slices = 24, int stacks = 16);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f,
                                        int segments = 24);
  static std::shared_ptr<Mesh> Plane(const Vector2& size = Vector2(10.0f), int subdivisions = 10);
  static std::shared_ptr<Mesh> Quad(const Vector2& size = Vector2(1.0f));

 private:
  static bool IndicesFit(std::span<const std::uint32_t> triangles, std::size_t vertexCount);
  void Changed() { ++version_; }

  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> triangles_;
  Bounds bounds_;
  std::uint64_t version_ = 0;
  AssetIdentity identity_;
};

}  // namespace engine
