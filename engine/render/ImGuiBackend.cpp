/*
 * Draws 2D canvas items and GUI commands over the frame, using ImGui's draw list and font atlas
 * directly and its own GL program. DrawCanvas and DrawGui each open a pass with BeginPass, add
 * shapes, text and images to the one shared list, and close it with EndPass, where Render sends
 * the list to GL. Until then no shape is drawn, though images upload their textures as they are
 * added. Coordinates are pixels from the top left, and what is added later covers what came
 * before.
 */
#include "engine/render/ImGuiBackend.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>

#include "engine/render/Texture.h"

namespace engine {

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Glyphs are rasterised once at this size and scaled when drawn.
constexpr float kAtlasFontSize = 48.0f;

ImU32 Packed(const Color& c) { return IM_COL32(c.R8(), c.G8(), c.B8(), c.A8()); }

// Carries a GL texture name inside ImGui's pointer-sized id; Render casts it back before binding.
ImTextureID TextureId(GLuint id) {
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id));
}

// A stretch of one run on one line, with its width in pixels. It points into the caller's runs, so
// it must not outlive DrawText.
struct Segment {
  const TextRun* run;
  std::string_view text;
  float width;
};

}  // namespace

ImGuiBackend::ImGuiBackend() = default;

std::unique_ptr<ImGuiBackend> ImGuiBackend::Create(GlLoader loader, std::string& error,
                                                   const std::string& fontDirectory) {
  std::unique_ptr<ImGuiBackend> b(new ImGuiBackend());
  if (!b->Init(loader, fontDirectory, error)) return nullptr;
  return b;
}

// The zero checks matter after a failed Init, when the GL functions may not have been loaded.
ImGuiBackend::~ImGuiBackend() {
  for (auto& [texture, copy] : textures_) gl_.DeleteTextures(1, &copy.id);
  if (fontTexture_ != 0) gl_.DeleteTextures(1, &fontTexture_);
  if (ibo_ != 0) gl_.DeleteBuffers(1, &ibo_);
  if (vbo_ != 0) gl_.DeleteBuffers(1, &vbo_);
  if (vao_ != 0) gl_.DeleteVertexArrays(1, &vao_);
  if (program_ != 0) gl_.DeleteProgram(program_);
}

bool ImGuiBackend::Init(GlLoader loader, const std::string& fontDirectory, std::string& error) {
  if (!gl_.Load(loader, error)) return false;
  program_ = gl_.BuildProgram(kVertexShader, kFragmentShader, error);
  if (program_ == 0) {
    error = "2D " + error;
    return false;
  }
  projection_ = gl_.GetUniformLocation(program_, "uProjection");
  sampler_ = gl_.GetUniformLocation(program_, "uTexture");
  gl_.GenVertexArrays(1, &vao_);
  gl_.GenBuffers(1, &vbo_);
  gl_.GenBuffers(1, &ibo_);
  // Has to come before the shared data is filled: building the atlas is what sets the white pixel
  // and line coordinates copied below.
  if (!InitFonts(fontDirectory)) {
    error = "the 2D font atlas did not build";
    return false;
  }
  shared_ = std::make_unique<ImDrawListSharedData>();
  // ImGui::NewFrame normally fills these fields; this list is used on its own, so they are set by
  // hand. AllowVtxOffset lets a list with 16-bit indices grow past 65536 vertices, which Render
  // supports by moving the attribute pointers.
  shared_->TexUvWhitePixel = atlas_->TexUvWhitePixel;
  shared_->TexUvLines = atlas_->TexUvLines;
  shared_->Font = regular_;
  shared_->FontSize = guiFontSize;
  shared_->CurveTessellationTol = 1.25f;
  shared_->SetCircleTessellationMaxError(0.30f);
  shared_->InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill |
                          ImDrawListFlags_AllowVtxOffset;
  list_ = std::make_unique<ImDrawList>(shared_.get());
  return true;
}

// Loads the regular and bold faces, or ImGui's built-in font when the regular file is absent or
// unusable. Bold is tried only after regular has loaded; without it bold_ stays null and DrawText
// thickens the regular face. Files are checked first because ImGui asserts on a font file it
// cannot open.
bool ImGuiBackend::InitFonts(const std::string& fontDirectory) {
  atlas_ = std::make_unique<ImFontAtlas>();
  const std::filesystem::path dir(fontDirectory);
  const std::string regular = (dir / "DejaVuSans.ttf").string();
  const std::string bold = (dir / "DejaVuSans-Bold.ttf").string();
  std::error_code ec;
  if (std::filesystem::is_regular_file(regular, ec)) {
    // Latin and Latin-1: what interface strings hold.
    regular_ = atlas_->AddFontFromFileTTF(regular.c_str(), kAtlasFontSize, nullptr,
                                          atlas_->GetGlyphRangesDefault());
    if (regular_ != nullptr && std::filesystem::is_regular_file(bold, ec)) {
      bold_ = atlas_->AddFontFromFileTTF(bold.c_str(), kAtlasFontSize, nullptr,
                                         atlas_->GetGlyphRangesDefault());
    }
  }
  trueType_ = regular_ != nullptr;
  if (regular_ == nullptr) regular_ = atlas_->AddFontDefault();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas_->GetTexDataAsRGBA32(&pixels, &w, &h);
  if (pixels == nullptr || regular_ == nullptr) return false;
  gl_.GenTextures(1, &fontTexture_);
  gl_.BindTexture(GL_TEXTURE_2D, fontTexture_);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  atlas_->SetTexID(TextureId(fontTexture_));
  // The pixels live on in GL; the glyph tables stay for layout.
  atlas_->ClearTexData();
  return true;
}

void ImGuiBackend::SetDrawableSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

GLuint ImGuiBackend::Upload(const Texture& texture) {
  TextureCopy& copy = textures_[&texture];
  const bool fresh = !texture.identity().Is(copy.watch) || copy.version != texture.version();
  if (copy.id == 0) gl_.GenTextures(1, &copy.id);
  gl_.BindTexture(GL_TEXTURE_2D, copy.id);
  if (!fresh) return copy.id;
  copy.watch = texture.identity().Watch();
  copy.version = texture.version();
  // uv (0, 0) is the image's bottom left, as the fill's unit square.
  gl_.UploadBitmap(texture.image());
  const GLint filter = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Clamping keeps linear filtering at an image's edge from mixing in the opposite edge.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return copy.id;
}

void ImGuiBackend::SweepTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.watch.expired()) {
      gl_.DeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// ------------------------------------------------------------------ passes

void ImGuiBackend::BeginPass() {
  // Must be set before PushClipRectFullScreen, which reads it, so a new drawable size takes effect
  // with the next pass.
  shared_->ClipRectFullscreen =
      ImVec4(0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_));
  list_->_ResetForNewFrame();
  list_->PushTextureID(atlas_->TexID);
  list_->PushClipRectFullScreen();
}

void ImGuiBackend::EndPass() {
  Render();
  // Sweeping after Render means no texture is deleted while a queued command still has to bind it.
  // Canvas and GUI passes both count towards the 600.
  if (++passes_ % 600 == 0) SweepTextures();
}

void ImGuiBackend::FillRect(const Rect& r, const Color& color, float rounding) {
  list_->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), Packed(color),
                       rounding);
}

void ImGuiBackend::StrokeRect(const Rect& r, const Color& color, float thickness, float rounding) {
  list_->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), Packed(color), rounding,
                 0, thickness);
}

// Breaks the runs into lines of segments, measures the lines, then places them by the anchor. With
// a width of 100 and words 50, 35 and 45 wide, the first two fill 85; the third would make 130, so
// it starts a new line. Spaces after a word count in its width, both for wrapping and for
// alignment.
void ImGuiBackend::DrawText(const Rect& rect, std::span<const TextRun> runs, TextAnchor alignment,
                            bool wrap) {
  // Lines of segments: runs split at line breaks and, past the rectangle's
  // width, before a word.
  std::vector<std::vector<Segment>> lines(1);
  float lineWidth = 0.0f;
  for (const TextRun& run : runs) {
    const ImFont* font = run.bold && bold_ != nullptr ? bold_ : regular_;
    const std::string_view text = run.text;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '\n') {
        lines.emplace_back();
        lineWidth = 0.0f;
        ++i;
        continue;
      }
      // A word with the spaces after it.
      std::size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
      while (end < text.size() && text[end] == ' ') ++end;
      // Not empty, because text[i] is no line break here and one of the two scans moves on; that
      // is what ends the loop.
      const std::string_view word = text.substr(i, end - i);
      const float w =
          font->CalcTextSizeA(run.size, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
      // The lineWidth test leaves a word wider than the rectangle whole on its own line, with no
      // blank line before it. The half pixel absorbs rounding when the text fits exactly.
      if (wrap && lineWidth > 0.0f && lineWidth + w > rect.width + 0.5f) {
        lines.emplace_back();
        lineWidth = 0.0f;
      }
      auto& line = lines.back();
      if (!line.empty() && line.back().run == &run) {
        // Words of one run on one line are adjacent in memory, so lengthening the view covers
        // both: "ab " and "cd" become "ab cd", drawn with one AddText.
        line.back().text =
            std::string_view(line.back().text.data(), line.back().text.size() + word.size());
        line.back().width += w;
      } else {
        line.push_back({&run, word, w});
      }
      lineWidth += w;
      i = end;
    }
  }
  // Height of a line without segments: "a\n\nb" at size 20 makes three lines of 20, 60 in total.
  const float fallback = runs.empty() ? guiFontSize : runs.front().size;
  std::vector<float> heights;
  float total = 0.0f;
  for (const auto& line : lines) {
    float h = line.empty() ? fallback : 0.0f;
    for (const Segment& s : line) h = std::max(h, s.run->size);
    heights.push_back(h);
    total += h;
  }
  // Relies on TextAnchor numbering its values row by row: 5 gives column 2, row 1, so right and
  // middle. With 40 pixels of height to spare, rows 0, 1 and 2 start at 0, 20 and 40.
  const int a = static_cast<int>(alignment);
  const int column = a % 3, row = a / 3;  // 0 left / upper, 1 centre, 2 right / lower
  float y = rect.y + (rect.height - total) * 0.5f * static_cast<float>(row);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float width = 0.0f;
    for (const Segment& s : lines[i]) width += s.width;
    float x = rect.x + (rect.width - width) * 0.5f * static_cast<float>(column);
    for (const Segment& s : lines[i]) {
      const bool fauxBold = s.run->bold && bold_ == nullptr;
      const ImFont* font = s.run->bold && bold_ != nullptr ? bold_ : regular_;
      // Smaller runs sit on the line's baseline.
      const float top = y + (heights[i] - s.run->size) * 0.8f;
      const ImU32 col = Packed(s.run->color);
      const char* b = s.text.data();
      // The end pointer is required, since a segment is not null-terminated where it stops.
      list_->AddText(font, s.run->size, ImVec2(x, top), col, b, b + s.text.size());
      if (fauxBold)
        list_->AddText(font, s.run->size, ImVec2(x + 1.0f, top), col, b, b + s.text.size());
      x += s.width;
    }
    y += heights[i];
  }
}

// Maps points of the unit square into the item's rectangle. For a rectangle at (10, 20) sized 100
// by 50, (0, 0) lands at (10, 70) and (1, 1) at (110, 20). Without a texture, each vertex samples
// the atlas's white pixel, which leaves the plain colour.
void ImGuiBackend::DrawImage(const CanvasItem& item) {
  const ImTextureID texture =
      item.texture != nullptr ? TextureId(Upload(*item.texture)) : atlas_->TexID;
  list_->PushTextureID(texture);
  const ImU32 col = Packed(item.color);
  const ImVec2 white = atlas_->TexUvWhitePixel;
  const int count = static_cast<int>(item.triangles.size()) * 3;
  // PrimVtx writes one vertex and one index, so the loop must make exactly as many calls as are
  // reserved here.
  list_->PrimReserve(count, count);
  for (const Triangle2& t : item.triangles) {
    for (const Vector2& p : t) {
      // Unit square (y up) to the screen rectangle (y down).
      const ImVec2 pos(item.rect.x + p.x * item.rect.width,
                       item.rect.y + (1.0f - p.y) * item.rect.height);
      list_->PrimVtx(pos, item.texture != nullptr ? ImVec2(p.x, p.y) : white, col);
    }
  }
  list_->PopTextureID();
}

void ImGuiBackend::DrawCanvas(std::span<const CanvasItem> items) {
  BeginPass();
  for (const CanvasItem& item : items) {
    const Rect& c = item.clip;
    if (c.width <= 0.0f || c.height <= 0.0f) continue;
    // The last argument intersects the clip with the full-screen one already pushed.
    list_->PushClipRect(ImVec2(c.x, c.y), ImVec2(c.x + c.width, c.y + c.height), true);
    if (item.kind == CanvasItem::Kind::Image) {
      DrawImage(item);
    } else {
      DrawText(item.rect, item.runs, item.alignment);
    }
    list_->PopClipRect();
  }
  EndPass();
}

void ImGuiBackend::DrawGui(const std::vector<GuiCommand>& commands) {
  if (commands.empty()) return;
  BeginPass();
  for (const GuiCommand& c : commands) {
    const float size = c.style.fontSize > 0 ? static_cast<float>(c.style.fontSize) : guiFontSize;
    const auto runs = ParseRichText(c.text, c.style.textColor, c.style.bold(), size);
    if (c.kind == GuiCommand::Kind::Button) {
      FillRect(c.rect, Color(0.16f, 0.18f, 0.22f, 0.9f), 4.0f);
      StrokeRect(c.rect, Color(0.55f, 0.6f, 0.7f, 1.0f), 1.5f, 4.0f);
      // A button's label is centred whatever its style's alignment says.
      DrawText(c.rect, runs, TextAnchor::MiddleCenter);
    } else {
      DrawText(c.rect, runs, c.style.alignment);
    }
  }
  EndPass();
}

void ImGuiBackend::Render() {
  const ImDrawList& list = *list_;
  if (list.CmdBuffer.Size == 0 || list.VtxBuffer.Size == 0) return;
  // The matrix is stored by columns: x becomes 2x/w - 1 and y becomes 1 - 2y/h. At 800 by 600,
  // pixel (0, 0) goes to (-1, 1) and (800, 600) to (1, -1).
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // Pixels (origin top left) to clip space.
  const float projection[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  gl_.Viewport(0, 0, width_, height_);
  gl_.Enable(GL_BLEND);
  gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // A view drawn earlier leaves depth testing and culling on, either of which could drop 2D
  // triangles.
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.DepthMask(GL_FALSE);
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.UseProgram(program_);
  gl_.UniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  gl_.Uniform1i(sampler_, 0);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindVertexArray(vao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
  for (GLuint i = 0; i < 3; ++i) gl_.EnableVertexAttribArray(i);
  // A value no real offset is expected to take, so the first drawn command sets the attribute
  // pointers.
  unsigned boundOffset = ~0u;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.ElemCount == 0 || cmd.UserCallback != nullptr) continue;
    // Cuts the clip to the drawable. Empty results are skipped, as GL rejects a negative scissor
    // size.
    const float x0 = std::max(cmd.ClipRect.x, 0.0f), y0 = std::max(cmd.ClipRect.y, 0.0f);
    const float x1 = std::min(cmd.ClipRect.z, w), y1 = std::min(cmd.ClipRect.w, h);
    if (x1 <= x0 || y1 <= y0) continue;
    if (cmd.VtxOffset != boundOffset) {
      // Large lists start their later commands further into the vertices.
      boundOffset = cmd.VtxOffset;
      const auto base = static_cast<std::uintptr_t>(cmd.VtxOffset) * sizeof(ImDrawVert);
      const auto at = [&](std::size_t field) {
        return reinterpret_cast<const void*>(base + field);
      };
      gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              at(offsetof(ImDrawVert, pos)));
      gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              at(offsetof(ImDrawVert, uv)));
      gl_.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                              at(offsetof(ImDrawVert, col)));
    }
    // GL's scissor counts from the bottom: with h = 600, a clip from y 100 to 150 starts at 450
    // and is 50 high.
    gl_.Scissor(static_cast<GLint>(x0), static_cast<GLint>(h - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
    gl_.BindTexture(GL_TEXTURE_2D,
                    static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
    // IdxOffset counts indices while GL wants bytes, hence the multiplication; the index type
    // follows the size ImGui was built with.
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(cmd.IdxOffset) *
                                                   sizeof(ImDrawIdx)));
  }
  // The scene's pass sets its own state; leave nothing that would clip or
  // mask its clear.
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Disable(GL_BLEND);
  gl_.DepthMask(GL_TRUE);
  gl_.BindVertexArray(0);
}

}  // namespace engine
