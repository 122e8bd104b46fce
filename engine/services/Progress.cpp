/*
 * Turns stage calls into reports and keeps the current level in the services store. All three
 * stage methods go through Report, which tracks whether a stage is active, reads the stored level,
 * and passes the result to reports_ and the analytics file.
 */
#include "engine/services/Progress.h"

#include "engine/services/Analytics.h"
#include "engine/services/Store.h"

namespace engine {

namespace {
constexpr const char* kLevelKey = "services_current_level";

const char* NameOf(StageEvent e) {
  switch (e) {
    case StageEvent::Start:
      return "stage_start";
    case StageEvent::Complete:
      return "stage_complete";
    case StageEvent::Fail:
      return "stage_fail";
  }
  return "stage";
}
}  // namespace

ProgressManager::ProgressManager(Context& context) : context_(context) {}

int ProgressManager::CurrentLevel() const {
  return context_.Get<ServicesStore>().store().GetInt(kLevelKey, 0);
}

void ProgressManager::OverrideCurrentLevel(int level) {
  context_.Get<ServicesStore>().store().SetInt(kLevelKey, level);
}

void ProgressManager::StartStage(int stage) {
  active_ = true;
  Report(StageEvent::Start, stage, 0, 0);
}

void ProgressManager::CompleteStage(int levelSize, int score, int stage) {
  // Reported before the level moves, so the report carries the level that was played: at level 4
  // with size 3 it says 4, and 7 is stored afterwards.
  Report(StageEvent::Complete, stage, score, levelSize);
  OverrideCurrentLevel(CurrentLevel() + levelSize);
}

void ProgressManager::FailStage(int score, int stage) { Report(StageEvent::Fail, stage, score, 0); }

void ProgressManager::Report(StageEvent event, int stage, int score, int levelSize) {
  // A start never warns, even while another stage is active. An end clears active_, so a second
  // end for the same stage warns.
  if (event != StageEvent::Start) {
    if (!active_) {
      context_.log().Warning(std::string("progress: ") + NameOf(event) + " with no stage started");
    }
    active_ = false;
  }
  const StageReport r{event, CurrentLevel(), stage, score, levelSize};
  reports_.push_back(r);
  context_.Get<Analytics>().WriteLine({{"name", NameOf(event)},
                                       {"level", r.level},
                                       {"stage", r.stage},
                                       {"score", r.score},
                                       {"levelSize", r.levelSize}});
}

}  // namespace engine
