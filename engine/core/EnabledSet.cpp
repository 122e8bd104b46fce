/*
 * Orders two objects by tree position: lifts the deeper one to equal depth, then climbs both until
 * their ancestors share a parent.
 */
#include "engine/core/EnabledSet.h"

#include "engine/core/Transform.h"

namespace engine {
namespace {

int Depth(const Transform* t) {
  int depth = 0;
  for (; t->parent() != nullptr; t = t->parent()) ++depth;
  return depth;
}

}  // namespace

bool HierarchyPrecedes(const GameObject& a, const GameObject& b) {
  const Transform* x = &a.transform();
  const Transform* y = &b.transform();
  const int depthA = Depth(x), depthB = Depth(y);
  for (int d = depthA; d > depthB; --d) x = x->parent();
  for (int d = depthB; d > depthA; --d) y = y->parent();
  // One lies under the other: the ancestor comes first.
  if (x == y) return depthA < depthB;
  // At equal depth both climbs reach their roots together, so objects in separate trees stop with
  // null parents on both sides.
  while (x->parent() != y->parent()) {
    x = x->parent();
    y = y->parent();
  }
  return x->GetSiblingIndex() < y->GetSiblingIndex();
}

}  // namespace engine
