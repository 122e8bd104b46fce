// Log lines with a level. The default sink writes "[info] ...", "[warning] ..."
// and "[error] ..." to standard error; tests add a capture sink and read it.
// Rich-text colour tags ("<color=#RRGGBB>...</color>") pass through as text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
};

class Logger {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  Logger();

  void Info(std::string_view message);
  void Warning(std::string_view message);
  void Error(std::string_view message);
  void Write(LogLevel level, std::string_view message);

  // Standard error is on by default; tests and quiet runs switch it off.
  void SetStderr(bool on) { stderr_ = on; }
  bool Stderr() const { return stderr_; }

  // Keeps every line in memory (for tests); off by default.
  void SetCapture(bool on) { capture_ = on; }
  const std::vector<LogEntry>& Captured() const { return captured_; }
  void ClearCaptured() { captured_.clear(); }
  // True when a captured line of that level contains `text`.
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(std::string_view text) const;

  // Extra sinks, such as the on-screen log of a debug overlay. Returns an id.
  int AddSink(Sink sink);
  void RemoveSink(int id);

 private:
  bool stderr_ = true;
  bool capture_ = false;
  std::vector<LogEntry> captured_;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextSink_ = 1;
};

}  // namespace engine
