/*
 * Checks and replaces mesh data, and generates the box, sphere, cylinder, plane and quad. New
 * indices pass IndicesFit before they are stored, so no kept triangle points past vertices_.
 * Setters that change positions refresh the bounds, and each successful change ends in Changed().
 * The primitives fill local vertex and index lists and hand them to Make, which goes through
 * SetData and so meets the same check. RecalculateBounds alone leaves the version as it was, while
 * RecalculateNormals bumps it because vertex data changes.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

// An empty list fits any vertex count, even 0. With 4 vertices, {0, 1, 3} fits, {0, 1, 4} fails on
// its last index and {0, 1} fails on its length.
bool Mesh::IndicesFit(std::span<const std::uint32_t> triangles, std::size_t vertexCount) {
  if (triangles.size() % 3 != 0) {
    return false;
  }
  return std::all_of(triangles.begin(), triangles.end(),
                     [&](std::uint32_t i) { return i < vertexCount; });
}

void Mesh::SetVertices(std::vector<Vertex> vertices) {
  vertices_ = std::move(vertices);
  // The old triangles are tested against the new count, so vertices_ must be replaced first.
  // Growing the list, or shrinking it above the highest index in use, keeps them.
  if (!IndicesFit(triangles_, vertices_.size())) {
    triangles_.clear();
  }
  RecalculateBounds();
  Changed();
}

bool Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
  if (!IndicesFit(triangles, vertices_.size())) {
    return false;
  }
  triangles_ = std::move(triangles);
  Changed();
  return true;
}

bool Mesh::SetData(std::vector<Vertex> vertices, std::vector<std::uint32_t> triangles) {
  // Tested against the incoming vertices before either member is moved into, so a refusal leaves
  // both old lists whole.
  if (!IndicesFit(triangles, vertices.size())) {
    return false;
  }
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  RecalculateBounds();
  Changed();
  return true;
}

bool Mesh::SetArrays(std::span<const Vector3> positions, std::span<const Vector3> normals,
                     std::span<const Vector2> uvs, std::span<const Color> colors,
                     std::span<const std::uint32_t> triangles) {
  const std::size_t n = positions.size();
  const auto fits = [n](std::size_t size) { return size == 0 || size == n; };
  if (!fits(normals.size()) || !fits(uvs.size()) || !fits(colors.size()) ||
      !IndicesFit(triangles, n)) {
    return false;
  }
  std::vector<Vertex> vertices(n);
  for (std::size_t i = 0; i < n; ++i) {
    vertices[i].position = positions[i];
    if (!normals.empty()) vertices[i].normal = normals[i];
    if (!uvs.empty()) vertices[i].uv = uvs[i];
    if (!colors.empty()) vertices[i].color = colors[i];
  }
  // The result can be ignored: the same indices were checked against the same n above. Without
  // given normals the version goes up twice, once here and once in RecalculateNormals.
  SetData(std::move(vertices), std::vector<std::uint32_t>(triangles.begin(), triangles.end()));
  if (normals.empty()) {
    RecalculateNormals();
  }
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  triangles_.clear();
  bounds_ = Bounds();
  Changed();
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> sums(vertices_.size(), Vector3(0.0f));
  std::vector<bool> used(vertices_.size(), false);
  for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const std::uint32_t ia = triangles_[t], ib = triangles_[t + 1], ic = triangles_[t + 2];
    const Vector3& a = vertices_[ia].position;
    // Left unnormalised on purpose of the sum: its length is twice the triangle's area, so a large
    // face pulls a shared vertex's normal more than a small one.
    const Vector3 face = math::Cross(vertices_[ib].position - a, vertices_[ic].position - a);
    for (std::uint32_t i : {ia, ib, ic}) {
      sums[i] += face;
      used[i] = true;
    }
  }
  // Unused vertices are skipped because their sum is still zero and has no direction to normalise.
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    if (used[i]) {
      vertices_[i].normal = math::Normalize(sums[i]);
    }
  }
  Changed();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starts from a real vertex, not from zero, so a mesh lying away from the origin does not get a
  // box stretched to include it.
  Vector3 lo = vertices_.front().position;
  Vector3 hi = lo;
  for (const Vertex& v : vertices_) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  bounds_.SetMinMax(lo, hi);
}

// ------------------------------------------------------------- primitives

namespace {

// One flat face of four corners, bottom left first, clockwise seen from the
// front: u points right and v up as the face is seen.
void AddFace(std::vector<Vertex>& vs, std::vector<std::uint32_t>& ts, const Vector3& centre,
             const Vector3& normal, const Vector3& u, const Vector3& v) {
  // Read before the corners are pushed, so each face indexes its own four vertices: the second
  // face of a box starts at 4 and uses 4 to 7. Both triangles share the diagonal from bottom left
  // to top right.
  const auto base = static_cast<std::uint32_t>(vs.size());
  const Vector3 corners[4] = {centre - u - v, centre - u + v, centre + u + v, centre + u - v};
  const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    vs.push_back({corners[i], normal, uvs[i], Color::White()});
  }
  ts.insert(ts.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Mesh> Make(std::string name, std::vector<Vertex> vs,
                           std::vector<std::uint32_t> ts) {
  auto mesh = std::make_shared<Mesh>(std::move(name));
  mesh->SetData(std::move(vs), std::move(ts));
  return mesh;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Box(const Vector3& size) {
  const Vector3 h = size * 0.5f;
  std::vector<Vertex> vs;
  std::vector<std::uint32_t> ts;
  struct Side {
    Vector3 normal, up;
  };
  const Side sides[6] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
                         {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}}};
  for (const Side& s : sides) {
    // Right as the face is seen: Cross(up, right) is the normal.
    const Vector3 right = math::Cross(s.normal, s.up);
    // Multiplying by h works per component, so each axis picks its own half size. For size (2, 4,
    // 6) the -Z side has its centre at (0, 0, -3), right (1, 0, 0) and up (0, 2, 0).
    AddFace(vs, ts, s.normal * h, s.normal, right * h, s.up * h);
  }
  return Make("Cube", std::move(vs), std::move(ts));
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
  // Fewer than 3 slices or 2 stacks would enclose no volume, and 0 would divide by zero below.
  slices = std::max(slices, 3);
  stacks = std::max(stacks, 2);
  std::vector<Vertex> vs;
  for (int i = 0; i <= stacks; ++i) {
    const float theta = math::kPi * static_cast<float>(i) / static_cast<float>(stacks);
    // Runs one past the last slice: the extra column repeats the first one's place but has u = 1,
    // so the texture ends there instead of running back to 0 across the last slice.
    for (int j = 0; j <= slices; ++j) {
      const float phi = 2.0f * math::kPi * static_cast<float>(j) / static_cast<float>(slices);
      const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                      std::sin(theta) * std::sin(phi));
      const Vector2 uv(static_cast<float>(j) / static_cast<float>(slices),
                       1.0f - static_cast<float>(i) / static_cast<float>(stacks));
      vs.push_back({n * radius, n, uv, Color::White()});
    }
  }
  std::vector<std::uint32_t> ts;
  // A row holds slices + 1 vertices, so that is the stride. The defaults of 24 and 16 give 17 rows
  // of 25, or 425 vertices.
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (slices + 1) + j); };
  for (int i = 0; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      // The pole rows have one real triangle each.
      if (i != 0) ts.insert(ts.end(), {a, d, c});
      // In the last row b and c meet at the bottom pole, as a and d do at the top in the first, so
      // one triangle of each pair has no area. The defaults leave 720 triangles.
      if (i != stacks - 1) ts.insert(ts.end(), {a, c, b});
    }
  }
  return Make("Sphere", std::move(vs), std::move(ts));
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  const float top = height * 0.5f;
  std::vector<Vertex> vs;
  std::vector<std::uint32_t> ts;
  const auto ring = [&](int j) {
    const float phi = 2.0f * math::kPi * static_cast<float>(j) / static_cast<float>(segments);
    return Vector2(std::cos(phi), std::sin(phi));
  };
  // Side: a top ring then a bottom ring, the seam doubled for the uvs.
  for (int r = 0; r < 2; ++r) {
    const float y = r == 0 ? top : -top;
    for (int j = 0; j <= segments; ++j) {
      const Vector2 c = ring(j);
      const Vector2 uv(static_cast<float>(j) / static_cast<float>(segments), r == 0 ? 1.0f : 0.0f);
      vs.push_back({{c.x * radius, y, c.y * radius}, {c.x, 0, c.y}, uv, Color::White()});
    }
  }
  // Offset from a top vertex to the one below it. With 24 segments the top ring is 0 to 24 and the
  // bottom 25 to 49, so the first quad is a = 0, d = 1, b = 25, c = 26.
  const auto side = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
    const std::uint32_t a = j, d = j + 1, b = side + j, c = side + j + 1;
    ts.insert(ts.end(), {a, d, c, a, c, b});
  }
  // Caps: a centre and a ring each.
  for (int r = 0; r < 2; ++r) {
    const float y = r == 0 ? top : -top;
    const Vector3 normal(0, r == 0 ? 1.0f : -1.0f, 0);
    const auto centre = static_cast<std::uint32_t>(vs.size());
    // The caps need vertices of their own: the rim positions match the side's, but these normals
    // point along Y, which keeps the edge sharp.
    vs.push_back({{0, y, 0}, normal, {0.5f, 0.5f}, Color::White()});
    for (int j = 0; j < segments; ++j) {
      const Vector2 c = ring(j);
      vs.push_back({{c.x * radius, y, c.y * radius},
                    normal,
                    {0.5f + 0.5f * c.x, 0.5f + 0.5f * c.y},
                    Color::White()});
    }
    for (int j = 0; j < segments; ++j) {
      const std::uint32_t p = centre + 1 + static_cast<std::uint32_t>(j);
      // The cap ring has no doubled seam, so the last segment wraps: with 24 segments, j = 23
      // takes q back to centre + 1.
      const std::uint32_t q = centre + 1 + static_cast<std::uint32_t>((j + 1) % segments);
      // The ring's order looks reversed from the other end, so the two caps swap p and q to stay
      // clockwise from outside.
      if (r == 0) {
        ts.insert(ts.end(), {centre, q, p});
      } else {
        ts.insert(ts.end(), {centre, p, q});
      }
    }
  }
  return Make("Cylinder", std::move(vs), std::move(ts));
}

std::shared_ptr<Mesh> Mesh::Plane(const Vector2& size, int subdivisions) {
  const int n = std::max(subdivisions, 1);
  std::vector<Vertex> vs;
  for (int k = 0; k <= n; ++k) {
    for (int i = 0; i <= n; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(n);
      const float v = static_cast<float>(k) / static_cast<float>(n);
      vs.push_back(
          {{(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v}, Color::White()});
    }
  }
  std::vector<std::uint32_t> ts;
  // Each row has n + 1 vertices for n cells. The default 10 gives 121 vertices and 200 triangles.
  const auto at = [&](int i, int k) { return static_cast<std::uint32_t>(k * (n + 1) + i); };
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t a = at(i, k), b = at(i, k + 1), c = at(i + 1, k + 1), d = at(i + 1, k);
      // b lies towards +Z from a and d towards +X, so Cross(b - a, c - a) points up for positive
      // sizes.
      ts.insert(ts.end(), {a, b, c, a, c, d});
    }
  }
  return Make("Plane", std::move(vs), std::move(ts));
}

std::shared_ptr<Mesh> Mesh::Quad(const Vector2& size) {
  std::vector<Vertex> vs;
  std::vector<std::uint32_t> ts;
  AddFace(vs, ts, Vector3(0.0f), {0, 0, -1}, {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0});
  return Make("Quad", std::move(vs), std::move(ts));
}

}  // namespace engine
