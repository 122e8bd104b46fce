/*
 * Text and file helpers beneath the save format: escaping keeps a value on one line, reading
 * splits lines into a key and value map, and writing swaps in a finished file.
 */
#include "game/foundation/GameData.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/data/Files.h"

namespace towline::gamedata {

// Backslash is escaped too, so a literal backslash followed by n is not read back as a line break.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end has nothing to combine with and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next);
  }
  return out;
}

bool ParseInteger(const std::string& text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, out);
  // Requiring the parse to reach the end rejects "12x"; empty text and values beyond 64 bits fail
  // through the error code.
  return result.ec == std::errc() && result.ptr == end;
}

bool ReadLines(const std::filesystem::path& path, std::map<std::string, std::string>& out) {
  std::string text, error;
  if (!engine::ReadFileText(path, engine::kAssetSizeLimit, text, error)) {
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Splitting at the first '=' lets values contain more of them: "a=b=c" gives key "a" and value
    // "b=c".
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      continue;
    }
    out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return true;
}

bool WriteReplacing(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      return false;
    }
    file << text;
    // Flushing brings out buffered write errors before the rename.
    file.flush();
    if (!file) {
      file.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::filesystem::remove(temp, error);
    return false;
  }
  return true;
}

}  // namespace towline::gamedata
