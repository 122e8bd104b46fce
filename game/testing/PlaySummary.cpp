/*
 * Folds the run's events into one record per finished level and prints them as JSON. Read opens a
 * record at level_load, fills it from the events that follow and stores it at level_end, with
 * open_ telling whether a record is being filled. Wallet changes heard while none is open go to
 * the outside counters. Json sums the stored records on top of those counters, so a level still
 * open shows only through the wallet.
 */
#include "game/testing/PlaySummary.h"

#include <cstdio>

#include "engine/data/SceneManager.h"
#include "game/foundation/JsonText.h"
#include "game/foundation/RunEvents.h"

namespace towline {
namespace {

// Fixed at three decimals, so 1.5 becomes "1.500" and equal values print equal text.
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

// Cuts the folder and the last extension off the scene's path: "a/b/Road.v2.scene" gives
// "Road.v2".
std::string SceneName(engine::Context& context, int index) {
  const std::string path = context.Get<engine::SceneManager>().ScenePath(index);
  const std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

std::string LevelJson(const LevelRecord& r) {
  return "{\"index\": " + std::to_string(r.index) + ", \"scene\": " + std::to_string(r.scene) +
         ", \"sceneName\": " + JsonString(r.sceneName) + ", \"mode\": " + JsonString(r.mode) +
         ", \"result\": " + JsonString(r.result) + ", \"seconds\": " + Seconds(r.seconds) +
         ", \"hooked\": " + std::to_string(r.hooked) + ", \"lost\": " + std::to_string(r.lost) +
         ", \"earned\": " + std::to_string(r.earned) + ", \"spent\": " + std::to_string(r.spent) +
         ", \"levelMoney\": " + std::to_string(r.levelMoney) + "}";
}

}  // namespace

PlaySummary::PlaySummary(engine::Context& context) : context_(context) {
  // The callback holds this, so the subscription must end before the object does; the destructor
  // sees to that.
  readerId_ = context.Get<RunEvents>().Subscribe([this](const RunEvent& e) { Read(e); });
}

PlaySummary::~PlaySummary() {
  if (auto* events = context_.Find<RunEvents>()) events->Unsubscribe(readerId_);
}

double PlaySummary::Now() const { return context_.time().time(); }

void PlaySummary::Read(const RunEvent& e) {
  if (e.name == "level_load") {
    // A load while a level is open replaces it: that level never ended.
    current_ = LevelRecord{};
    current_.index = static_cast<int>(e.Int("index"));
    current_.scene = static_cast<int>(e.Int("scene"));
    current_.sceneName = SceneName(context_, current_.scene);
    current_.loadedAt = Now();
    open_ = true;
  } else if (e.name == "money") {
    // The sign picks the counter and the size is added to it: a delta of -30 raises spent by 30,
    // so both counters only grow. The wallet takes the event's total instead of being summed here.
    const std::int64_t delta = e.Int("delta");
    wallet_ = e.Int("total");
    std::int64_t& earned = open_ ? current_.earned : outsideEarned_;
    std::int64_t& spent = open_ ? current_.spent : outsideSpent_;
    (delta >= 0 ? earned : spent) += delta >= 0 ? delta : -delta;
  } else if (!open_) {
    // The events below describe a level, so without an open one they are dropped; a second
    // level_end in a row stores nothing.
    return;
  } else if (e.name == "level_start") {
    current_.mode = std::string(e.Text("mode"));
    current_.startedAt = Now();
  } else if (e.name == "car_hooked") {
    ++current_.hooked;
  } else if (e.name == "car_lost") {
    ++current_.lost;
  } else if (e.name == "level_end") {
    current_.result = std::string(e.Text("result"));
    current_.levelMoney = e.Int("money");
    // startedAt stays at -1 until level_start is heard, so a level that ends without one gets 0
    // seconds.
    current_.seconds = current_.startedAt >= 0.0 ? Now() - current_.startedAt : 0.0;
    levels_.push_back(current_);
    open_ = false;
  }
}

double PlaySummary::OpenLevelSeconds() const {
  if (!open_) return 0.0;
  // Counts from the start once it was heard, and from the load before that.
  return Now() - (current_.startedAt >= 0.0 ? current_.startedAt : current_.loadedAt);
}

std::string PlaySummary::Stalled(double limitSeconds) const {
  // Measured from the load, so time spent waiting before the start counts too; reaching the limit
  // exactly is not yet a stall.
  if (!open_ || Now() - current_.loadedAt <= limitSeconds) return {};
  return "level " + std::to_string(LevelsDone() + 1) + " (list index " +
         std::to_string(current_.index) + ", " + current_.sceneName + ") did not end within " +
         Seconds(limitSeconds) + " s of its load";
}

std::string PlaySummary::Json() const {
  int wins = 0;
  int hooked = 0;
  int lost = 0;
  double seconds = 0.0;
  std::int64_t earned = outsideEarned_;
  std::int64_t spent = outsideSpent_;
  std::string levels;
  for (const LevelRecord& r : levels_) {
    wins += r.result == "win" ? 1 : 0;
    hooked += r.hooked;
    lost += r.lost;
    seconds += r.seconds;
    earned += r.earned;
    spent += r.spent;
    // The first record gets no comma before it, as the text is still empty then.
    levels += (levels.empty() ? "\n    " : ",\n    ") + LevelJson(r);
  }
  const int count = LevelsDone();
  return "{\n  \"levels\": [" + levels + (levels.empty() ? "]" : "\n  ]") +
         ",\n  \"total\": {\"levels\": " + std::to_string(count) +
         ", \"wins\": " + std::to_string(wins) + ", \"losses\": " + std::to_string(count - wins) +
         ", \"seconds\": " + Seconds(seconds) + ", \"hooked\": " + std::to_string(hooked) +
         ", \"lost\": " + std::to_string(lost) + ", \"earned\": " + std::to_string(earned) +
         ", \"spent\": " + std::to_string(spent) + ", \"wallet\": " + std::to_string(wallet_) +
         "}\n}\n";
}

}  // namespace towline
