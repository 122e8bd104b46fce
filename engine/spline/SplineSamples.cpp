/*
 * Turns control points into a table of samples and answers position, pose, size and nearest-point
 * queries from it. Build fills the table in stages that read one another: samples with distances
 * and boxes, then point distances, then ups, then rotations. Evaluate and EvaluatePose find the
 * sample interval holding a distance, turn it into a segment and parameter, and take the position
 * from the curve itself, while ups, rotations and sizes are blended between samples. Neighbouring
 * segments share a sample, so segment s starts at sample s * perSegment_.
 */
#include "engine/spline/SplineSamples.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

using curve::SafeNormalize;

void SplineSamples::Build(SplineType type, bool closed, int perSegment,
                          const std::vector<Point>& points) {
  type_ = type;
  closed_ = closed;
  // At least 1, as it divides both parameters and sample indices below.
  perSegment_ = std::max(1, perSegment);
  std::vector<curve::Point> curvePoints;
  std::vector<Vector3> pts;
  std::vector<Vector3> normals;
  std::vector<bool> anchors;
  std::vector<float> sizes;
  for (const Point& p : points) {
    curvePoints.push_back(p.curve);
    pts.push_back(p.curve.position);
    normals.push_back(p.normal);
    anchors.push_back(p.anchor);
    sizes.push_back(p.size);
  }
  segments_ = curve::BuildSegments(type_, closed_, curvePoints);

  samples_.clear();
  distances_.clear();
  sizes_.clear();
  boxMin_.clear();
  boxMax_.clear();
  groupMin_.clear();
  groupMax_.clear();
  pointDistances_.assign(pts.size(), 0.0f);
  length_ = 0.0f;
  if (pts.size() == 1) {
    samples_.push_back(pts[0]);
    distances_.push_back(0.0f);
    sizes_.push_back(sizes[0]);
  }
  const int segCount = static_cast<int>(segments_.size());
  for (int s = 0; s < segCount; ++s) {
    const std::size_t n = pts.size();
    // Later segments skip k = 0, which is the previous segment's last sample. Three segments of 16
    // make 49 samples, not 51.
    for (int k = (s == 0 ? 0 : 1); k <= perSegment_; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(perSegment_);
      const Vector3 p = SegmentPoint(s, t);
      if (!samples_.empty()) length_ += glm::length(p - samples_.back());
      samples_.push_back(p);
      distances_.push_back(length_);
      sizes_.push_back(math::Lerp(sizes[static_cast<std::size_t>(s) % n],
                                  sizes[static_cast<std::size_t>(s + 1) % n], t));
    }
    // The box takes in both end samples, so the chords between samples lie inside it as well; the
    // nearest-point search relies on that.
    Vector3 lo = samples_[static_cast<std::size_t>(s * perSegment_)];
    Vector3 hi = lo;
    for (int k = 1; k <= perSegment_; ++k) {
      const Vector3& p = samples_[static_cast<std::size_t>(s * perSegment_ + k)];
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    boxMin_.push_back(lo);
    boxMax_.push_back(hi);
    // Segments 0, 8, 16 and so on open a new group box; the others widen the current one.
    if (static_cast<std::size_t>(s) % kGroup == 0) {
      groupMin_.push_back(lo);
      groupMax_.push_back(hi);
    } else {
      groupMin_.back() = glm::min(groupMin_.back(), lo);
      groupMax_.back() = glm::max(groupMax_.back(), hi);
    }
  }
  // Point i starts segment i, so its distance is that of sample i * perSegment_. The end point of
  // an open curve lands on the last sample.
  for (std::size_t i = 0; i < pts.size() && segCount > 0; ++i) {
    const std::size_t j = std::min(i * static_cast<std::size_t>(perSegment_), samples_.size() - 1);
    pointDistances_[i] = distances_[j];
  }
  // Needs samples_ for the number of ups and pointDistances_ for the weights between anchors, so
  // it runs after both are filled.
  BuildNormals(normals, anchors);
  rots_.assign(samples_.size(), math::Identity());
  for (std::size_t j = 0; j + 1 < samples_.size() || (j == 0 && samples_.size() == 1); ++j) {
    if (segments_.empty()) break;
    const std::size_t per = static_cast<std::size_t>(perSegment_);
    const std::size_t sidx = std::min(j / per, segments_.size() - 1);
    const float t = static_cast<float>(j - sidx * per) / static_cast<float>(perSegment_);
    const Vector3 chord = samples_[j + 1] - samples_[j];
    // Where the tangent vanishes, the chord to the next sample gives the direction instead.
    const Vector3 dir = SafeNormalize(SegmentTangent(static_cast<int>(sidx), t),
                                      SafeNormalize(chord, math::Forward()));
    // The zero vector marks an up that runs along the direction and leaves nothing after
    // projection; the forward axis, then world up, stand in for it.
    Vector3 up = SafeNormalize(math::ProjectOnPlane(ups_[j], dir), Vector3(0.0f));
    if (up == Vector3(0.0f))
      up = SafeNormalize(math::ProjectOnPlane(math::Forward(), dir), math::Up());
    rots_[j] = math::LookRotation(dir, up);
  }
  // The last sample has no chord ahead of it, so its direction is the tangent at t = 1 of the last
  // segment.
  if (samples_.size() >= 2 && !segments_.empty()) {
    const std::size_t last = samples_.size() - 1;
    const Vector3 dir = SafeNormalize(SegmentTangent(static_cast<int>(segments_.size()) - 1, 1.0f),
                                      math::Forward());
    Vector3 up = SafeNormalize(math::ProjectOnPlane(ups_[last], dir), Vector3(0.0f));
    if (up == Vector3(0.0f))
      up = SafeNormalize(math::ProjectOnPlane(math::Forward(), dir), math::Up());
    rots_[last] = math::LookRotation(dir, up);
  }
}

// Works in two passes: first a normal per control point in eff, then an up per sample blended
// between the two points of its segment. The first pass reads the untouched normals, so a
// filled-in point does not influence its neighbours.
void SplineSamples::BuildNormals(const std::vector<Vector3>& normals,
                                 const std::vector<bool>& anchors) {
  const std::size_t n = normals.size();
  std::vector<Vector3> eff = normals;
  const bool anyAnchor = std::find(anchors.begin(), anchors.end(), true) != anchors.end();
  if (anyAnchor) {
    for (std::size_t i = 0; i < n; ++i) {
      if (anchors[i]) continue;
      // Nearest anchors before and after, with distances (wrapping when closed).
      long before = -1;
      long after = -1;
      float db = 0.0f;
      float da = 0.0f;
      // Searches outwards both ways at once, at most n steps. On a closed curve with a single
      // anchor both searches end at that same anchor.
      for (std::size_t step = 1; step < n + 1 && (before < 0 || after < 0); ++step) {
        if (before < 0) {
          const long k = static_cast<long>(i) - static_cast<long>(step);
          if (k >= 0 || closed_) {
            // The remainder of a negative number is negative in C++, so n is added: with n = 4, k
            // = -1 becomes 3.
            const std::size_t kk = static_cast<std::size_t>(
                ((k % static_cast<long>(n)) + static_cast<long>(n)) % static_cast<long>(n));
            if (anchors[kk]) {
              before = static_cast<long>(kk);
              // A search that went back past the start adds the whole length: on a closed curve of
              // length 40, from a point at 5 to an anchor at 30 is 5 - 30 + 40 = 15.
              db = pointDistances_[i] - pointDistances_[kk] + (k < 0 ? length_ : 0.0f);
            }
          }
        }
        if (after < 0) {
          const std::size_t k = i + step;
          if (k < n || closed_) {
            const std::size_t kk = k % n;
            if (anchors[kk]) {
              after = static_cast<long>(kk);
              da = pointDistances_[kk] - pointDistances_[i] + (k >= n ? length_ : 0.0f);
            }
          }
        }
      }
      // On an open curve, points outside the outermost anchors copy the nearest one. At least one
      // side is found, because anyAnchor holds.
      if (before < 0) {
        eff[i] = normals[static_cast<std::size_t>(after)];
      } else if (after < 0) {
        eff[i] = normals[static_cast<std::size_t>(before)];
      } else {
        // With db = 15 and da = 5 the weight is 0.75, nearer the anchor after. When both distances
        // are 0 the anchor before wins.
        const float f = db + da > 0.0f ? db / (db + da) : 0.0f;
        eff[i] = SafeNormalize(math::Lerp(normals[static_cast<std::size_t>(before)],
                                          normals[static_cast<std::size_t>(after)], f),
                               math::Up());
      }
    }
  }
  const std::size_t m = samples_.size();
  ups_.assign(m, math::Up());
  if (n == 0) return;
  for (std::size_t j = 0; j < m; ++j) {
    // The cap keeps the final sample in the last segment at t = 1, rather than at the start of a
    // segment that does not exist.
    const std::size_t s = std::min(j / static_cast<std::size_t>(perSegment_),
                                   segments_.empty() ? 0 : segments_.size() - 1);
    const float t = static_cast<float>(j - s * static_cast<std::size_t>(perSegment_)) /
                    static_cast<float>(perSegment_);
    const Vector3& a = eff[s % n];
    // The modulo takes the closing segment of a closed curve back to point 0.
    const Vector3& b = eff[(s + 1) % n];
    ups_[j] = SafeNormalize(math::Lerp(a, b, t), math::Up());
  }
}

// Binary search for the last sample at or before the distance, held to m - 2 so that sample j + 1
// exists. For distances 0, 2, 5 a query of 3 gives j = 1 and fraction 1/3; a query of 5 gives j =
// 1 and fraction 1. A zero-length interval gives fraction 0.
void SplineSamples::Locate(float distance, int* sample, float* fraction) const {
  const auto m = static_cast<int>(distances_.size());
  const auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
  int j = static_cast<int>(it - distances_.begin()) - 1;
  j = std::clamp(j, 0, std::max(0, m - 2));
  const float span =
      distances_[static_cast<std::size_t>(j + 1)] - distances_[static_cast<std::size_t>(j)];
  *sample = j;
  *fraction = span > 0.0f ? std::clamp((distance - distances_[static_cast<std::size_t>(j)]) / span,
                                       0.0f, 1.0f)
                          : 0.0f;
}

// Suits callers that advance a little each time: the sample passed in is where the search starts,
// and the one found is written back. Exactly on a sample it may settle on the interval before with
// fraction 1 where Locate picks the next with fraction 0, which is the same place.
void SplineSamples::LocateFrom(float distance, int* sample, float* fraction) const {
  const int m = static_cast<int>(distances_.size());
  int j = *sample;
  if (j < 0 || j > m - 2) {
    Locate(distance, sample, fraction);
    return;
  }
  // A few steps either way from the last sample, else a full search.
  for (int step = 0; step < 8; ++step) {
    if (distance < distances_[static_cast<std::size_t>(j)] && j > 0) {
      --j;
    } else if (distance > distances_[static_cast<std::size_t>(j + 1)] && j < m - 2) {
      ++j;
    } else {
      const float lo = distances_[static_cast<std::size_t>(j)];
      const float span = distances_[static_cast<std::size_t>(j + 1)] - lo;
      *sample = j;
      *fraction = span > 0.0f ? std::clamp((distance - lo) / span, 0.0f, 1.0f) : 0.0f;
      return;
    }
  }
  Locate(distance, sample, fraction);
}

void SplineSamples::Evaluate(float distance, Vector3* position, Vector3* direction,
                             Vector3* up) const {
  int j = 0;
  float f = 0.0f;
  Locate(distance, &j, &f);
  const int seg = std::min(j / perSegment_, static_cast<int>(segments_.size()) - 1);
  // With 16 per segment, j = 20 and f = 0.5 give segment 1 and t = 4.5 / 16.
  const float t = (static_cast<float>(j - seg * perSegment_) + f) / static_cast<float>(perSegment_);
  if (position) *position = SegmentPoint(seg, t);
  if (!direction && !up) return;
  const Vector3 chord =
      samples_[static_cast<std::size_t>(j + 1)] - samples_[static_cast<std::size_t>(j)];
  const Vector3 dir = SafeNormalize(SegmentTangent(seg, t), SafeNormalize(chord, math::Forward()));
  if (direction) *direction = dir;
  if (up) {
    // Blending two ups can tilt the result off square to the direction, so it is projected again.
    const Vector3 u =
        math::Lerp(ups_[static_cast<std::size_t>(j)], ups_[static_cast<std::size_t>(j + 1)], f);
    Vector3 v = SafeNormalize(math::ProjectOnPlane(u, dir), Vector3(0.0f));
    if (v == Vector3(0.0f))
      v = SafeNormalize(math::ProjectOnPlane(math::Forward(), dir), math::Up());
    *up = v;
  }
}

// Follows Evaluate for the position but blends the stored rotations instead of working out a new
// frame. The hint and both outputs must be non-null.
void SplineSamples::EvaluatePose(float distance, int* hint, Vector3* position,
                                 Quaternion* rotation) const {
  float f = 0.0f;
  LocateFrom(distance, hint, &f);
  const int j = *hint;
  const int seg = std::min(j / perSegment_, static_cast<int>(segments_.size()) - 1);
  const float t = (static_cast<float>(j - seg * perSegment_) + f) / static_cast<float>(perSegment_);
  *position = SegmentPoint(seg, t);
  const Quaternion& a = rots_[static_cast<std::size_t>(j)];
  Quaternion b = rots_[static_cast<std::size_t>(j + 1)];
  // b and -b are the same rotation; the sign nearer to a makes the blend take the short way round.
  if (glm::dot(a, b) < 0.0f) b = -b;
  *rotation = glm::normalize(Quaternion(a.w + (b.w - a.w) * f, a.x + (b.x - a.x) * f,
                                        a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f));
}

float SplineSamples::SizeAt(float distance) const {
  if (sizes_.empty()) return 1.0f;
  // Locate reads two neighbouring samples, so a single one is answered here.
  if (sizes_.size() == 1) return sizes_[0];
  int j = 0;
  float f = 0.0f;
  Locate(distance, &j, &f);
  return math::Lerp(sizes_[static_cast<std::size_t>(j)], sizes_[static_cast<std::size_t>(j + 1)],
                    f);
}

// Finds the best chord first, then refines on the curve around it. It writes bounds_, so it is not
// const and two threads must not run it on one object at once. All comparisons use squared
// distances.
float SplineSamples::NearestDistance(const Vector3& q, Vector3* nearest) {
  float best = std::numeric_limits<float>::infinity();
  std::size_t bestJ = 0;
  float bestF = 0.0f;
  const std::size_t per = static_cast<std::size_t>(perSegment_);
  auto scan = [&](std::size_t s) {
    const std::size_t end = (s + 1) * per;
    for (std::size_t j = s * per; j < end; ++j) {
      const Vector3& a = samples_[j];
      const Vector3 ab = samples_[j + 1] - a;
      const Vector3 aq = q - a;
      const float len2 = glm::dot(ab, ab);
      // Projects q on the chord; a zero-length chord counts as its start point.
      float f = len2 > 0.0f ? glm::dot(aq, ab) / len2 : 0.0f;
      f = std::clamp(f, 0.0f, 1.0f);
      const Vector3 d = aq - ab * f;
      const float d2 = glm::dot(d, d);
      if (d2 < best) {
        best = d2;
        bestJ = j;
        bestF = f;
      }
    }
  };
  // Coarse to fine: boxes around each segment's samples, and around groups
  // of segments, bound the distance from below; only what may beat the best
  // so far is opened, the nearest group first.
  auto bound = [&q](const Vector3& lo, const Vector3& hi) {
    // On each axis at most one term is above zero: for a box from 2 to 5, q at 7 gives 2, and q
    // inside gives 0.
    const Vector3 out = glm::max(lo - q, Vector3(0.0f)) + glm::max(q - hi, Vector3(0.0f));
    return glm::dot(out, out);
  };
  const std::size_t segCount = boxMin_.size();
  const std::size_t groups = groupMin_.size();
  auto open = [&](std::size_t g) {
    const std::size_t end = std::min(segCount, (g + 1) * kGroup);
    for (std::size_t s = g * kGroup; s < end; ++s) {
      if (bound(boxMin_[s], boxMax_[s]) < best) scan(s);
    }
  };
  bounds_.resize(groups);
  std::size_t first = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    bounds_[g] = bound(groupMin_[g], groupMax_[g]);
    if (bounds_[g] < bounds_[first]) first = g;
  }
  // The nearest group is likely to set a small best, which lets the loop below skip most others.
  open(first);
  for (std::size_t g = 0; g < groups; ++g) {
    if (g != first && bounds_[g] < best) open(g);
  }
  // Fine: the samples' chords sag inside the curve, so refine on the curve
  // itself around the best chord (golden-section search within its segment).
  const int seg = std::min(static_cast<int>(bestJ / per), static_cast<int>(segments_.size()) - 1);
  const float k = static_cast<float>(bestJ - static_cast<std::size_t>(seg) * per);
  const float n = static_cast<float>(per);
  // The search window reaches one sample beyond the best chord on either side: for k = 4 of 16 it
  // is 3/16 to 6/16, cut off at the segment's ends.
  float lo = std::max(0.0f, (k - 1.0f) / n);
  float hi = std::min(1.0f, (k + 2.0f) / n);
  auto cost = [&](float t) {
    const Vector3 d = SegmentPoint(seg, t) - q;
    return glm::dot(d, d);
  };
  constexpr float kGolden = 0.618034f;
  float x1 = hi - kGolden * (hi - lo);
  float x2 = lo + kGolden * (hi - lo);
  float f1 = cost(x1);
  float f2 = cost(x2);
  // Linear segments skip the refinement and keep the chord's answer. For the rest, each round
  // keeps about 0.618 of the window and reuses one of the two costs, so 16 rounds shrink it over
  // 2000 times.
  const int rounds = type_ == SplineType::Linear ? 0 : 16;
  for (int i = 0; i < rounds; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kGolden * (hi - lo);
      f1 = cost(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kGolden * (hi - lo);
      f2 = cost(x2);
    }
  }
  float t = 0.5f * (lo + hi);
  float d = 0.0f;
  // The refined point is used only if it is at least as near as the best chord point.
  if (rounds > 0 && cost(t) <= best) {
    // The same parameter-to-distance mapping as Evaluate, so they round-trip.
    const float u = t * n;
    // Both caps matter at t = 1: with 16 per segment u is 16, the interval is the segment's 15th
    // and f is 1, so j + 1 stays within the segment.
    std::size_t j =
        static_cast<std::size_t>(seg) * per + std::min(static_cast<std::size_t>(u), per - 1);
    const float f = u - std::floor(std::min(u, n - 1.0f));
    d = distances_[j] + std::clamp(f, 0.0f, 1.0f) * (distances_[j + 1] - distances_[j]);
    if (nearest) *nearest = SegmentPoint(seg, t);
  } else {
    d = distances_[bestJ] + bestF * (distances_[bestJ + 1] - distances_[bestJ]);
    if (nearest) *nearest = math::Lerp(samples_[bestJ], samples_[bestJ + 1], bestF);
  }
  return d;
}

}  // namespace engine
