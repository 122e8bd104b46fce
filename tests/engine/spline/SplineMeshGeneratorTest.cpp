/*
 * Lays ribbon meshes along straight splines and checks their counts, their shape and the frames on
 * which they are rebuilt. One generator takes a list of splines and puts their ribbons into a
 * single mesh. The mesh is filled at a refresh and not on creation, so the tests run a frame
 * before they read it. MakeGenerator notes the frame of each refresh in refreshFrames.
 */
#include "engine/spline/SplineMeshGenerator.h"
#include "tests/engine/spline/SplineFixture.h"

namespace engine {
namespace {

class MeshGeneratorTest : public testing::SplineFixture {
 protected:
  // Splines and sizes are set after the component is added, which is early enough because the
  // first refresh waits for a frame. A width of 4 puts the edges 2 to each side of the spline.
  SplineMeshGenerator& MakeGenerator(std::vector<Spline*> splines, float perUnit = 1.0f) {
    auto& g = Make("road mesh").AddComponent<SplineMeshGenerator>();
    for (Spline* s : splines) g.splines.emplace_back(s);
    g.width = 4.0f;
    g.segmentsPerUnit = perUnit;
    g.OnRefresh.Add([&g, this] {
      refreshFrames.push_back(ctx.time().frameCount());
      (void)g;
    });
    return g;
  }
  std::vector<std::int64_t> refreshFrames;
};

struct CountCase {
  float perUnit;
  std::size_t vertices;
  std::size_t indices;
};

class MeshCountTest : public MeshGeneratorTest, public ::testing::WithParamInterface<CountCase> {};

// Each span takes six indices: at one span a metre, 32 sections give 64 vertices and 20 + 10 spans
// give 180 indices. A density of 0 still leaves one span per spline, so 4 sections, 8 vertices and
// 12 indices.
TEST_P(MeshCountTest, TwoVerticesPerSectionAndTwoTrianglesPerSpan) {
  Spline& a = MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 20)});
  Spline& b = MakeSpline({Vector3(10, 0, 0), Vector3(10, 0, 10)});
  auto& g = MakeGenerator({&a, &b}, GetParam().perUnit);
  Frames(1);
  EXPECT_EQ(g.mesh().vertices.size(), GetParam().vertices);
  EXPECT_EQ(g.mesh().normals.size(), GetParam().vertices);
  EXPECT_EQ(g.mesh().uvs.size(), GetParam().vertices);
  EXPECT_EQ(g.mesh().indices.size(), GetParam().indices);
}

// 20 m and 10 m: at one span a metre 21 + 11 sections; at 0.25, 6 + 4 (2.5 spans round up).
INSTANTIATE_TEST_SUITE_P(Densities, MeshCountTest,
                         ::testing::Values(CountCase{1.0f, 64, 180}, CountCase{0.25f, 20, 48},
                                           CountCase{0.0f, 8, 12}));

TEST_F(MeshGeneratorTest, RibbonIsWidthWideAcrossTheSpline) {
  Spline& a = MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 20)});
  // A point's size scales the width there: 4 x 2 = 8, so the last vertex lies at x 4 and not at x
  // 2.
  a.ControlPoints()[1]->size = 2.0f;
  auto& g = MakeGenerator({&a});
  Frames(1);
  const auto& v = g.mesh().vertices;
  // Vertices come in pairs, one per edge, with the negative x side first on this spline.
  EXPECT_LT(Gap(v[0], Vector3(-2, 0, 0)), 1e-4f);
  EXPECT_LT(Gap(v[1], Vector3(2, 0, 0)), 1e-4f);
  EXPECT_LT(Gap(v[v.size() - 1], Vector3(4, 0, 20)), 1e-4f);  // twice as wide
  EXPECT_LT(Gap(g.mesh().normals[0], Vector3(0, 1, 0)), 1e-5f);
  // Clockwise from above: the first triangle's normal points up.
  const auto& i = g.mesh().indices;
  const Vector3 n = math::Cross(v[i[1]] - v[i[0]], v[i[2]] - v[i[0]]);
  EXPECT_GT(n.y, 0.0f);
}

TEST_F(MeshGeneratorTest, RefreshesOnTheFrameAfterCreationAndAfterEveryRebuild) {
  Spline& a = MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 20)});
  auto& g = MakeGenerator({&a});
  EXPECT_TRUE(refreshFrames.empty());
  Frames(3);
  // Three frames but one refresh, since nothing changed after frame 1.
  EXPECT_EQ(refreshFrames, (std::vector<std::int64_t>{1}));
  a.ControlPoints()[1]->SetLocalPosition(Vector3(0, 0, 30));
  Frames(2);
  // The point was moved after frame 3, so the rebuild falls in frame 4, and frame 5 adds none.
  EXPECT_EQ(refreshFrames, (std::vector<std::int64_t>{1, 4}));
  // The spline is now 30 m long: 31 sections of two vertices.
  EXPECT_EQ(g.mesh().vertices.size(), 62u);
  // An explicit call refreshes at once, with no frame in between.
  g.Refresh();
  EXPECT_EQ(refreshFrames.size(), 3u);
}

// Made from inside a frame, it still waits for the next one.
class Spawner : public Behaviour {
 public:
  using Behaviour::Behaviour;
  void Update() override {
    // Spawns in the first Update and leaves the object alone afterwards, so created keeps the
    // frame of the spawn.
    if (made == nullptr) {
      made = &Ctx().CreateObject("late").AddComponent<SplineMeshGenerator>();
      made->splines.emplace_back(spline);
      made->OnRefresh.Add([this] { frame = Ctx().time().frameCount(); });
      created = Ctx().time().frameCount();
    }
  }
  Spline* spline = nullptr;
  SplineMeshGenerator* made = nullptr;
  // With both at -1, the test's comparison with created + 1 fails if no refresh is ever recorded.
  std::int64_t created = -1;
  std::int64_t frame = -1;
};

TEST_F(MeshGeneratorTest, MadeDuringAFrameRefreshesOnTheNext) {
  Spline& a = MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 5)});
  auto& spawner = Make("spawner").AddComponent<Spawner>();
  spawner.spline = &a;
  Frames(5);
  EXPECT_EQ(spawner.frame, spawner.created + 1);
}

}  // namespace
}  // namespace engine
