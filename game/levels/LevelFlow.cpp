/*
 * Stores the registered flow in a service of the engine context; the static readers all go through
 * Of and fall back to defaults when it returns null.
 */
#include "game/levels/LevelFlow.h"

namespace towline {
namespace {

struct FlowStatics : engine::Service {
  explicit FlowStatics(engine::Context&) {}
  engine::Ref<engine::Behaviour> owner;
  LevelFlow* flow = nullptr;
};

}  // namespace

void LevelFlow::Register(engine::Behaviour& owner, LevelFlow& flow) {
  FlowStatics& s = owner.Ctx().Get<FlowStatics>();
  s.owner = &owner;
  s.flow = &flow;
}

const LevelFlow* LevelFlow::Of(engine::Context& context) {
  const FlowStatics* s = context.Find<FlowStatics>();
  // The flow is a raw pointer that cannot tell when its object dies, so the owner reference is
  // checked before it is handed out.
  if (s == nullptr || !s->owner.IsAlive()) return nullptr;
  return s->flow;
}

LevelOverride LevelFlow::OverrideOf(engine::Context& context) {
  const LevelFlow* flow = Of(context);
  return flow != nullptr ? flow->CurrentOverride() : LevelOverride{};
}

int LevelFlow::LevelSceneIndexOf(engine::Context& context) {
  const LevelFlow* flow = Of(context);
  return flow != nullptr ? flow->LevelSceneIndex() : 0;
}

}  // namespace towline
