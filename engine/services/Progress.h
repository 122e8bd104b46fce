// Stage reporting: the progress manager keeps the current level (stored) and
// reports stage starts, completions and failures.
//
// Completing a stage advances the current level by its level size; failing
// leaves it. A completion or failure with no stage started is still reported,
// with a warning. Each report is kept in memory and written to the analytics
// file as {"name": "stage_start" | "stage_complete" | "stage_fail", "level",
// "stage", "score", "levelSize"}.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Context.h"

namespace engine {

enum class StageEvent { Start, Complete, Fail };

struct StageReport {
  StageEvent event = StageEvent::Start;
  int level = 0;
  int stage = -1;
  int score = 0;
  int levelSize = 0;
};

class ProgressManager : public Service {
 public:
  explicit ProgressManager(Context& context);

  // 0 on a fresh install.
  int CurrentLevel() const;
  void OverrideCurrentLevel(int level);

  void StartStage(int stage = -1);
  void CompleteStage(int levelSize, int score, int stage = -1);
  void FailStage(int score, int stage = -1);
  bool stageActive() const { return active_; }

  const std::vector<StageReport>& Reports() const { return reports_; }

 private:
  void Report(StageEvent event, int stage, int score, int levelSize);

  Context& context_;
  bool active_ = false;
  std::vector<StageReport> reports_;
};

}  // namespace engine
