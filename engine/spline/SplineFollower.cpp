/*
 * Moves followers along their splines once a frame and writes the resulting poses to their
 * objects. The service's hook calls Step on each enabled follower, which turns speed into a signed
 * distance, lets MoveBy advance the position across connections, and then calls Place. The
 * position setters store through SetDistance too, and place at once when enabled. A follower's
 * slot_ is its index in the service's list, and both sides must keep the two in step.
 */
#include "engine/spline/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Invariant.h"

namespace engine {

// ------------------------------------------------------- SplineFollowerService

SplineFollowerService::SplineFollowerService(Context& context) : context_(context) {
  hook_ = context.AddHook(Phase::Followers, [this] { Step(); });
}

SplineFollowerService::~SplineFollowerService() {
  // The hook's lambda captures this, so it must go before the service does.
  context_.RemoveHook(hook_);
  for (SplineFollower* f : followers_) {
    // A later Unregister then returns early instead of indexing a list that is gone.
    if (f != nullptr) f->slot_ = -1;
  }
}

void SplineFollowerService::Register(SplineFollower& f) {
  if (f.slot_ >= 0) return;
  f.slot_ = static_cast<int>(followers_.size());
  followers_.push_back(&f);
}

void SplineFollowerService::Unregister(SplineFollower& f) {
  if (f.slot_ < 0) return;
  Invariant(followers_[static_cast<std::size_t>(f.slot_)] == &f, "a follower sits in its slot");
  // Leaves a hole rather than erasing, because a follower may be disabled while Step walks the
  // list, and erasing would shift the others' slots.
  followers_[static_cast<std::size_t>(f.slot_)] = nullptr;
  f.slot_ = -1;
  ++holes_;
}

void SplineFollowerService::Step() {
  const float dt = context_.time().deltaTime();
  // Followers enabled during the walk wait for the next frame.
  const std::size_t n = followers_.size();
  // Walks by index, since a follower enabled on the way may make the vector reallocate.
  for (std::size_t i = 0; i < n; ++i) {
    SplineFollower* f = followers_[i];
    if (f != nullptr && f->isActiveAndEnabled()) f->Step(dt);
  }
  // Compacts once a quarter of the list is holes: with 12 entries, 2 holes stay and 3 are removed.
  // It waits until the walk is over, and keeps the order.
  if (holes_ * 4 < followers_.size() || holes_ == 0) return;
  std::size_t w = 0;
  for (SplineFollower* f : followers_) {
    if (f == nullptr) continue;
    f->slot_ = static_cast<int>(w);
    followers_[w++] = f;
  }
  Invariant(followers_.size() - w == holes_, "the follower list counts its holes");
  followers_.resize(w);
  holes_ = 0;
}

// -------------------------------------------------------------- SplineFollower

void SplineFollower::OnEnable() {
  Ctx().Get<SplineFollowerService>().Register(*this);
  Place();
}

void SplineFollower::OnDisable() {
  if (auto* s = Ctx().Find<SplineFollowerService>()) s->Unregister(*this);
}

float SplineFollower::Length() const { return spline ? spline->Length() : 0.0f; }

float SplineFollower::AbsolutePosition() const {
  if (positionMode == FollowerPositionMode::Absolute) return position;
  return position * Length();
}

float SplineFollower::RelativePosition() const {
  if (positionMode == FollowerPositionMode::Relative) return position;
  const float len = Length();
  return len > 0.0f ? position / len : 0.0f;
}

// Stores a distance in the follower's own mode, clamped or wrapped by the spline, without placing
// the object.
void SplineFollower::SetDistance(float distance) {
  Spline* s = spline.Get();
  if (s == nullptr) {
    position = positionMode == FollowerPositionMode::Absolute ? distance : 0.0f;
    return;
  }
  const float d = s->ClampDistance(distance);
  const float len = s->Length();
  position = positionMode == FollowerPositionMode::Absolute ? d : (len > 0.0f ? d / len : 0.0f);
  // Only a position short of the end lets OnEnd be raised again.
  if (!s->closed && len > 0.0f && d < len) atEnd_ = false;
}

void SplineFollower::SetAbsolutePosition(float distance) {
  SetDistance(distance);
  if (isActiveAndEnabled()) Place();
}

void SplineFollower::SetRelativePosition(float percent) {
  Spline* s = spline.Get();
  if (s == nullptr) {
    position = positionMode == FollowerPositionMode::Relative ? percent : 0.0f;
    return;
  }
  SetAbsolutePosition(s->PercentToDistance(percent));
}

void SplineFollower::SetPosition(float value) {
  if (positionMode == FollowerPositionMode::Absolute) {
    SetAbsolutePosition(value);
  } else {
    SetRelativePosition(value);
  }
}

void SplineFollower::SetSpline(Spline* newSpline) {
  const float kept = position;
  spline = newSpline;
  // The hint is a sample index on the old spline and means nothing on the new one.
  hint_ = -1;
  atEnd_ = false;
  if (newSpline == nullptr) return;
  if (positionMode == FollowerPositionMode::Absolute) {
    SetDistance(kept);
  } else {
    // The kept value is read in the new spline's terms: 0.5 stays halfway whatever the length.
    SetDistance(newSpline->PercentToDistance(kept));
  }
  if (isActiveAndEnabled()) Place();
}

void SplineFollower::Step(float dt) {
  Spline* s = spline.Get();
  if (s == nullptr || !s->IsAlive()) return;
  const float len = s->Length();
  // A relative speed of 0.1 on a spline 50 long is 5 units of distance per second.
  const float delta = speed * dt * (positionMode == FollowerPositionMode::Relative ? len : 1.0f);
  if (delta != 0.0f) MoveBy(delta);
  // Runs even without movement, as the spline itself may have moved.
  Place();
}

// Each pass either switches spline at the nearest connection and goes on with the rest, or
// finishes the step on the present one. From 8 with delta 5 and a connection at 10, 2 is used up
// and 3 carries over to the next spline.
void SplineFollower::MoveBy(float delta) {
  // A few connections in one step at most; the guard only stops a loop of
  // zero-length splines.
  for (int hop = 0; hop < 8; ++hop) {
    Spline* s = spline.Get();
    if (s == nullptr) return;
    const float len = s->Length();
    const float from = AbsolutePosition();
    const float to = from + delta;
    if (connectionSelector.IsAlive() && connectionSelector->isActiveAndEnabled()) {
      // Connected points in (from, to] going forward, [to, from) going back.
      const auto& junctions = s->Junctions();
      const Spline::Junction* hit = nullptr;
      for (const auto& j : junctions) {
        // Leaving out `from` keeps a follower that has just arrived at a connected point from
        // being caught by it again.
        const bool passed = delta > 0.0f ? (j.distance > from && j.distance <= std::min(to, len))
                                         : (j.distance < from && j.distance >= std::max(to, 0.0f));
        if (!passed || !j.point.IsAlive()) continue;
        // The step reaches the nearest connection first, so that one wins over those further on.
        if (hit == nullptr ||
            (delta > 0.0f ? j.distance < hit->distance : j.distance > hit->distance)) {
          hit = &j;
        }
      }
      if (hit != nullptr && hit->point->connection.IsAlive()) {
        SplineControlPoint& current = *hit->point;
        const float at = hit->distance;
        SplineControlPoint* pick =
            connectionSelector->SelectConnectedControlPoint(*this, *current.connection, current);
        Spline* next = pick != nullptr && pick->IsAlive() ? pick->spline() : nullptr;
        // The selector is outside code, so the follower's own life is checked again after the
        // call.
        if (next != nullptr && pick != &current && IsAlive()) {
          const float rest = delta - (at - from);
          spline = next;
          hint_ = -1;
          atEnd_ = false;
          // Set before the event, so handlers see the follower already at its point on the new
          // spline.
          SetDistance(next->DistanceOf(*pick));
          OnSwitchSpline.Invoke(*next);
          delta = rest;
          if (delta == 0.0f) return;
          continue;
        }
      }
    }
    SetDistance(to);
    if (!s->closed && to >= len && len > 0.0f && !atEnd_) {
      // Set before the event, so a handler that sends the follower back clears it through
      // SetDistance and the change holds.
      atEnd_ = true;
      OnEnd.Invoke();
    }
    return;
  }
}

void SplineFollower::Place() {
  Spline* s = spline.IsAlive() ? spline.Get() : nullptr;
  if (s == nullptr || !IsAlive()) return;
  Vector3 p;
  Quaternion q;
  // Passing hint_ lets the search begin at the last placement's sample.
  s->EvaluatePose(AbsolutePosition(), &hint_, &p, &q);
  if (orientToSpline) {
    transform().SetPositionAndRotation(p, q);
  } else {
    transform().SetPosition(p);
  }
}

}  // namespace engine
