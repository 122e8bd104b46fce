#include "engine/ui/Graphic.h"

#include <cmath>

namespace engine {

namespace {

// Clockwise angle in degrees in [0, 360) of `d` from the direction `from`
// (0 down, 1 right, 2 up, 3 left), as seen with y up.
float ClockwiseAngle(const Vector2& d, int from) {
  static const float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // counter-clockwise from +x
  const float ccw = std::atan2(d.y, d.x) * math::kRad2Deg;
  return math::Repeat360(kStart[((from % 4) + 4) % 4] - ccw);
}

}  // namespace

bool Image::FillCovers(const Vector2& p) const {
  if (type != Type::Filled) return true;
  const float f = fillAmount_;
  if (f >= 1.0f) return true;
  if (f <= 0.0f) return false;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      return fillOrigin == 1 ? p.x >= 1.0f - f : p.x <= f;
    case FillMethod::Vertical:
      return fillOrigin == 1 ? p.y >= 1.0f - f : p.y <= f;
    case FillMethod::Radial90:
    case FillMethod::Radial180:
    case FillMethod::Radial360:
      break;
  }
  // Radial fills sweep about the centre (Radial360), the middle of an edge
  // (Radial180: bottom, left, top, right) or a corner (Radial90: bottom left,
  // top left, top right, bottom right), from one side of the swept area.
  // Directions: 0 down, 1 right, 2 up, 3 left.
  const int o = ((fillOrigin % 4) + 4) % 4;
  Vector2 centre(0.5f, 0.5f);
  float span = 360.0f;
  int from = o;
  if (fillMethod == FillMethod::Radial180) {
    static const Vector2 kEdge[4] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
    static const int kFirst[4] = {3, 2, 1, 0};
    static const int kSecond[4] = {1, 0, 3, 2};
    centre = kEdge[o];
    span = 180.0f;
    from = fillClockwise ? kFirst[o] : kSecond[o];
  } else if (fillMethod == FillMethod::Radial90) {
    static const Vector2 kCorner[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    static const int kFirst[4] = {2, 1, 0, 3};
    static const int kSecond[4] = {1, 0, 3, 2};
    centre = kCorner[o];
    span = 90.0f;
    from = fillClockwise ? kFirst[o] : kSecond[o];
  }
  const Vector2 d = p - centre;
  if (d.x == 0.0f && d.y == 0.0f) return true;
  float a = ClockwiseAngle(d, from);
  if (!fillClockwise) a = math::Repeat360(360.0f - a);
  return a <= span * f;
}

}  // namespace engine
