// The 2D back end of a window: the interface's canvases, the debug GUI's
// commands and overlays built as Dear ImGui draw lists (its draw lists and
// font atlas only: no ImGui context, windows or input) and drawn with
// OpenGL 3.3 core over the frame.
//
// Text uses DejaVu Sans (regular and bold) when the system has it (Debian's
// fonts-dejavu-core), else
// ImGui's built-in font, drawn twice a pixel apart for bold. Debug GUI
// labels with no size use `guiFontSize` pixels. Rich text in GUI labels and
// buttons follows the canvas's rules (CanvasRenderer.h).
//
// It lives with the window's GL context: made, used and destroyed while
// that context is current.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/CanvasRenderer.h"
#include "engine/render/GlFunctions.h"
#include "engine/ui/Gui.h"

struct ImDrawList;
struct ImDrawListSharedData;
struct ImFontAtlas;
struct ImFont;

namespace engine {

class Texture;

class ImGuiBackend final : public CanvasBackend {
 public:
  static constexpr const char* kSystemFontDirectory = "/usr/share/fonts/truetype/dejavu";

  // Null with the reason in `error` when a GL function or the shader fails.
  // The fonts come from `fontDirectory` (DejaVuSans.ttf and
  // DejaVuSans-Bold.ttf) when they are there.
  static std::unique_ptr<ImGuiBackend> Create(
      GlLoader loader, std::string& error, const std::string& fontDirectory = kSystemFontDirectory);
  ~ImGuiBackend() override;
  ImGuiBackend(const ImGuiBackend&) = delete;
  ImGuiBackend& operator=(const ImGuiBackend&) = delete;

  float guiFontSize = 20.0f;

  // The drawable in pixels; passes draw over all of it.
  void SetDrawableSize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void DrawCanvas(std::span<const CanvasItem> items) override;
  void DrawGui(const std::vector<GuiCommand>& commands);

  // A pass of free drawing (overlays): Begin, shapes, End draws them.
  void BeginPass();
  void FillRect(const Rect& rect, const Color& color, float rounding = 0.0f);
  void StrokeRect(const Rect& rect, const Color& color, float thickness = 2.0f,
                  float rounding = 0.0f);
  // Wrapped before a word that would pass the rectangle's width.
  void DrawText(const Rect& rect, std::span<const TextRun> runs, TextAnchor alignment,
                bool wrap = true);
  void EndPass();

  bool hasTrueTypeFont() const { return trueType_; }

 private:
  struct TextureCopy {
    std::weak_ptr<const void> watch;
    std::uint64_t version = 0;
    GLuint id = 0;
  };

  ImGuiBackend();
  bool Init(GlLoader loader, const std::string& fontDirectory, std::string& error);
  bool InitFonts(const std::string& fontDirectory);
  GLuint Upload(const Texture& texture);
  void DrawImage(const CanvasItem& item);
  void Render();
  void SweepTextures();

  GlFunctions gl_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
  GLint projection_ = -1, sampler_ = -1;
  int width_ = 1, height_ = 1;
  bool trueType_ = false;
  std::unique_ptr<ImFontAtlas> atlas_;
  std::unique_ptr<ImDrawListSharedData> shared_;
  std::unique_ptr<ImDrawList> list_;
  ImFont* regular_ = nullptr;
  ImFont* bold_ = nullptr;
  std::unordered_map<const Texture*, TextureCopy> textures_;
  int passes_ = 0;
};

}  // namespace engine
