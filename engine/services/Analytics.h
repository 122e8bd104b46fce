// Analytics events with a name and positional int and text parameters, sent
// at once or as keyed events (adding returns a key, closing the key sends it).
//
// Every sent event is kept in memory and, once a folder is set, appended as
// one JSON line to "analytics.jsonl" in it:
//   {"frame": 12, "t": 0.2, "name": "level_end", "ints": [3, 120], "strings": ["L3"]}
// A parameter position left unset, and a text parameter set to "missing",
// are written as null. Stage reports of the progress manager go to the same
// file.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Context.h"

namespace engine {

class AnalyticsEvent {
 public:
  AnalyticsEvent() = default;
  explicit AnalyticsEvent(std::string name) : name_(std::move(name)) {}

  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }
  // Negative positions are ignored.
  void SetIntParameter(int index, int value);
  void SetStringParameter(int index, std::optional<std::string> value);

  const std::vector<std::optional<int>>& ints() const { return ints_; }
  const std::vector<std::optional<std::string>>& strings() const { return strings_; }
  nlohmann::json ToJson() const;

 private:
  std::string name_;
  std::vector<std::optional<int>> ints_;
  std::vector<std::optional<std::string>> strings_;
};

struct SentEvent {
  AnalyticsEvent event;
  std::int64_t frame = 0;
  double time = 0.0;
};

class Analytics : public Service {
 public:
  explicit Analytics(Context& context);

  void SendEvent(const AnalyticsEvent& event);
  // Keeps the event under a new key (from 1 up) until it is closed.
  int AddKeyedEvent(AnalyticsEvent event);
  // Sends and forgets the event of `key`; false (and a warning) for a key
  // that is not open.
  bool CloseKeyedEvent(int key);
  std::size_t OpenKeyCount() const { return open_.size(); }

  const std::vector<SentEvent>& Sent() const { return sent_; }
  int Count(std::string_view name) const;

  // The folder of "analytics.jsonl"; empty keeps events in memory only.
  void SetDirectory(const std::string& directory);
  const std::string& filePath() const { return path_; }

  // Appends one line (with "frame" and "t" added) to the file.
  void WriteLine(nlohmann::json line);

 private:
  Context& context_;
  std::map<int, AnalyticsEvent> open_;
  int nextKey_ = 1;
  std::vector<SentEvent> sent_;
  std::string path_;
  std::ofstream out_;
  bool warned_ = false;
};

}  // namespace engine
