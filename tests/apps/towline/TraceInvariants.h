// What every played trace must hold, whatever was played: each level load
// is followed by its start and its end; the wallet's totals agree with their
// deltas and never go below 0; each hooked car's count is one more than the
// stack's last count in that level; every ad asked for is answered once.
// Each fault found is one line naming the frame.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace towline::app::testing {

inline std::string At(const nlohmann::json& r) {
  return "frame " + std::to_string(r.value("frame", -1)) + " (" + r.value("ev", "") + ")";
}

// `openLevelAtEnd`: the run may end with one level loaded and not ended (a
// run that stops after N levels has loaded the next).
inline std::vector<std::string> TraceFaults(const std::vector<nlohmann::json>& all,
                                            bool openLevelAtEnd = true) {
  std::vector<std::string> faults;
  // Levels: load, start, end, in that order, one at a time.
  enum class Level { None, Loaded, Started } level = Level::None;
  bool haveMoney = false;
  long long wallet = 0;
  long long stack = 0;
  std::map<std::string, int> asked;
  for (const auto& r : all) {
    const std::string ev = r.value("ev", "");
    if (ev == "level_load") {
      if (level != Level::None) faults.push_back(At(r) + ": a level loaded before the last ended");
      level = Level::Loaded;
    } else if (ev == "level_start") {
      if (level != Level::Loaded) faults.push_back(At(r) + ": a start without a load");
      level = Level::Started;
      stack = 0;
    } else if (ev == "level_end") {
      if (level != Level::Started) faults.push_back(At(r) + ": an end without a start");
      level = Level::None;
    } else if (ev == "money") {
      const long long delta = r.value("delta", 0LL);
      const long long total = r.value("total", 0LL);
      if (!haveMoney) wallet = total - delta;
      haveMoney = true;
      wallet += delta;
      if (total != wallet) {
        faults.push_back(At(r) + ": total " + std::to_string(total) + ", the deltas give " +
                         std::to_string(wallet));
        wallet = total;
      }
      if (total < 0) faults.push_back(At(r) + ": the wallet went below 0");
    } else if (ev == "car_hooked") {
      const long long count = r.value("count", 0LL);
      if (count != stack + 1) {
        faults.push_back(At(r) + ": count " + std::to_string(count) + " after a stack of " +
                         std::to_string(stack));
      }
      stack = count;
    } else if (ev == "car_lost") {
      stack = r.value("count", 0LL);
    } else if (ev == "ad_request") {
      ++asked[r.value("placement", "")];
    } else if (ev == "ad_result") {
      const std::string placement = r.value("placement", "");
      if (asked[placement] <= 0) {
        faults.push_back(At(r) + ": an answer to '" + placement + "' that was not asked");
      } else {
        --asked[placement];
      }
    }
  }
  const bool endedOpen = level == Level::Started || level == Level::Loaded;
  if (endedOpen && !openLevelAtEnd) faults.push_back("the run ended inside a level");
  for (const auto& [placement, count] : asked) {
    if (count > 0) faults.push_back("'" + placement + "' was asked and never answered");
  }
  return faults;
}

// The warning and error lines of a run's log that start with none of
// `expected` (after their "[warning] " or "[error] " mark).
inline std::vector<std::string> UnexpectedLogLines(const std::string& log,
                                                   const std::vector<std::string>& expected) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::string rest;
    if (line.rfind("[warning] ", 0) == 0) {
      rest = line.substr(10);
    } else if (line.rfind("[error] ", 0) == 0) {
      rest = line.substr(8);
    } else {
      continue;
    }
    bool known = false;
    for (const std::string& e : expected) known = known || rest.rfind(e, 0) == 0;
    if (!known) out.push_back(line);
  }
  return out;
}

}  // namespace towline::app::testing
