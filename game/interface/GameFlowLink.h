// Where the interface finds the game flow's end-of-level callback: the game
// controller registers its `OnEndLevel` when it becomes the instance (tests
// register a stand-in). Nothing registered, or an owner that is gone, reads
// as no game controller.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace towline {

class GameFlowLink : public engine::Service {
 public:
  explicit GameFlowLink(engine::Context&) {}

  // `onEndLevel` is a member of `owner`.
  void SetOnEndLevel(const engine::Object& owner, engine::Event<>& onEndLevel) {
    owner_ = engine::detail::TokenOf(&owner);
    onEndLevel_ = &onEndLevel;
  }
  engine::Event<>* OnEndLevel() const {
    return onEndLevel_ != nullptr && owner_.anchor && owner_.Alive() ? onEndLevel_ : nullptr;
  }

 private:
  engine::detail::OwnerToken owner_;
  engine::Event<>* onEndLevel_ = nullptr;
};

}  // namespace towline
