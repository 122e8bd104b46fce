// The immediate-mode debug GUI: labels and buttons in screen rectangles
// (pixels, origin top left, y down), called from OnGUI in the debug GUI
// pass. Each pass collects what it would draw; a window's drawer takes the
// list at the end of the pass, and headless runs draw nothing.
//
// A button returns true in the pass of the frame its click completes: a
// pointer that went down inside its rectangle and is released inside it
// this frame. One release clicks only the first button that claims it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct GuiStyle {
  Color textColor = Color::White();
  int fontSize = 0;  // 0: the default size
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;

  bool bold() const {
    return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  }
};

struct GuiCommand {
  enum class Kind { Label, Button };
  Kind kind;
  Rect rect;
  std::string text;
  GuiStyle style;
};

class Gui : public Service {
 public:
  explicit Gui(Context& context);
  ~Gui() override;

  void Label(const Rect& rect, std::string text, const GuiStyle& style = {});
  bool Button(const Rect& rect, std::string text, const GuiStyle& style = {});

  int screenWidth() const;
  int screenHeight() const;

  // What the current (or last) pass asked to draw.
  const std::vector<GuiCommand>& commands() const { return commands_; }
  // Set by a window to draw each pass's commands.
  std::function<void(const std::vector<GuiCommand>&)> drawer;

 private:
  struct Release {
    Vector2 pressAt;
    Vector2 releaseAt;
    bool claimed;
  };
  void Begin();
  void End();

  Context& context_;
  int beginHook_ = 0;
  int endHook_ = 0;
  std::vector<GuiCommand> commands_;
  std::map<int, Vector2> pressAt_;
  std::vector<Release> releases_;
};

}  // namespace engine
