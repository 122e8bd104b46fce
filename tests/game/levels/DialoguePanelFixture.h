// A speech panel built in code: hidden visual with a text.
#pragma once

#include <string>

#include "engine/core/Context.h"
#include "engine/render/TextMesh.h"
#include "game/levels/NPCMinigame.h"

namespace towline::testing {

inline DialoguePanel& MakeDialoguePanel(engine::Context& ctx, const std::string& name,
                                        engine::Transform* parent = nullptr) {
  engine::GameObject& o = ctx.CreateObject(name, parent);
  auto& panel = o.AddComponent<DialoguePanel>();
  engine::GameObject& visual = ctx.CreateObject(name + " visual", &o.transform());
  visual.SetActive(false);
  panel.Visual = &visual;
  panel.DiaulogueText = visual.AddComponent<engine::TextMesh>();
  return panel;
}

}  // namespace towline::testing
