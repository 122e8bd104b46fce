// The trace of a headless run: one JSON object per line with "frame", "t"
// (game seconds since start) and "ev", plus the event's own fields.
#pragma once

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace towline::app {

class Trace {
 public:
  Trace() = default;
  // Opens `path` for writing; false when it cannot be created.
  bool Open(const std::string& path);
  bool IsOpen() const { return out_.is_open(); }

  void Write(std::int64_t frame, double t, const std::string& ev,
             const nlohmann::json& fields = nlohmann::json::object());
  void Flush() { out_.flush(); }

 private:
  std::ofstream out_;
};

}  // namespace towline::app
