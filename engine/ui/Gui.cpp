/*
 * Runs the debug GUI between two context hooks. The first clears the last pass's commands and
 * pairs this frame's ended touches with where they began; the second hands the commands to the
 * drawer, if one is set. In between, Label and Button append commands, and Button also looks for a
 * release it can claim.
 */
#include "engine/ui/Gui.h"

#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace engine {

Gui::Gui(Context& context) : context_(context) {
  beginHook_ = context_.AddHook(Phase::GuiBegin, [this] { Begin(); });
  endHook_ = context_.AddHook(Phase::GuiEnd, [this] { End(); });
}

Gui::~Gui() {
  context_.RemoveHook(beginHook_);
  context_.RemoveHook(endHook_);
}

int Gui::screenWidth() const { return context_.Get<Screen>().width(); }
int Gui::screenHeight() const { return context_.Get<Screen>().height(); }

void Gui::Begin() {
  commands_.clear();
  releases_.clear();
  for (const Touch& t : context_.Get<Input>().touches()) {
    if (t.phase == TouchPhase::Began) pressAt_[t.fingerId] = t.position;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      const auto it = pressAt_.find(t.fingerId);
      // A finger with no recorded press makes no release.
      if (it == pressAt_.end()) continue;
      // A cancelled touch only loses its press point, so it never clicks.
      if (t.phase == TouchPhase::Ended) releases_.push_back({it->second, t.position, false});
      pressAt_.erase(it);
    }
  }
}

void Gui::End() {
  if (drawer) drawer(commands_);
}

void Gui::Label(const Rect& rect, std::string text, const GuiStyle& style) {
  commands_.push_back({GuiCommand::Kind::Label, rect, std::move(text), style});
}

bool Gui::Button(const Rect& rect, std::string text, const GuiStyle& style) {
  commands_.push_back({GuiCommand::Kind::Button, rect, std::move(text), style});
  for (Release& r : releases_) {
    if (!r.claimed && rect.Contains(r.pressAt) && rect.Contains(r.releaseAt)) {
      r.claimed = true;
      return true;
    }
  }
  return false;
}

}  // namespace engine
