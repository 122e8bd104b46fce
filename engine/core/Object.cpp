#include "engine/core/Object.h"

#include "engine/core/BlockPool.h"
#include "engine/core/Context.h"

namespace engine {

// Anchors outlive their objects and contexts alike (a handle may be held
// anywhere), so they come from the process-wide pool.
Object::Object(Context& context)
    : context_(&context),
      anchor_(std::allocate_shared<detail::Anchor>(ProcessPoolAllocator<detail::Anchor>())),
      id_(context.NextInstanceId()) {
  anchor_->object = this;
}

Object::~Object() {
  anchor_->object = nullptr;
  anchor_->destroyed = true;
}

}  // namespace engine
