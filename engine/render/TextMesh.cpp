/*
 * Turns strings into flat coloured quads with stb_easy_font. BuildTextMesh replaces unprintable
 * characters, splits the text into lines and lays each out in font units, with y running down,
 * before scaling and flipping it into the scene. TextMesh keeps the result, and both of its
 * getters go through Rebuild, so either one sees the current fields. StripRichText is a separate
 * step: BuildTextMesh does not call it, so tags left in its text come out as glyphs.
 */
#include "engine/render/TextMesh.h"

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// stb_easy_font's units: a line is 12 high.
constexpr float kLineUnits = 12.0f;

// The 16-byte vertex stb_easy_font_print writes. The buffer is handed over as raw memory, so the
// order and sizes of these fields must not change.
struct FontVertex {
  float x, y, z;
  unsigned char color[4];
};

// The font indexes a table by character; anything else would read outside it.
std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A two-byte character such as C3 A9 gives one '?': the lead byte C3 is marked, while A9 masks
    // to 0x80 and is dropped. Tabs and carriage returns become '?' as well.
    if (c == '\n' || (u >= 32 && u < 127)) {
      out.push_back(c);
    } else if ((u & 0xC0) != 0x80) {
      out.push_back('?');  // one mark per character, not per UTF-8 byte
    }
  }
  return out;
}

// There is at least one line, so empty text still has a block one line high, and "a\n" counts as
// two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

}  // namespace

TextMesh::TextMesh(GameObject& owner) : Renderer(owner) {
  auto m = std::make_shared<Material>(owner.Ctx(), "Text");
  m->lit = false;
  SetSharedMaterial(std::move(m));
}

Vector2 TextMesh::size() const {
  Rebuild();
  return builtExtent_;
}

const Mesh* TextMesh::drawnMesh() const {
  Rebuild();
  return mesh_.get();
}

std::string StripRichText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i);
      // With no closing '>' the tag is left empty and matches nothing, so a lone '<' stays in the
      // text.
      std::string_view tag(text.data() + i + 1, close == std::string::npos ? 0 : close - i - 1);
      if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
      // The longer names match by prefix so that "color=red" passes with its value. For an unknown
      // tag only the '<' is copied and the scan goes on behind it, so "a <x <b>c" still loses its
      // <b> and gives "a <x c".
      const bool known = tag == "b" || tag == "i" || tag.starts_with("color") ||
                         tag.starts_with("size") || tag.starts_with("material");
      if (close != std::string::npos && known) {
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

Vector2 BuildTextMesh(Mesh& mesh, const std::string& text, float fontSize, TextAlignment alignment,
                      TextPlacement placement, const Color& color) {
  const std::vector<std::string> lines = Lines(Printable(text));
  const float scale = fontSize / kLineUnits;
  // Two lines make a block 24 units high. Placed in the middle its top is at -12, which at a
  // fontSize of 1 ends up 1 world unit above the origin.
  const float blockHeight = kLineUnits * static_cast<float>(lines.size());
  // Font units run down from the block's top; where the top sits.
  const float top = placement == TextPlacement::Top      ? 0.0f
                    : placement == TextPlacement::Middle ? -blockHeight * 0.5f
                                                         : -blockHeight;
  std::vector<Vertex> vs;
  std::vector<std::uint32_t> ts;
  std::vector<FontVertex> buffer;
  float widest = 0.0f;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const auto width = static_cast<float>(stb_easy_font_width(line.data()));
    widest = std::max(widest, width);
    const float x0 = alignment == TextAlignment::Left     ? 0.0f
                     : alignment == TextAlignment::Center ? -width * 0.5f
                                                          : -width;
    const float y0 = top + kLineUnits * static_cast<float>(i);
    // The font stops at the end of the buffer: grow it until a quad's room
    // is left over, so nothing was cut.
    int quads = 0;
    // Room counts vertices, not bytes. Three characters start with 80, space for 20 quads; the
    // result is accepted up to 19, since a full buffer can't be told from a cut one. Otherwise the
    // line is printed again into twice the room.
    for (std::size_t room = line.size() * 24 + 8;; room *= 2) {
      buffer.assign(room, FontVertex{});
      quads = stb_easy_font_print(x0, y0, line.data(), nullptr, buffer.data(),
                                  static_cast<int>(room * sizeof(FontVertex)));
      if (static_cast<std::size_t>(quads) * 4 + 4 <= room) break;
    }
    for (int q = 0; q < quads; ++q) {
      const auto base = static_cast<std::uint32_t>(vs.size());
      for (int k = 0; k < 4; ++k) {
        const FontVertex& f = buffer[static_cast<std::size_t>(q * 4 + k)];
        // The font's y runs down; the scene's runs up.
        vs.push_back({{f.x * scale, -f.y * scale, 0.0f}, {0, 0, -1}, {0, 0}, color});
      }
      // Both triangles share the diagonal from corner 0 to corner 2. Their winding depends on the
      // y flip above: changing one without the other would turn the faces round.
      ts.insert(ts.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  mesh.SetData(std::move(vs), std::move(ts));
  return Vector2(widest * scale, blockHeight * scale);
}

void TextMesh::Rebuild() const {
  if (text == builtText_ && fontSize == builtSize_ && alignment == builtAlignment_ &&
      textColor == builtColor_) {
    return;
  }
  builtText_ = text;
  builtSize_ = fontSize;
  builtAlignment_ = alignment;
  builtColor_ = textColor;
  builtExtent_ = BuildTextMesh(*mesh_, text, fontSize, alignment, TextPlacement::Middle, textColor);
}

}  // namespace engine
