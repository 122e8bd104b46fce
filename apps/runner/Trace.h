// The trace of a headless run: one JSON object per line with "frame", "t"
// (game seconds since start) and "ev", plus the event's own fields. A write
// that fails (a full disk) is kept as the trace's error; the lines after it
// are dropped and Close reports it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/data/Files.h"

namespace towline::app {

class Trace {
 public:
  Trace() = default;
  // Opens `path` for writing; false when it cannot be created.
  bool Open(const std::string& path);
  bool IsOpen() const { return out_.IsOpen(); }

  void Write(std::int64_t frame, double t, const std::string& ev,
             const nlohmann::json& fields = nlohmann::json::object());
  // Pushes the lines written so far to the file.
  void Flush() { out_.Flush(); }
  // Whether a write has failed so far.
  bool Failed() const { return out_.Failed(); }
  // Flushes and closes; false with the first failure's reason.
  bool Close(std::string& error) { return out_.Close(error); }

 private:
  engine::OutputFile out_;
};

}  // namespace towline::app
