// Text written into hand-made JSON documents.
#pragma once

#include <cstdio>
#include <string>

namespace towline {

// A JSON string literal of `text`: quotes and backslashes escaped, control
// characters as \u escapes.
inline std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace towline
