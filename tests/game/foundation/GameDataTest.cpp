/*
 * Tests saving and loading of game data through real files. Each test gets its own folder, writes
 * with GameDataHandler or by hand, and loads the file again. Together they fix the contract: a
 * round trip keeps the values, a load that fails gives null, and a failed save leaves the earlier
 * file as it was.
 */
#include "game/foundation/GameData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace towline {
namespace {

namespace fs = std::filesystem;

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps tests apart, and clearing the folder first removes what an
    // aborted run may have left.
    dir = fs::temp_directory_path() /
          ("towline_gamedata_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string File(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
};

// Builds data whose losses would show: a negative index, a time too large for 32 bits, a nested
// list with only its second element set, and a second chunk left at its defaults.
GlobalGameData Sample() {
  GlobalGameData data;
  data.playerData.moneyCount = 1234;
  data.playerData.lastChunkIndex = -2;
  data.buildingPriority = 3;
  data.time = 1700000000123;
  ChunkData chunk;
  chunk.receptionData.level = 2;
  chunk.receptionData.moneyCount = 50;
  chunk.standTrainerData.countTrainers = 4;
  chunk.doorData.buyPrice = 99;
  chunk.sportsSimulatorDatas.resize(2);
  chunk.sportsSimulatorDatas[1].moneyCount = 7;
  data.chunkDatas.push_back(chunk);
  data.chunkDatas.emplace_back();
  return data;
}

TEST_F(GameDataTest, ReadsBackWhatItWrote) {
  GlobalGameData data = Sample();
  ASSERT_TRUE(GameDataHandler::SaveData(File("g.dat"), &data));
  const auto back = GameDataHandler::LoadData<GlobalGameData>(File("g.dat"));
  // Stops the test here on a failed load, since the lines below dereference the result.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->playerData.moneyCount, 1234);
  EXPECT_EQ(back->playerData.lastChunkIndex, -2);
  EXPECT_EQ(back->buildingPriority, 3);
  EXPECT_EQ(back->time, 1700000000123);
  ASSERT_EQ(back->chunkDatas.size(), 2u);
  EXPECT_EQ(back->chunkDatas[0].receptionData.level, 2);
  EXPECT_EQ(back->chunkDatas[0].receptionData.moneyCount, 50);
  EXPECT_EQ(back->chunkDatas[0].standTrainerData.countTrainers, 4);
  EXPECT_EQ(back->chunkDatas[0].doorData.buyPrice, 99);
  ASSERT_EQ(back->chunkDatas[0].sportsSimulatorDatas.size(), 2u);
  EXPECT_EQ(back->chunkDatas[0].sportsSimulatorDatas[1].moneyCount, 7);
  EXPECT_TRUE(back->chunkDatas[1].sportsSimulatorDatas.empty());

  SettingData settings;
  // Opposite values, so that mixing up the two flags would be noticed.
  settings.EnableAudio = true;
  settings.EnableTaptic = false;
  ASSERT_TRUE(GameDataHandler::SaveData(File("s.dat"), &settings));
  const auto s = GameDataHandler::LoadData<SettingData>(File("s.dat"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->EnableAudio);
  EXPECT_FALSE(s->EnableTaptic);
}

TEST_F(GameDataTest, MissingFileAndMissingData) {
  EXPECT_EQ(GameDataHandler::LoadData<SettingData>(File("none.dat")), nullptr);
  SettingData settings;
  settings.EnableAudio = true;
  ASSERT_TRUE(GameDataHandler::SaveData(File("s.dat"), &settings));
  SettingData* missing = nullptr;
  // Saving null must fail before it replaces the file written above.
  EXPECT_FALSE(GameDataHandler::SaveData(File("s.dat"), missing));
  const auto s = GameDataHandler::LoadData<SettingData>(File("s.dat"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->EnableAudio);  // untouched
}

TEST_F(GameDataTest, FailedWriteKeepsTheOldFile) {
  SettingData settings;
  settings.EnableAudio = true;
  ASSERT_TRUE(GameDataHandler::SaveData(File("s.dat"), &settings));
  // A directory where the temporary file would go makes the write fail
  // before the target is touched, as a crash mid-write would.
  fs::create_directories(dir / "s.dat.tmp");
  // The flag now differs from the saved one, so the load below tells which version the file holds.
  settings.EnableAudio = false;
  EXPECT_FALSE(GameDataHandler::SaveData(File("s.dat"), &settings));
  const auto s = GameDataHandler::LoadData<SettingData>(File("s.dat"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->EnableAudio);
}

TEST_F(GameDataTest, ASaveThatIsNoRegularFileIsNotRead) {
  ASSERT_EQ(::mkfifo(File("fifo.dat").c_str(), 0600), 0);  // would block a plain open
  EXPECT_EQ(GameDataHandler::LoadData<SettingData>(File("fifo.dat")), nullptr);
  // This device never reports an end, so reading until the end would not return.
  EXPECT_EQ(GameDataHandler::LoadData<SettingData>("/dev/zero"), nullptr);
}

TEST_F(GameDataTest, TextValuesAndDamagedFiles) {
  // The text holds the characters that a format of key=value lines depends on: the equals sign,
  // both line breaks and the escape character itself.
  EXPECT_EQ(gamedata::Unescape(gamedata::Escape("a=b\\c\nd\r")), "a=b\\c\nd\r");
  {
    // The inner block closes the stream, so the text is on disk before it is loaded.
    std::ofstream bad(File("bad.dat"));
    bad << "playerData.moneyCount=lots\n";
  }
  // One value that is no number rejects the whole file rather than leaving that field at its
  // default.
  EXPECT_EQ(GameDataHandler::LoadData<GlobalGameData>(File("bad.dat")), nullptr);
  {
    std::ofstream partial(File("partial.dat"));
    partial << "buildingPriority=8\n";
  }
  // Absent keys are no error, unlike unreadable ones: the given value is taken and the chunk list
  // stays empty.
  const auto p = GameDataHandler::LoadData<GlobalGameData>(File("partial.dat"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->buildingPriority, 8);
  EXPECT_TRUE(p->chunkDatas.empty());
}

}  // namespace
}  // namespace towline
