/*
 * Writes each trace event as one line of JSON, and nothing while no file is open.
 */
#include "apps/runner/Trace.h"

namespace towline::app {

bool Trace::Open(const std::string& path) {
  std::string ignored;
  return out_.Open(path, ignored);
}

void Trace::Write(std::int64_t frame, double t, const std::string& ev,
                  const nlohmann::json& fields) {
  if (!out_.IsOpen()) {
    return;
  }
  // The ordered type keeps insertion order, so "frame", "t" and "ev" lead each line.
  nlohmann::ordered_json line;
  line["frame"] = frame;
  // Milliseconds are enough and keep lines short and stable.
  line["t"] = std::round(t * 1000.0) / 1000.0;
  line["ev"] = ev;
  for (const auto& [key, value] : fields.items()) {
    line[key] = value;
  }
  out_.Write(line.dump() + '\n');
}

}  // namespace towline::app
