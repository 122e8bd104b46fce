// The towline binary on the crusher scene: stop beside a forbidden car, a
// car of 100 and a car of 250 until each is hooked, hold to the crusher,
// lift on arrival, then hold while the press crushes the cars nearest
// first; and a truck that arrives with nothing to crush.
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

// The first three holds each end beside a car, in the order forbidden, 100, 250, and the pauses of
// 1.5 to 1.7 s between them give the hook its time. The fourth reaches the crusher and the fifth
// works the press. Changing the length of one hold shifts where the later ones stop.
constexpr const char* kCrushScript = R"([
  {"t": 0.2, "do": "down"}, {"t": 4.5, "do": "up"},
  {"t": 6.0, "do": "down"}, {"t": 9.8, "do": "up"},
  {"t": 11.5, "do": "down"}, {"t": 15.3, "do": "up"},
  {"t": 17.0, "do": "down"}, {"t": 24.0, "do": "up"},
  {"t": 26.0, "do": "down"}, {"t": 34.0, "do": "up"}])";

// One unbroken hold passes the cars without the stop that hooks them.
constexpr const char* kEmptyScript = R"([{"t": 0.2, "do": "down"}, {"t": 18.0, "do": "up"}])";

// Runs the binary once in a directory of its own and returns the trace. The status and error text
// go out through the references, so a failed run is reported by a test and not here.
Records RunCrusher(const char* tag, const char* script, int& status, std::string& errors) {
  testing::BinaryRun run(TOWLINE_BINARY, tag);
  run.Write("script.json", script);
  const std::string trace = (run.dir / "out.jsonl").string();
  status = run.Run("--headless --scene crusher --remote-settings " +
                   testing::PlainCrusherSettings(run.dir) + " --script " +
                   (run.dir / "script.json").string() + " --trace " + trace);
  errors = run.Read("err.txt");
  return testing::ReadTrace(trace);
}

class CrusherRunTest : public ::testing::Test {
 protected:
  // The two runs are made once and shared, so the tests only read the results.
  static void SetUpTestSuite() {
    crushed = RunCrusher("crusher_run", kCrushScript, status, errors);
    empty = RunCrusher("crusher_empty", kEmptyScript, emptyStatus, emptyErrors);
  }
  static void TearDownTestSuite() {
    crushed.clear();
    empty.clear();
  }

  // Starting at -1 makes a run that never set its status fail the check for 0.
  static inline int status = -1;
  static inline int emptyStatus = -1;
  static inline std::string errors;
  static inline std::string emptyErrors;
  static inline Records crushed;
  static inline Records empty;
};

TEST_F(CrusherRunTest, BothRunsEndAsScripted) {
  EXPECT_EQ(status, 0) << errors;
  EXPECT_EQ(emptyStatus, 0) << emptyErrors;
  for (const Records* all : {&crushed, &empty}) {
    // Stops the test before back() is called on an empty trace.
    ASSERT_FALSE(all->empty());
    EXPECT_EQ(all->back()["reason"], "script");
  }
}

TEST_F(CrusherRunTest, ThePressPaysTheNearestCarFirstIntoTheWallet) {
  EXPECT_EQ(testing::Events(crushed, "car_hooked").size(), 3u);
  const Records pressed = testing::Events(crushed, "press");
  // The order is the reverse of hooking, and left counts the cars still waiting after each press:
  // 2, 1, 0.
  const struct {
    const char* car;
    int price;
    int left;
  } expected[] = {{"Car 250", 250, 2}, {"Car 100", 100, 1}, {"Forbidden Car", 0, 0}};
  // The loop indexes expected by the size of pressed, so a fourth press must end the test here.
  ASSERT_EQ(pressed.size(), 3u);
  for (std::size_t i = 0; i < pressed.size(); ++i) {
    SCOPED_TRACE(expected[i].car);
    EXPECT_EQ(pressed[i]["car"], expected[i].car);
    EXPECT_EQ(pressed[i]["price"], expected[i].price);
    EXPECT_EQ(pressed[i]["left"], expected[i].left);
  }
  const Records money = testing::Events(crushed, "money");
  ASSERT_EQ(money.size(), 2u);  // the forbidden car pays nothing
  EXPECT_EQ(money[0]["delta"], 250);
  EXPECT_EQ(money[1]["delta"], 100);
  // 250 + 100 = 350 also shows that the wallet held nothing before the first payment.
  EXPECT_EQ(money[1]["total"], 350);
  for (const auto& m : money) EXPECT_EQ(m["reason"], "crusher");
  const Records end = testing::Events(crushed, "crush");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0]["cars"], 3);
  EXPECT_EQ(end[0]["money"], 350);
  EXPECT_GT(end[0]["frame"].get<int>(), pressed.back()["frame"].get<int>());
}

TEST_F(CrusherRunTest, AnEmptyArrivalCrushesNothingAndPaysNothing) {
  const Records end = testing::Events(empty, "crush");
  // An empty arrival still writes its one closing crush record, with zeros in it.
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0]["cars"], 0);
  EXPECT_EQ(end[0]["money"], 0);
  EXPECT_TRUE(testing::Events(empty, "press").empty());
  EXPECT_TRUE(testing::Events(empty, "money").empty());
}

}  // namespace
}  // namespace towline::app
