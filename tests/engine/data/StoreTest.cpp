#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/data/Clock.h"
#include "engine/data/KeyValueStore.h"
#include "engine/testing/EngineFixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    dir = fs::temp_directory_path() /
          ("towline-store-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  ~StoreTest() override { fs::remove_all(dir); }

  // A fresh context and store on `dir`, as a new run of the program sees it.
  struct Run {
    explicit Run(const fs::path& dir) {
      ctx.log().SetStderr(false);
      ctx.log().SetCapture(true);
      store.SetDataDirectory(dir);
    }
    Context ctx;
    KeyValueStore& store = ctx.Get<KeyValueStore>();
  };

  fs::path dir;
};

TEST_F(StoreTest, SetsAreVisibleAtOnceAndDurableOnlyAfterFlush) {
  {
    Run run(dir);
    auto& s = run.store;
    EXPECT_FALSE(s.HasKey("money"));
    EXPECT_EQ(s.GetInt("money", 7), 7);
    s.SetInt("money", 120);
    s.SetFloat("volume", 0.25f);
    s.SetString("name", "truck \xE2\x9C\x93");
    EXPECT_EQ(s.GetInt("money"), 120);
    EXPECT_TRUE(s.HasKey("volume"));
    ASSERT_TRUE(s.Flush());
    s.SetInt("money", 5);  // never flushed
    s.SetInt("unflushed", 1);
  }
  Run run(dir);
  auto& s = run.store;
  EXPECT_EQ(s.GetInt("money"), 120);
  EXPECT_EQ(s.GetFloat("volume"), 0.25f);
  EXPECT_EQ(s.GetString("name"), "truck \xE2\x9C\x93");
  EXPECT_FALSE(s.HasKey("unflushed"));
  EXPECT_EQ(s.FilePath(), dir / "store.sqlite");
}

TEST_F(StoreTest, ValuesAreTypedAndDeletesAreFlushedToo) {
  {
    Run run(dir);
    auto& s = run.store;
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    s.SetString("c", "x");
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(s.GetFloat("a", -1.0f), -1.0f);  // an int is not a float
    EXPECT_EQ(s.GetString("a", "none"), "none");
    EXPECT_EQ(s.GetInt("c", 3), 3);
    s.SetFloat("a", 1.5f);  // a set replaces the type
    EXPECT_EQ(s.GetFloat("a"), 1.5f);
    EXPECT_EQ(s.GetInt("a", 9), 9);
    s.DeleteKey("b");
    EXPECT_FALSE(s.HasKey("b"));
    ASSERT_TRUE(s.Flush());
  }
  {
    Run run(dir);
    auto& s = run.store;
    EXPECT_EQ(s.GetFloat("a"), 1.5f);
    EXPECT_FALSE(s.HasKey("b"));
    s.DeleteAll();
    s.SetInt("after", 4);
    EXPECT_FALSE(s.HasKey("c"));
    ASSERT_TRUE(s.Flush());
  }
  Run run(dir);
  EXPECT_FALSE(run.store.HasKey("a"));
  EXPECT_FALSE(run.store.HasKey("c"));
  EXPECT_EQ(run.store.GetInt("after"), 4);
}

struct Damage {
  const char* what;
  std::string (*bytes)();  // made when the case runs
};

class DamagedStoreTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsSetAsideWithAMessageAndReplacedByAnEmptyStore) {
  fs::create_directories(dir);
  std::ofstream(dir / "store.sqlite", std::ios::binary) << GetParam().bytes();
  Run run(dir);
  run.ctx.Get<Clock>().SetFixed(*ParseUtc("2026-01-02T03:04:05Z"));
  EXPECT_FALSE(run.store.HasKey("money"));
  EXPECT_TRUE(run.ctx.log().Contains(LogLevel::Error, "is damaged"));
  const fs::path aside = dir / "store.sqlite.damaged-2026-01-02T03-04-05Z";
  EXPECT_TRUE(run.ctx.log().Contains(LogLevel::Error, aside.string()));
  ASSERT_TRUE(fs::exists(aside));
  run.store.SetInt("money", 3);
  ASSERT_TRUE(run.store.Flush());
  Run again(dir);
  EXPECT_EQ(again.store.GetInt("money"), 3);
  EXPECT_FALSE(again.ctx.log().Contains(LogLevel::Error, "damaged"));
}

std::string NotADatabase() { return "this is not a database at all"; }

std::string DamagedDatabase() {
  // A real store whose pages are overwritten past the header.
  const fs::path tmp = fs::temp_directory_path() / ("towline-damage-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  {
    Context ctx;
    ctx.log().SetStderr(false);
    auto& s = ctx.Get<KeyValueStore>();
    s.SetDataDirectory(tmp);
    for (int i = 0; i < 200; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'x'));
    s.Flush();
  }
  std::ifstream in(tmp / "store.sqlite", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove_all(tmp);
  for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStoreTest,
                         ::testing::Values(Damage{"Text", NotADatabase},
                                           Damage{"Pages", DamagedDatabase}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreTest, DefaultDirectoryFollowsXdg) {
  Context ctx;
  auto& s = ctx.Get<KeyValueStore>();
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(s.DataDirectory(), fs::path("/tmp/xdg-test/towline"));
  s.SetApplicationName("other");
  EXPECT_EQ(s.FilePath(), fs::path("/tmp/xdg-test/other/store.sqlite"));
  if (old != nullptr) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

// A child flushes numbered states in a loop and is killed at random moments;
// every reopen must show one whole flushed state, never older than the last.
TEST_F(StoreTest, AKilledWriterLeavesTheLastFlushedStateWhole) {
  constexpr int kKeys = 20;
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int lastSeen = -1;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Context ctx;
      ctx.log().SetStderr(false);
      auto& s = ctx.Get<KeyValueStore>();
      s.SetDataDirectory(dir);
      for (int n = s.GetInt("n", 0) + 1;; ++n) {
        for (int k = 0; k < kKeys; ++k) s.SetInt("k" + std::to_string(k), n);
        s.SetString("text", std::string(static_cast<std::size_t>(n % 97) * 10, 'a'));
        s.DeleteKey("gone" + std::to_string(n - 1));
        s.SetInt("gone" + std::to_string(n), n);
        s.SetInt("n", n);
        if (!s.Flush()) ::_exit(3);
      }
    }
    ::usleep(2000 + next() % 30000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

    Run run(dir);
    auto& s = run.store;
    const int n = s.GetInt("n", 0);
    EXPECT_FALSE(run.ctx.log().Contains(LogLevel::Error, "")) << "round " << round;
    EXPECT_GE(n, lastSeen) << "round " << round;
    lastSeen = n;
    if (n == 0) continue;
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(s.GetInt("k" + std::to_string(k)), n);
    EXPECT_EQ(s.GetString("text").size(), static_cast<std::size_t>(n % 97) * 10);
    EXPECT_TRUE(s.HasKey("gone" + std::to_string(n)));
    EXPECT_FALSE(s.HasKey("gone" + std::to_string(n - 1)));
  }
  EXPECT_GT(lastSeen, 0);
}

}  // namespace
}  // namespace engine
