// The drive's state table: every operation from every state, with the flags
// it leaves, the callbacks it raises and the speed it heads for.
#include <functional>
#include <map>

#include "tests/game/truck/DriveTest.h"

namespace towline {
namespace {

// Runs a table of expectations through one parameterised test. Each row puts a fresh drive into a
// starting state with the drive's own calls, runs one named operation and compares four flags, the
// recorded callbacks and the speed target. Rows holds the expectations, while Enter and Run turn a
// row's state and operation name into calls. A new operation needs an entry in Run's map and a row
// for each state.
enum class State { Standing, Hand, Auto, AutoPaused };

const char* StateName(State s) {
  switch (s) {
    case State::Standing:
      return "standing";
    case State::Hand:
      return "hand";
    case State::Auto:
      return "auto";
    case State::AutoPaused:
      return "autoPaused";
  }
  // Reached by a value with no case above. The result becomes part of a test name, and GoogleTest
  // accepts only letters, digits and underscores there, so a question mark is rejected.
  return "?";
}

// Rows fill this by position, so the member order must match the order in which the test reads the
// drive's getters.
struct Flags {
  bool move;
  bool autoMove;
  bool tryMove;
  bool allow;
  bool operator==(const Flags&) const = default;
};

constexpr float M = 10.0f;  // the top speed of the fixture
using Calls = std::vector<std::string>;

// op must be spelled as a key of Run's map. raised is compared in order and number, so an empty
// list demands silence.
struct Case {
  State from;
  const char* op;
  Flags after;
  Calls raised;
  float target;
};

// Each row starts from a fresh truck, so no row can leave state to the next.
class StateTableTest : public testing::DriveTestBase, public ::testing::WithParamInterface<Case> {
 protected:
  void Enter(State s) {
    switch (s) {
      case State::Standing:
        break;
      case State::Hand:
        drive().StartMove();
        break;
      case State::Auto:
        drive().StartAutoMove();
        break;
      // Pausing takes hold only once the auto drive runs: from a standstill PauseAutoMove leaves
      // IsAutoMove false, as the Standing rows expect.
      case State::AutoPaused:
        drive().StartAutoMove();
        drive().PauseAutoMove();
        break;
    }
  }

  void Run(const std::string& op) {
    SplineMoveModule& d = drive();
    const std::map<std::string, std::function<void()>> ops = {
        {"StartMove", [&] { d.StartMove(); }},
        {"StopMove", [&] { d.StopMove(false); }},
        {"StopNotPlayerAction", [&] { d.StopNotPlayerAction(); }},
        {"StartAutoMove", [&] { d.StartAutoMove(); }},
        {"StopAutoMove", [&] { d.StopAutoMove(); }},
        {"PauseAutoMove", [&] { d.PauseAutoMove(); }},
        {"ContinueAutoMove", [&] { d.ContinueAutoMove(); }},
        {"ForceStop", [&] { d.ForceStop(); }},
        {"DisallowMove", [&] { d.DisallowMove(); }},
        {"AllowMove", [&] { d.AllowMove(); }},
        {"FlyAway", [&] { d.FlyAway(nullptr); }},
        {"Init", [&] { d.Init(*holder, road); }},
    };
    // at throws on an unknown name, so a misspelt row fails instead of passing with nothing run.
    ops.at(op)();
  }
};

// Similar rows can differ in a single flag. From Hand, StopMove and StopNotPlayerAction both raise
// stop and head for 0, but the second leaves _isTryMove true. From AutoPaused, StartMove sets
// _isTryMove yet the target stays 0; only ContinueAutoMove gets the drive moving again. ForceStop
// keeps IsAutoMove as it was, whereas StopAutoMove clears it.
std::vector<Case> Rows() {
  using S = State;
  const Calls none;
  const Calls start{"start"};
  const Calls stop{"stop"};
  // Same content as disallowStop and initStop; separate names let one operation's expectation
  // change without touching the others.
  const Calls halt{"move0", "stop"};
  const Calls fly{"move0", "stop", "fly"};
  const Calls disallow{"move0"};
  const Calls disallowStop{"move0", "stop"};
  const Calls initStep{"move0"};
  const Calls initStop{"move0", "stop"};
  // Flags: IsMove, IsAutoMove, _isTryMove, _isAllowMove.
  return {
      {S::Standing, "StartMove", {true, false, true, true}, start, M},
      {S::Standing, "StopMove", {false, false, false, true}, none, 0},
      {S::Standing, "StopNotPlayerAction", {false, false, false, true}, none, 0},
      {S::Standing, "StartAutoMove", {true, true, true, true}, start, M},
      {S::Standing, "StopAutoMove", {false, false, false, true}, none, 0},
      {S::Standing, "PauseAutoMove", {false, false, false, true}, none, 0},
      {S::Standing, "ContinueAutoMove", {false, false, false, true}, none, 0},
      {S::Standing, "ForceStop", {false, false, false, false}, halt, 0},
      {S::Standing, "DisallowMove", {false, false, false, false}, disallow, 0},
      {S::Standing, "AllowMove", {false, false, false, true}, none, 0},
      {S::Standing, "FlyAway", {false, false, false, false}, fly, 0},
      {S::Standing, "Init", {false, false, false, true}, initStep, 0},

      {S::Hand, "StartMove", {true, false, true, true}, none, M},
      {S::Hand, "StopMove", {false, false, false, true}, stop, 0},
      {S::Hand, "StopNotPlayerAction", {false, false, true, true}, stop, 0},
      {S::Hand, "StartAutoMove", {true, true, true, true}, none, M},
      {S::Hand, "StopAutoMove", {true, false, true, true}, none, M},
      {S::Hand, "PauseAutoMove", {true, false, true, true}, none, M},
      {S::Hand, "ContinueAutoMove", {true, false, true, true}, none, M},
      {S::Hand, "ForceStop", {false, false, true, false}, halt, 0},
      {S::Hand, "DisallowMove", {false, false, false, false}, disallowStop, 0},
      {S::Hand, "AllowMove", {true, false, true, true}, none, M},
      {S::Hand, "FlyAway", {false, false, true, false}, fly, 0},
      // Init keeps a hand drive's phase but not its speed tween.
      {S::Hand, "Init", {true, false, true, true}, initStep, 0},

      {S::Auto, "StartMove", {true, true, true, true}, none, M},
      {S::Auto, "StopMove", {true, true, false, true}, none, M},
      {S::Auto, "StopNotPlayerAction", {true, true, true, true}, none, M},
      {S::Auto, "StartAutoMove", {true, true, true, true}, none, M},
      {S::Auto, "StopAutoMove", {false, false, false, true}, stop, 0},
      {S::Auto, "PauseAutoMove", {false, true, false, true}, stop, 0},
      {S::Auto, "ContinueAutoMove", {true, true, true, true}, none, M},
      {S::Auto, "ForceStop", {false, true, true, false}, halt, 0},
      {S::Auto, "DisallowMove", {true, true, false, false}, disallow, 0},
      {S::Auto, "AllowMove", {true, true, true, true}, none, M},
      {S::Auto, "FlyAway", {false, true, true, false}, fly, 0},
      {S::Auto, "Init", {false, false, false, true}, initStop, 0},

      {S::AutoPaused, "StartMove", {false, true, true, true}, none, 0},
      {S::AutoPaused, "StopMove", {false, true, false, true}, none, 0},
      {S::AutoPaused, "StopNotPlayerAction", {false, true, false, true}, none, 0},
      {S::AutoPaused, "StartAutoMove", {false, true, false, true}, none, 0},
      {S::AutoPaused, "StopAutoMove", {false, false, false, true}, none, 0},
      {S::AutoPaused, "PauseAutoMove", {false, true, false, true}, none, 0},
      {S::AutoPaused, "ContinueAutoMove", {true, true, true, true}, start, M},
      {S::AutoPaused, "ForceStop", {false, true, false, false}, halt, 0},
      {S::AutoPaused, "DisallowMove", {false, true, false, false}, disallow, 0},
      {S::AutoPaused, "AllowMove", {false, true, false, true}, none, 0},
      {S::AutoPaused, "FlyAway", {false, true, false, false}, fly, 0},
      {S::AutoPaused, "Init", {false, false, false, true}, initStep, 0},
  };
}

TEST_P(StateTableTest, LeavesItsFlagsCallsAndTarget) {
  const Case& c = GetParam();
  Enter(c.from);
  // Entering a state raises callbacks of its own, such as start and then stop on the way to
  // AutoPaused, which must not count towards the row.
  log.clear();
  recordHalts = true;
  Run(c.op);
  recordHalts = false;
  const SplineMoveModule& d = drive();
  EXPECT_EQ((Flags{d.IsMove(), d.IsAutoMove(), d.IsTryMove(), d.IsAllowMove()}), c.after);
  EXPECT_EQ(log, c.raised);
  // Checked apart from the flags because the two can disagree: Init from Hand leaves IsMove true
  // with a target of 0.
  EXPECT_FLOAT_EQ(d.SpeedTarget(), c.target);
}

// The state and operation form the test's name, such as autoPaused_ForceStop, so each pair may
// appear only once: GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(EveryOperationFromEveryState, StateTableTest, ::testing::ValuesIn(Rows()),
                         [](const auto& info) {
                           return std::string(StateName(info.param.from)) + "_" + info.param.op;
                         });

}  // namespace
}  // namespace towline
