/*
 * Converts points between world, viewport and screen space and picks the main camera out of the
 * enabled set. The two conversions between world and viewport do the real projection, both scaled
 * by half the view's height at the point's depth. Screen conversions chain through viewport space,
 * which is where y is flipped, and the ray methods unproject points on or just past the near
 * plane.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Screen.h"

namespace engine {

Camera* Camera::main(Context& context) {
  auto* cameras = context.Find<EnabledSet<Camera>>();
  if (cameras == nullptr) return nullptr;
  Camera* earliest = nullptr;
  cameras->ForEach([&](Camera& c) {
    if (!c.isActiveAndEnabled() || !c.CompareTag(kMainCameraTag)) return;
    // The lowest instance ID wins, so the result does not depend on the order in which the set is
    // walked.
    if (earliest == nullptr || c.GetInstanceID() < earliest->GetInstanceID()) earliest = &c;
  });
  return earliest;
}

int Camera::pixelWidth() const { return Ctx().Get<Screen>().width(); }
int Camera::pixelHeight() const { return Ctx().Get<Screen>().height(); }
float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

namespace {
// Half the view's height at unit depth (perspective) or in all (orthographic).
float HalfHeight(const Camera& c, float depth) {
  return c.orthographic ? c.orthographicSize
                        : depth * std::tan(c.fieldOfView * 0.5f * math::kDeg2Rad);
}
}  // namespace

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Transform& t = transform();
  // Undoing the camera's rotation on the offset gives camera axes, with z as depth. With a 60
  // degree view at depth 10, half the height is about 5.77, so a local y of 5.77 maps to viewport
  // y 1.
  const Vector3 local = math::Rotate(math::Inverse(t.rotation()), world - t.position());
  const float halfH = HalfHeight(*this, local.z);
  const float halfW = halfH * aspect();
  // A perspective point at depth 0 has no view height to divide by, so it maps to the centre.
  if (halfH == 0.0f) return {0.5f, 0.5f, local.z};
  return {0.5f + local.x / (2.0f * halfW), 0.5f + local.y / (2.0f * halfH), local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const float halfH = HalfHeight(*this, v.z);
  const float halfW = halfH * aspect();
  // Viewport 0 to 1 becomes -1 to 1 before scaling: x = 0.75 lands half of halfW to the right.
  const Vector3 local((v.x * 2.0f - 1.0f) * halfW, (v.y * 2.0f - 1.0f) * halfH, v.z);
  const Transform& t = transform();
  return t.position() + math::Rotate(t.rotation(), local);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  return {s.x / static_cast<float>(pixelWidth()), 1.0f - s.y / static_cast<float>(pixelHeight()),
          s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  return {v.x * static_cast<float>(pixelWidth()), (1.0f - v.y) * static_cast<float>(pixelHeight()),
          v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Vector3 nearPoint = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane));
  if (orthographic) {
    return {nearPoint, transform().forward()};
  }
  // A second point one unit deeper at the same viewport position gives the direction, since
  // perspective rays spread out from the camera.
  const Vector3 farPoint = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane + 1));
  return {nearPoint, farPoint - nearPoint};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
