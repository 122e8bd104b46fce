/*
 * Turns each message into one LogEntry and passes it to standard error, the capture list and the
 * added sinks, in that order. The first two have switches; sinks get the entry either way.
 * Contains and Count search only captured lines, so they miss what was logged with capture off.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

Logger::Logger() = default;

void Logger::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Logger::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Logger::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Logger::Write(LogLevel level, std::string_view message) {
  LogEntry entry{level, std::string(message)};
  if (stderr_) {
    const std::string_view name = LogLevelName(level);
    // The explicit lengths are needed because a string_view need not end in a null.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
  }
  if (capture_) {
    captured_.push_back(entry);
  }
  // A sink may add or remove sinks; walk a copy.
  const auto sinks = sinks_;
  // A sink removed by an earlier one during this walk still gets the entry.
  for (const auto& [id, sink] : sinks) {
    sink(entry);
  }
}

bool Logger::Contains(std::string_view text) const {
  return std::any_of(captured_.begin(), captured_.end(),
                     [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

bool Logger::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(captured_.begin(), captured_.end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(text) != std::string::npos;
  });
}

// Counts lines, not occurrences: "a" in the single line "banana" gives 1.
int Logger::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(captured_.begin(), captured_.end(), [&](const LogEntry& e) {
    return e.message.find(text) != std::string::npos;
  }));
}

int Logger::AddSink(Sink sink) {
  // Ids count up from 1 and are not reused, so removing an old id cannot drop a newer sink.
  const int id = nextSink_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void Logger::RemoveSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

}  // namespace engine
