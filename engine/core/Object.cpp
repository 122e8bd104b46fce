#include "engine/core/Object.h"

#include "engine/core/Context.h"

namespace engine {

Object::Object(Context& context)
    : context_(&context),
      anchor_(std::make_shared<detail::Anchor>()),
      id_(context.NextInstanceId()) {
  anchor_->object = this;
}

Object::~Object() {
  anchor_->object = nullptr;
  anchor_->destroyed = true;
}

}  // namespace engine
