// The towline binary given hostile inputs and outputs (special files, huge
// or deep documents, NUL bytes, a full disk) and stop signals: each run ends
// with its reason last, or as a quit.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/AssetRegistry.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

namespace fs = std::filesystem;

// Each test prepares files in the run folder, starts the binary and judges it by its exit status
// and the last line it wrote. The fixture is itself a BinaryRun whose name comes from the current
// test, so tests do not share a name. The signal test reuses the folder and readers but starts the
// process itself, because it has to act while the run is still going.
class HostileRunTest : public ::testing::Test, protected testing::BinaryRun {
 protected:
  using BinaryRun::Run;
  HostileRunTest()
      : BinaryRun(TOWLINE_BINARY,
                  std::string("hostile_") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // Reads the whole file and keeps the final line. A newline at the end adds no empty line, and an
  // empty file gives an empty string.
  std::string LastLine(const std::string& name) const {
    std::istringstream in(Read(name));
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
  }
};

TEST_F(HostileRunTest, HostileInputFilesEndTheRunWithTheirReason) {
  ::mkfifo(Path("fifo").c_str(), 0600);
  fs::create_directories(dir / "folder");
  // The brackets balance, so depth is the only thing wrong. With 256 levels allowed, the 257th '['
  // is the first one too deep, hence byte 257 in the reason below.
  Write("deep.json", std::string(20000, '[') + std::string(20000, ']'));
  // The explicit length keeps the text after the NUL, where a plain C string would end: 24 bytes
  // of valid script, the NUL as byte 25, then 16 more bytes make 41.
  std::ofstream(dir / "nul.json", std::ios::binary)
      << std::string("[{\"t\": 0, \"do\": \"down\"}]\0[{\"do\": \"jump\"}]", 41);
  std::ofstream(dir / "big.json").put('[');
  // One byte over the limit: 4 * 1048576 + 1 = 4194305. resize_file needs an existing file, so the
  // '[' is written first, and the rest is filled with zeros.
  fs::resize_file(dir / "big.json", (std::size_t{4} << 20) + 1);
  struct Row {
    std::string option;
    std::string file;
    std::string reason;
  };
  // Opening a FIFO that has no writer blocks, and /dev/zero never ends, so these rows finish only
  // if the file's type is checked before its content is read.
  const std::vector<Row> rows = {
      {"--script", Path("fifo"), "is not a regular file"},
      {"--script", "/dev/zero", "script '/dev/zero': is not a regular file"},
      {"--script", Path("folder"), "is a folder, not a file"},
      {"--script", Path("big.json"), "is larger than 4 MB"},
      {"--script", Path("deep.json"), "nested deeper than 256 levels (byte 257)"},
      {"--script", Path("nul.json"), "a NUL byte at byte 25"},
      {"--remote-settings", "/dev/urandom",
       "cannot read the remote settings '/dev/urandom': is not a regular file"},
      {"--remote-settings", Path("fifo"), "is not a regular file"},
      {"--remote-settings", Path("big.json"), "is larger than 4 MB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option + " " + row.file);
    EXPECT_EQ(Run("--headless --frames 2 " + row.option + " " + row.file), 2);
    const std::string last = LastErrorLine();
    // rfind with position 0 matches only at the start, so this is a prefix check.
    EXPECT_EQ(last.rfind("towline: ", 0), 0u) << last;
    EXPECT_NE(last.find(row.reason), std::string::npos) << last;
  }
}

TEST_F(HostileRunTest, ARemoteDocumentThatWouldStallTheGameIsWarnedAbout) {
  nlohmann::json doc;
  std::ifstream(engine::DefaultAssetRoot() / "settings" / "game.json") >> doc;
  ASSERT_TRUE(doc.is_object());
  // The other values stay as the game's own settings have them, which ties the warning to this
  // one. The run still has to exit with 0.
  doc["gameplaySettings"]["towSpeed"]["upgradeTowSpeed"]["startTowSpeed"] = 0;
  Write("stall.json", doc.dump());
  ASSERT_EQ(Run("--headless --frames 3 --remote-settings " + Path("stall.json")), 0)
      << Read("err.txt");
  const std::string err = Read("err.txt");
  EXPECT_NE(err.find("applied " + Path("stall.json")), std::string::npos) << err;
  EXPECT_NE(err.find("game settings (" + Path("stall.json") +
                     "): towSpeed.upgradeTowSpeed.startTowSpeed is 0"),
            std::string::npos)
      << err;
}

TEST_F(HostileRunTest, AFailedOutputEndsTheRunWithItsReason) {
  ::mkfifo(Path("fifo").c_str(), 0600);
  fs::create_directories(dir / "folder");
  struct Row {
    std::string args;
    std::string reason;
  };
  // /dev/full opens normally and fails on writing, so the first row needs the write's result to be
  // checked, not just the open.
  const std::vector<Row> rows = {
      {"--frames 2 --trace /dev/full",
       "towline: could not write the trace '/dev/full': cannot be written (No space left on "
       "device)"},
      {"--frames 2 --screenshot " + Path("fifo"), "towline: cannot save the screenshot '" +
                                                      Path("fifo") +
                                                      "': it exists and is not a regular file"},
      {"--frames 2 --screenshot " + Path("folder"), "it exists and is not a regular file"},
      {"--frames 2 --screenshot /dev/null", "it exists and is not a regular file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    EXPECT_EQ(Run("--headless " + row.args), 2);
    const std::string last = LastErrorLine();
    EXPECT_EQ(last.rfind("towline: ", 0), 0u) << last;
    EXPECT_NE(last.find(row.reason), std::string::npos) << last;
  }
  // A refused screenshot must leave its target in place, neither replaced by an image nor removed.
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::exists("/dev/null"));
}

// Whether `pid` has a handler for `signal` (so sending it cannot kill the
// process before the program is ready for it).
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      // The mask is hexadecimal with signal n at bit n - 1: SIGTERM (15) is bit 14, or 0x4000, and
      // SIGINT (2) is bit 1, or 0x2.
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1u;
    }
  }
  return false;
}

class SignalRunTest : public HostileRunTest, public ::testing::WithParamInterface<int> {};

// Forks by hand to have the pid to signal. The 100000 seconds keep the run from ending by itself
// during the test.
TEST_P(SignalRunTest, EndsTheRunAsAQuitWithTheQuitLine) {
  const std::string trace = Path("t.jsonl");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The redirections carry over exec. The child leaves through _exit so that it never returns into
  // the test framework, and 126 or 127 then fails the status check below.
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen(Path("err.txt").c_str(), "w", stderr) == nullptr) {
      ::_exit(126);
    }
    ::execl(TOWLINE_BINARY, TOWLINE_BINARY, "--headless", "--seconds", "100000", "--trace",
            trace.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  while (!Catches(pid, GetParam()) && ::waitpid(pid, nullptr, WNOHANG) == 0) ::usleep(1000);
  ::kill(pid, GetParam());
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A process killed by the signal's default action has no exit status, so this tells a handled
  // signal from a fatal one.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read("err.txt");
  const auto quit = nlohmann::json::parse(LastLine("t.jsonl"), nullptr, false);
  EXPECT_EQ(quit.value("ev", ""), "quit") << LastLine("t.jsonl");
  EXPECT_EQ(quit.value("reason", ""), "signal");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalRunTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "term" : "int"; });

}  // namespace
}  // namespace towline::app
