/*
 * Collects events in memory and mirrors them as JSON lines in an append-only file. SendEvent is
 * the common path: it stamps the event, stores it in sent_ and passes its JSON to WriteLine, which
 * opens the file on first use. Keyed events wait in open_ and join that path when closed.
 */
#include "engine/services/Analytics.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {
// Grows the list as needed, leaving skipped positions empty: setting position 2 of an empty list
// to 7 gives [null, null, 7] in JSON.
template <class T>
void SetAt(std::vector<std::optional<T>>& list, int index, std::optional<T> value) {
  if (index < 0) {
    return;
  }
  const auto i = static_cast<std::size_t>(index);
  if (list.size() <= i) {
    list.resize(i + 1);
  }
  list[i] = std::move(value);
}

template <class T>
nlohmann::json ToArray(const std::vector<std::optional<T>>& list) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& v : list) {
    out.push_back(v ? nlohmann::json(*v) : nlohmann::json(nullptr));
  }
  return out;
}
}  // namespace

void AnalyticsEvent::SetIntParameter(int index, int value) { SetAt(ints_, index, {value}); }

void AnalyticsEvent::SetStringParameter(int index, std::optional<std::string> value) {
  SetAt(strings_, index, std::move(value));
}

nlohmann::json AnalyticsEvent::ToJson() const {
  return {{"name", name_}, {"ints", ToArray(ints_)}, {"strings", ToArray(strings_)}};
}

Analytics::Analytics(Context& context) : context_(context) {}

// Closing the stream makes the next line open the new path, and a failure there may warn again.
void Analytics::SetDirectory(const std::string& directory) {
  out_.close();
  warned_ = false;
  path_ = directory.empty() ? std::string()
                            : (std::filesystem::path(directory) / "analytics.jsonl").string();
}

void Analytics::WriteLine(nlohmann::json line) {
  if (path_.empty()) {
    return;
  }
  if (!out_.is_open()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    out_.open(path_, std::ios::app);
    // Opening is tried again on every line, but the warning comes once per SetDirectory call.
    if (!out_) {
      if (!warned_) context_.log().Warning("analytics: cannot write " + path_);
      warned_ = true;
      return;
    }
  }
  nlohmann::json full = {{"frame", context_.time().frameCount()}, {"t", context_.time().time()}};
  // Fields of `line` win over "frame" and "t" if the names clash.
  full.update(line);
  out_ << full.dump() << '\n';
  out_.flush();
}

void Analytics::SendEvent(const AnalyticsEvent& event) {
  sent_.push_back({event, context_.time().frameCount(), context_.time().time()});
  WriteLine(event.ToJson());
}

int Analytics::AddKeyedEvent(AnalyticsEvent event) {
  const int key = nextKey_++;
  open_.emplace(key, std::move(event));
  return key;
}

bool Analytics::CloseKeyedEvent(int key) {
  const auto it = open_.find(key);
  if (it == open_.end()) {
    context_.log().Warning("analytics: no open event with key " + std::to_string(key));
    return false;
  }
  // Moved out before the erase destroys the stored event. Its frame and time are those of closing,
  // not of adding.
  const AnalyticsEvent event = std::move(it->second);
  open_.erase(it);
  SendEvent(event);
  return true;
}

int Analytics::Count(std::string_view name) const {
  return static_cast<int>(std::count_if(
      sent_.begin(), sent_.end(), [name](const SentEvent& s) { return s.event.name() == name; }));
}

}  // namespace engine
