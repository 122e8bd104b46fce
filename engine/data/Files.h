// Whole-file reads and writes that refuse what they cannot do safely, each
// false with the reason (no path in it; callers name the file).
//
// - A read takes only a regular file of at most `limit` bytes; it opens
//   without blocking, so a FIFO or a device is refused, never waited on.
// - A JSON document is text without NUL bytes (the parser would stop at the
//   first one and ignore the rest) nested at most kJsonDepthLimit deep.
// - A replacing write goes to a temporary file beside the target, checked
//   through the final close, and is renamed over the target only then; a
//   target that exists and is not a regular file is refused.
// - An OutputFile streams lines and keeps the first failed write's reason.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/data/JsonVisitors.h"

namespace engine {

// Scripts, settings and other small documents.
inline constexpr std::size_t kDocumentSizeLimit = std::size_t{4} << 20;
// Scenes, prefabs, data assets and media.
inline constexpr std::size_t kAssetSizeLimit = std::size_t{64} << 20;
inline constexpr int kJsonDepthLimit = 256;

bool ReadFileText(const std::filesystem::path& path, std::size_t limit, std::string& out,
                  std::string& error);

// Checks `text` for NUL bytes and nesting depth without parsing it.
bool CheckJsonText(std::string_view text, std::string& error);
// CheckJsonText, then parses.
bool ParseJsonText(std::string_view text, Json& out, std::string& error);
bool ReadJsonFile(const std::filesystem::path& path, std::size_t limit, Json& out,
                  std::string& error);

// Whether `path` may be replaced: it is missing or a regular file.
bool CanReplace(const std::filesystem::path& path, std::string& error);
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        std::string& error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates `path`.
  bool Open(const std::filesystem::path& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // False once any write failed; later writes are dropped.
  bool Write(std::string_view bytes);
  bool Flush();
  // Flushes and closes; false with the first failure's reason.
  bool Close(std::string& error);
  bool Failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  bool Fail();

  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace engine
