// The account of a played run, level by level, read from the run's events:
// per level its list index, scene, mode, result, seconds, cars hooked and
// lost, money earned and spent (wallet changes up and down between its load
// and its end) and the money its finish screen gave; then the totals.
//
// - A level counts once its `level_end` is heard; one loaded and not ended
//   is left out of the levels and the totals.
// - Wallet changes outside any level (offline income before the first load)
//   count in the totals only.
// - `Stalled` names a level that has run longer than a limit of game time
//   since its load: a level that never ends (or a screen that never closes)
//   is a fault of the game, not a long level.
// - The document is plain JSON text with a fixed layout, so two equal runs
//   write equal bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Context.h"

namespace towline {

struct RunEvent;

struct LevelRecord {
  int index = -1;
  int scene = -1;
  std::string sceneName;
  std::string mode;
  std::string result;
  double loadedAt = 0.0;
  double startedAt = -1.0;
  double seconds = 0.0;
  int hooked = 0;
  int lost = 0;
  std::int64_t earned = 0;
  std::int64_t spent = 0;
  std::int64_t levelMoney = 0;
};

class PlaySummary {
 public:
  explicit PlaySummary(engine::Context& context);
  ~PlaySummary();
  PlaySummary(const PlaySummary&) = delete;
  PlaySummary& operator=(const PlaySummary&) = delete;

  int LevelsDone() const { return static_cast<int>(levels_.size()); }
  const std::vector<LevelRecord>& Levels() const { return levels_; }
  std::int64_t Wallet() const { return wallet_; }
  // Game seconds the open level has run since its load (0 when none).
  double OpenLevelSeconds() const;
  // Empty, or why the open level is taken as stuck.
  std::string Stalled(double limitSeconds) const;
  // The summary document.
  std::string Json() const;

 private:
  void Read(const RunEvent& e);
  double Now() const;

  engine::Context& context_;
  std::uint64_t readerId_ = 0;
  std::vector<LevelRecord> levels_;
  bool open_ = false;
  LevelRecord current_;
  std::int64_t outsideEarned_ = 0;
  std::int64_t outsideSpent_ = 0;
  std::int64_t wallet_ = 0;
};

}  // namespace towline
