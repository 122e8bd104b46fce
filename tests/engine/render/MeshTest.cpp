/*
 * Checks mesh geometry and the rules for changing it. One parameterised suite builds each
 * primitive and compares its counts, extents, normals and winding with a table. The remaining
 * tests edit a quad or fill a mesh from plain arrays: invalid input must be refused without a
 * partial change, while accepted changes update bounds and version. Copying a mesh yields a new
 * identity, even when assigned over an existing one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

// One row of expectations. make is a function, so the mesh is built inside the running test and
// not while the suite is being registered.
struct PrimitiveCase {
  std::string name;
  std::function<std::shared_ptr<Mesh>()> make;
  int vertices;
  int triangles;
  Vector3 min;
  Vector3 max;
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, CountsAndBounds) {
  const auto& c = GetParam();
  const auto mesh = c.make();
  EXPECT_EQ(mesh->vertexCount(), c.vertices);
  EXPECT_EQ(mesh->triangleCount(), c.triangles);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(mesh->bounds().Min()[axis], c.min[axis], 1e-5f) << "axis " << axis;
    EXPECT_NEAR(mesh->bounds().Max()[axis], c.max[axis], 1e-5f) << "axis " << axis;
  }
}

// Front faces wind clockwise, so the face normal Cross(b - a, c - a) must
// point the way the vertex normals do; a mirrored primitive would be culled
// from the outside.
TEST_P(PrimitiveTest, WindingAgreesWithUnitNormals) {
  const auto mesh = GetParam().make();
  const auto& vs = mesh->vertices();
  const auto& ts = mesh->triangles();
  // The ASSERT forms stop at the first bad vertex, which avoids hundreds of repeated failures on a
  // dense mesh such as the sphere.
  for (const Vertex& v : vs) {
    ASSERT_NEAR(math::Magnitude(v.normal), 1.0f, 1e-4f);
    ASSERT_GE(v.uv.x, 0.0f);
    ASSERT_LE(v.uv.x, 1.0f);
    ASSERT_GE(v.uv.y, 0.0f);
    ASSERT_LE(v.uv.y, 1.0f);
  }
  // Each group of three indices is one triangle, so t / 3 in the messages is the triangle's
  // number.
  for (std::size_t t = 0; t < ts.size(); t += 3) {
    const Vertex &a = vs[ts[t]], &b = vs[ts[t + 1]], &c = vs[ts[t + 2]];
    const Vector3 face = math::Cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(math::Magnitude(face), 0.0f) << "degenerate triangle " << t / 3;
    // Each corner is checked, since on curved shapes the three vertex normals differ from one
    // another and from the face normal.
    for (const Vertex* v : {&a, &b, &c}) {
      ASSERT_GT(math::Dot(face, v->normal), 0.0f) << "triangle " << t / 3;
    }
  }
}

// The products mirror grid layouts. The sphere's 17 * 25 vertices fit 16 bands of 24 columns with
// a repeated seam; with one triangle per column in the two pole bands that is 24 * (14 * 2 + 2) =
// 720 triangles. The plane has 11 * 11 = 121 vertices and 10 * 10 * 2 = 200 triangles. Case names
// become part of the test names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"Box", [] { return Mesh::Box(); }, 24, 12, Vector3(-0.5f), Vector3(0.5f)},
        PrimitiveCase{"SizedBox",
                      [] {
                        return Mesh::Box({2, 4, 6});
                      },
                      24,
                      12,
                      {-1, -2, -3},
                      {1, 2, 3}},
        PrimitiveCase{"Sphere", [] { return Mesh::Sphere(); }, 17 * 25, 24 * 30, Vector3(-0.5f),
                      Vector3(0.5f)},
        PrimitiveCase{"Cylinder",
                      [] { return Mesh::Cylinder(); },
                      100,
                      96,
                      {-0.5f, -1, -0.5f},
                      {0.5f, 1, 0.5f}},
        PrimitiveCase{"Plane", [] { return Mesh::Plane(); }, 121, 200, {-5, 0, -5}, {5, 0, 5}},
        PrimitiveCase{
            "Quad", [] { return Mesh::Quad(); }, 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(PrimitiveFacing, FlatPrimitivesFaceTheirDocumentedWay) {
  EXPECT_EQ(Mesh::Plane()->vertices()[0].normal, Vector3(0, 1, 0));
  EXPECT_EQ(Mesh::Quad()->vertices()[0].normal, Vector3(0, 0, -1));
}

class MeshDataTest : public ::testing::Test {
 protected:
  MeshDataTest() { quad = Mesh::Quad(); }
  std::shared_ptr<Mesh> quad;
};

TEST_F(MeshDataTest, BadTrianglesAreRefusedWhole) {
  // A copy, not a reference, so it keeps the old list for comparison if the mesh changes.
  const auto before = quad->triangles();
  const auto version = quad->version();
  // The quad has vertices 0 to 3. The lists fail in turn for being too short, for index 4 being
  // out of range, and for a length that is not a multiple of three although its indices are valid.
  const std::vector<std::vector<std::uint32_t>> bad = {{0, 1}, {0, 1, 4}, {0, 1, 2, 3}};
  for (const auto& triangles : bad) {
    EXPECT_FALSE(quad->SetTriangles(triangles));
    EXPECT_EQ(quad->triangles(), before);
  }
  // A refused change must not count as one, or users of the version would refresh for nothing.
  EXPECT_EQ(quad->version(), version);
  EXPECT_FALSE(quad->SetData(quad->vertices(), {0, 1, 9}));
  EXPECT_EQ(quad->triangles(), before);
}

TEST_F(MeshDataTest, FewerVerticesDropTrianglesThatNoLongerFit) {
  auto vs = quad->vertices();
  vs.resize(3);
  quad->SetVertices(vs);
  EXPECT_EQ(quad->triangleCount(), 0);
  // Indices 0 to 2 fit the three vertices left, so the mesh is usable again.
  EXPECT_TRUE(quad->SetTriangles({0, 1, 2}));
  EXPECT_EQ(quad->triangleCount(), 1);
}

TEST_F(MeshDataTest, BoundsFollowTheVertices) {
  auto vs = quad->vertices();
  // Only one corner moves. The other three still reach 0.5 in x and y and lie at z = 0, which
  // gives a minimum of (-3, -4, 0) and a maximum of (0.5, 0.5, 2).
  vs[0].position = {-3, -4, 2};
  quad->SetVertices(vs);
  EXPECT_EQ(quad->bounds().Min(), Vector3(-3, -4, 0));
  EXPECT_EQ(quad->bounds().Max(), Vector3(0.5f, 0.5f, 2));
  quad->Clear();
  EXPECT_EQ(quad->bounds().Size(), Vector3(0.0f));
}

TEST_F(MeshDataTest, EveryChangeBumpsTheVersionAndCopiesAreNewAssets) {
  const auto v0 = quad->version();
  quad->RecalculateNormals();
  EXPECT_GT(quad->version(), v0);
  // The watch remembers which asset it was taken from: it keeps matching the original after a copy
  // is made, but never the copy.
  const auto watch = quad->identity().Watch();
  Mesh copy = *quad;
  EXPECT_TRUE(quad->identity().Is(watch));
  EXPECT_FALSE(copy.identity().Is(watch));
  *quad = copy;
  EXPECT_FALSE(quad->identity().Is(watch)) << "assignment makes another asset";
}

// A generated strip, as a road ribbon comes: two rails of points along +Z,
// no normals given.
TEST(MeshArrays, RibbonFromPlainArraysGetsUpwardNormals) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> triangles;
  for (int i = 0; i < 5; ++i) {
    positions.push_back({-1.0f, 0.0f, static_cast<float>(i)});
    positions.push_back({1.0f, 0.0f, static_cast<float>(i)});
    // The first pair of points has no pair behind it to join to.
    if (i > 0) {
      // For i = 1 the indices are l0 = 0, r0 = 1, l1 = 2, r1 = 3. Triangle (0, 2, 3) has edges (0,
      // 0, 1) and (2, 0, 1), whose cross product is (0, 2, 0), so it faces up. Another order could
      // turn the road's face downwards.
      const auto l0 = static_cast<std::uint32_t>(2 * i - 2), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
      triangles.insert(triangles.end(), {l0, l1, r1, l0, r1, r0});
    }
  }
  Mesh road("Road");
  // Empty arrays mean "not given": normals are then computed from the triangles and colours
  // default to white.
  ASSERT_TRUE(road.SetArrays(positions, {}, {}, {}, triangles));
  EXPECT_EQ(road.vertexCount(), 10);
  // Five pairs of points make four segments of two triangles each.
  EXPECT_EQ(road.triangleCount(), 8);
  for (const Vertex& v : road.vertices()) {
    EXPECT_NEAR(v.normal.y, 1.0f, 1e-6f);
    EXPECT_EQ(v.color, Color::White());
  }
  EXPECT_EQ(road.bounds().Max(), Vector3(1, 0, 4));
}

TEST(MeshArrays, MismatchedArraysAreRefused) {
  const std::vector<Vector3> positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  // One normal for three positions: an array must be empty or match the positions in length.
  const std::vector<Vector3> normals = {{0, 1, 0}};
  const std::vector<std::uint32_t> triangles = {0, 1, 2};
  Mesh m;
  EXPECT_FALSE(m.SetArrays(positions, normals, {}, {}, triangles));
  EXPECT_EQ(m.vertexCount(), 0);
  const std::vector<Color> colors = {Color::Red(), Color::Green(), Color::Blue()};
  ASSERT_TRUE(m.SetArrays(positions, {}, {}, colors, triangles));
  EXPECT_EQ(m.vertices()[1].color, Color::Green());
}

}  // namespace
}  // namespace engine
