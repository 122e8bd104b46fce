// towline --check-data on the shipped data and on a copy with one fault.
#include <filesystem>
#include <fstream>

#include "engine/data/AssetRegistry.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

// Both bases have a member called Run, since the gtest Test class keeps a private one, so the
// using declaration picks BinaryRun's for the calls in the test body.
class CheckDataRunTest : public ::testing::Test, protected testing::BinaryRun {
 protected:
  using BinaryRun::Run;
  CheckDataRunTest() : BinaryRun(TOWLINE_BINARY, "check_data") {}
};

TEST_F(CheckDataRunTest, PassesTheShippedDataAndNamesTheFirstFault) {
  EXPECT_EQ(Run("--check-data"), 0) << Read("err.txt");
  EXPECT_EQ(Read("out.txt"), "towline: the data check found no fault\n");

  std::filesystem::copy(engine::DefaultAssetRoot(), dir / "assets",
                        std::filesystem::copy_options::recursive);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // binary starts.
  std::ofstream(dir / "assets/prefabs/cone.json") << R"({"objects": [{"id": 1, "tag": "Trunk"}]})";
  // The variable names the parent of the copied assets folder, which is why the reported path
  // starts at assets/.
  EXPECT_EQ(Run("--check-data", "env TOWLINE_SOURCE_DIR=" + dir.string()), 2);
  EXPECT_EQ(LastErrorLine(),
            "towline: assets/prefabs/cone.json: objects[0].tag: unknown tag 'Trunk'");
}

}  // namespace
}  // namespace towline::app
