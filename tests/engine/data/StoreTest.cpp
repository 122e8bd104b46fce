/*
 * Checks that KeyValueStore keeps flushed values through restarts, damaged files, failing devices,
 * locks and killed writers. Most tests write in one Run and read in a later one on the same
 * folder, so that values must have come from the file. The store opens its file on first use, not
 * when the folder is set, so a test can fix the clock or switch on a fault in between. Sql and
 * Foreign go around the store to make contents it would not write itself.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "engine/data/Clock.h"
#include "engine/data/KeyValueStore.h"
#include "tests/engine/data/FailingVfs.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::FailingVfs;

// Runs `sql` on `file` straight through SQLite, as another program would.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error != nullptr ? error : "");
  // Freeing a null message does nothing, so the successful case needs no branch.
  sqlite3_free(error);
  sqlite3_close(db);
}

// Table rows print as their name.
template <typename Row>
requires requires(const Row& row) { row.what; }
// The constraint keeps this from matching types without a `what` field. GoogleTest finds it by
// argument-dependent lookup, so it has to stay in the namespace of the row types.
void PrintTo(const Row& row, std::ostream* out) { *out << row.what; }

// Gives the raw bytes without newline translation. A file that cannot be opened reads as an empty
// string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    // Process id and test name give each test a folder of its own. It is cleared but not created
    // here, so a test that puts a file in it before the store runs must create it first.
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
    // Declared after ctx because it is taken from ctx; swapping the two would use the context
    // before it is built.
    KeyValueStore& store = ctx.Get<KeyValueStore>();
  };

  // A sound store holding "money" 120 and "name" "truck".
  void MakeStore() const {
    // The run ends with this method, so its store is gone before a test alters the file or opens
    // it again.
    Run run(dir);
    run.store.SetInt("money", 120);
    run.store.SetString("name", "truck");
    ASSERT_TRUE(run.store.Flush());
  }
  fs::path file() const { return dir / "store.sqlite"; }
  // Files in `dir` named as set aside.
  int SetAsideFiles() const {
    int n = 0;
    // Iterating throws if the folder does not exist, so call this only after a store has been
    // made.
    for (const auto& entry : fs::directory_iterator(dir)) {
      n += entry.path().filename().string().find("damaged") != std::string::npos ? 1 : 0;
    }
    return n;
  }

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
    // Both kinds of unflushed change must be lost: the new value of a stored key, which reads 120
    // again, and a key the file has not seen.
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
    // "b" is already in the file, so the next flush has to carry the removal and not just leave
    // the key out.
    s.DeleteKey("b");
    EXPECT_FALSE(s.HasKey("b"));
    ASSERT_TRUE(s.Flush());
  }
  {
    Run run(dir);
    auto& s = run.store;
    EXPECT_EQ(s.GetFloat("a"), 1.5f);
    EXPECT_FALSE(s.HasKey("b"));
    // The clear and the later set go into one flush. The old keys must vanish while "after"
    // survives, so the order of the two has to be respected.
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

// A file the store must refuse to use. This includes well-formed SQLite databases whose schema is
// not the store's own, not just broken bytes.
struct Damage {
  const char* what;
  std::string (*bytes)();  // made when the case runs
  const char* reason;      // in the error line
};

class DamagedStoreTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsSetAsideWithAMessageAndReplacedByAnEmptyStore) {
  fs::create_directories(dir);
  std::ofstream(file(), std::ios::binary) << GetParam().bytes();
  Run run(dir);
  // Has to come before the first store call, which opens the file and sets it aside under the
  // current time. The colons of 03:04:05 become dashes in the file name.
  run.ctx.Get<Clock>().SetFixed(*ParseUtc("2026-01-02T03:04:05Z"));
  EXPECT_FALSE(run.store.HasKey("money"));
  EXPECT_TRUE(run.ctx.log().Contains(LogLevel::Error, "is damaged"));
  EXPECT_TRUE(run.ctx.log().Contains(LogLevel::Error, GetParam().reason));
  const fs::path aside = dir / "store.sqlite.damaged-2026-01-02T03-04-05Z";
  EXPECT_TRUE(run.ctx.log().Contains(LogLevel::Error, aside.string()));
  ASSERT_TRUE(fs::exists(aside));
  run.store.SetInt("money", 3);
  ASSERT_TRUE(run.store.Flush());
  // The first run is still alive here, so this second store reads the replacement file through a
  // connection of its own.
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
    // 200 values of 100 characters make 20,000 bytes, enough to give the file content well past
    // the first 4096 bytes, where the overwriting starts.
    for (int i = 0; i < 200; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'x'));
    s.Flush();
  }
  std::string bytes = Bytes(tmp / "store.sqlite");
  fs::remove_all(tmp);
  // The first 4096 bytes stay as they are, so the file still passes for SQLite and the damage is
  // left for the integrity check to find. From there each seventh byte is replaced: 4096, 4103,
  // 4110 and so on.
  for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
  return bytes;
}

// A SQLite file made by another program running `sql`.
std::string Foreign(const std::string& sql) {
  const fs::path tmp =
      fs::temp_directory_path() / ("towline-foreign-" + std::to_string(::getpid()));
  // A leftover from an earlier run would make the CREATE statements fail on existing names.
  fs::remove(tmp);
  Sql(tmp, sql);
  std::string bytes = Bytes(tmp);
  fs::remove(tmp);
  return bytes;
}

// The table in the shape the store accepts, with one int row. Cases that append to it are
// therefore refused for the addition alone.
const std::string kStoreTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);"
    "INSERT INTO kv VALUES ('money', 0, 120);";

std::string OtherTables() { return Foreign(kStoreTable + "CREATE TABLE players (name TEXT);"); }
// The view offers a row under the expected name, so a check that merely selects from kv could be
// fooled. The kind of object has to be looked at.
std::string KvView() { return Foreign("CREATE VIEW kv AS SELECT 'money' AS key, 0, 120"); }
// Reading this file works; it is each insert that would abort. The trigger must be noticed on
// opening, not at the first flush.
std::string BlockingTrigger() {
  return Foreign(kStoreTable +
                 "CREATE TRIGGER keep BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END;");
}
std::string KvOfAnotherShape() { return Foreign("CREATE TABLE kv (key TEXT PRIMARY KEY, value)"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoreTest,
    ::testing::Values(Damage{"Text", NotADatabase, "not a database"},
                      Damage{"Pages", DamagedDatabase, "integrity check"},
                      Damage{"OtherTables", OtherTables, "the table players"},
                      Damage{"KvView", KvView, "kv is a view"},
                      Damage{"BlockingTrigger", BlockingTrigger, "the trigger keep"},
                      Damage{"KvOfAnotherShape", KvOfAnotherShape, "another shape"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreTest, ADamagedFileThatCannotBeMovedIsLeftInPlaceAndTheStoreRunsFromMemory) {
  // A folder with something in it where the file would go: the rename fails.
  fs::create_directories(dir / "store.sqlite.damaged-2026-01-02T03-04-05Z" / "taken");
  std::ofstream(file(), std::ios::binary) << NotADatabase();
  Run run(dir);
  // The time must match the name of the folder made above, or the rename would find a free name
  // and succeed.
  run.ctx.Get<Clock>().SetFixed(*ParseUtc("2026-01-02T03:04:05Z"));
  run.store.SetInt("money", 3);
  EXPECT_EQ(run.store.GetInt("money"), 3);
  const Logger& log = run.ctx.log();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be set aside"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "left in place"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "in memory only"));
  EXPECT_FALSE(log.Contains("it was set aside"));
  // With the store in memory only, a flush has nowhere to write and must say so. The damaged file
  // has to remain byte for byte what it was.
  EXPECT_FALSE(run.store.Flush());
  EXPECT_EQ(Bytes(file()), NotADatabase());
}

// A row put straight into the file, and the number it must read back as, if it is readable at all.
struct Stored {
  const char* what;
  const char* type;  // SQL literals
  const char* value;
  std::optional<double> reads;  // none: reads as missing
};

class StoredValueTest : public StoreTest, public ::testing::WithParamInterface<Stored> {};

TEST_P(StoredValueTest, ReadsBackOnlyWhatItsTypeCanHold) {
  MakeStore();
  const Stored& row = GetParam();
  // Written through SQLite because the store's setters choose the type themselves and could not
  // produce a mismatched row.
  Sql(file(), std::string("INSERT INTO kv VALUES ('odd', ") + row.type + ", " + row.value + ")");
  Run run(dir);
  EXPECT_EQ(run.store.GetInt("money"), 120);
  EXPECT_FALSE(run.ctx.log().Contains(LogLevel::Error, ""));
  if (row.reads) {
    // The readable cases have type 0 or 1 only, so two getters are enough. Widening an int or a
    // float to double is exact, which makes the plain comparison sound.
    const double read = std::string(row.type) == "0"
                            ? static_cast<double>(run.store.GetInt("odd"))
                            : static_cast<double>(run.store.GetFloat("odd"));
    EXPECT_EQ(read, *row.reads);
    EXPECT_FALSE(run.ctx.log().Contains(""));
    return;
  }
  // An unreadable row counts as missing everywhere: HasKey is false and each getter gives its
  // default. The one trace is a warning naming the key.
  EXPECT_FALSE(run.store.HasKey("odd"));
  EXPECT_EQ(run.store.GetInt("odd", 5), 5);
  EXPECT_EQ(run.store.GetFloat("odd", 5.0f), 5.0f);
  EXPECT_EQ(run.store.GetString("odd", "five"), "five");
  EXPECT_TRUE(run.ctx.log().Contains(LogLevel::Warning, "\"odd\""));
}

// The cases sit on both sides of each limit: 2147483647 is INT_MAX and reads back, while
// 2147483648 does not. Some would pass if cut to 32 bits: 9223372036854775807 would become -1, and
// the type 4294967296 would become 0, the type of an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValueTest,
    ::testing::Values(Stored{"IntAtItsTop", "0", "2147483647", INT_MAX},
                      Stored{"IntAtItsBottom", "0", "-2147483648", INT_MIN},
                      Stored{"FloatAtItsTop", "1", "3.4028234663852886e38", FLT_MAX},
                      Stored{"FloatAtItsBottom", "1", "-3.4028234663852886e38", -FLT_MAX},
                      Stored{"IntOf64Bits", "0", "9223372036854775807", std::nullopt},
                      Stored{"IntAbove32Bits", "0", "2147483648", std::nullopt},
                      Stored{"IntBelow32Bits", "0", "-2147483649", std::nullopt},
                      Stored{"IntHeldAsReal", "0", "2.5", std::nullopt},
                      Stored{"FloatBeyondFloats", "1", "1e308", std::nullopt},
                      Stored{"FloatBelowFloats", "1", "-3.5e38", std::nullopt},
                      Stored{"StringHeldAsBlob", "2", "x'00ff'", std::nullopt},
                      Stored{"UnknownType", "7", "1", std::nullopt},
                      Stored{"TypeOf64Bits", "4294967296", "1", std::nullopt}),
    [](const auto& info) { return std::string(info.param.what); });

// SQLite stores a NaN as NULL, which the table's NOT NULL value column rejects. Had the store
// accepted one, the flush that carries it would fail and take the other changes with it.
TEST_F(StoreTest, NonFiniteFloatsAreRefusedSoLaterFlushesStillWrite) {
  {
    Run run(dir);
    run.store.SetFloat("volume", 0.5f);
    run.store.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    run.store.SetFloat("speed", std::numeric_limits<float>::infinity());
    EXPECT_EQ(run.ctx.log().Count("is not set"), 2);
    // A refused set leaves the earlier value standing; it neither clears the key nor changes it.
    EXPECT_EQ(run.store.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(run.store.HasKey("speed"));
    run.store.SetInt("money", 1);
    ASSERT_TRUE(run.store.Flush());
  }
  Run run(dir);
  EXPECT_EQ(run.store.GetInt("money"), 1);
  EXPECT_EQ(run.store.GetFloat("volume"), 0.5f);
}

struct DeviceCase {
  const char* what;
  FailingVfs::Fault fault;
  bool fromStart;  // already failing when the store opens
};

class FailingDeviceTest : public StoreTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(FailingDeviceTest, KeepsTheFileAndWritesEverythingOnceTheDeviceWorks) {
  MakeStore();
  // Created after MakeStore, so the file is written without faults, and outside the run's scope,
  // so it is still there when the run's store goes away.
  FailingVfs vfs;
  {
    Run run(dir);
    auto& s = run.store;
    // The read on the next line opens the store, so this is the last moment to have the fault
    // present at opening. Even then the existing value must be readable.
    if (GetParam().fromStart) vfs.Set(GetParam().fault);
    EXPECT_EQ(s.GetInt("money"), 120);
    EXPECT_EQ(run.ctx.log().Count("cannot open"), GetParam().fromStart ? 1 : 0);
    vfs.Set(GetParam().fault);
    // One set and one delete wait together, because a failed flush must keep both kinds of change
    // for the next attempt.
    s.SetInt("stars", 3);
    s.DeleteKey("name");
    EXPECT_FALSE(s.Flush());
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(run.ctx.log().Count("flush failed"), 2);
    EXPECT_EQ(s.GetInt("money"), 120);
    EXPECT_EQ(s.GetInt("stars"), 3);
    EXPECT_FALSE(s.HasKey("name"));
    EXPECT_FALSE(run.ctx.log().Contains("damaged"));
    // A failing device is not a damaged file: renaming the store here would lose sound data.
    EXPECT_EQ(SetAsideFiles(), 0);
    vfs.Set(FailingVfs::Fault::kNone);
    EXPECT_TRUE(s.Flush());
  }
  Run again(dir);
  EXPECT_EQ(again.store.GetInt("money"), 120);
  EXPECT_EQ(again.store.GetInt("stars"), 3);
  EXPECT_FALSE(again.store.HasKey("name"));
  EXPECT_FALSE(again.ctx.log().Contains(LogLevel::Error, ""));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingDeviceTest,
    ::testing::Values(DeviceCase{"FullDiskAtStart", FailingVfs::Fault::kFull, true},
                      DeviceCase{"FullDiskAtFlush", FailingVfs::Fault::kFull, false},
                      DeviceCase{"BrokenDeviceAtFlush", FailingVfs::Fault::kDevice, false},
                      DeviceCase{"ReadOnlyFolderAtStart", FailingVfs::Fault::kReadOnlyFolder,
                                 true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreTest, AFileGoneWhileFlushesFailIsMadeAgainWithEveryValue) {
  MakeStore();
  FailingVfs vfs;
  Run run(dir);
  EXPECT_EQ(run.store.GetInt("money"), 120);
  vfs.Set(FailingVfs::Fault::kFull);
  run.store.SetInt("stars", 3);
  EXPECT_FALSE(run.store.Flush());
  // The -wal and -shm files are SQLite's companions to the database. A stale one must not be left
  // beside a newly made file. Removing a name that does not exist is no error.
  for (const char* name : {"store.sqlite", "store.sqlite-wal", "store.sqlite-shm"}) {
    fs::remove(dir / name);
  }
  vfs.Set(FailingVfs::Fault::kNone);
  EXPECT_TRUE(run.store.Flush());
  Run again(dir);
  // "money" and "name" were flushed long before the fault, so they were not waiting to be written.
  // They are here only if the store writes all it holds when its file has gone, not just the
  // changed "stars".
  EXPECT_EQ(again.store.GetInt("money"), 120);
  EXPECT_EQ(again.store.GetString("name"), "truck");
  EXPECT_EQ(again.store.GetInt("stars"), 3);
}

// Another process holding the store's write lock until released.
class LockHolder {
 public:
  // Two pipes link the processes: the child writes one byte to `ready` once it has the lock, and
  // waits on `release_` until the parent closes its end. If a pipe cannot be made, holding() stays
  // false.
  explicit LockHolder(const fs::path& file) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      sqlite3* db = nullptr;
      sqlite3_open(file.c_str(), &db);
      // The child leaves through _exit on each path, so it does not return into the test or run
      // the parent's cleanup. Its file locks are dropped when the process ends.
      if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(1);
      char c = 'x';
      if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      // Nothing is written to this pipe. The read blocks until the last write end is closed and
      // then gives 0. That is why the child closed its own copy above; with it open, the wait
      // would not end.
      while (::read(release_[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char c = 0;
    // If the child exits without the lock, the read gives 0 and holding_ is false. This relies on
    // the parent having closed its write end first, or the read would block for good.
    holding_ = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  // Closing the pipe must come before waiting, since it is what lets the child go. Once the wait
  // returns, the lock is free. A second call does nothing, so the destructor can follow an
  // explicit release.
  void Release() {
    if (child_ <= 0) return;
    ::close(release_[1]);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool holding_ = false;
};

// In WAL mode SQLite lets others read while one connection holds the write lock. With a rollback
// journal an exclusive lock shuts readers out as well.
struct LockCase {
  const char* what;
  const char* journal;  // the file's journal mode
  bool readable;        // while the lock is held
};

class LockedStoreTest : public StoreTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockedStoreTest, WaitsThenRunsFromMemoryAndWritesOnceTheLockIsGone) {
  MakeStore();
  // Changing the journal mode needs the file to itself, so this comes before the lock is taken.
  Sql(file(), std::string("PRAGMA journal_mode=") + GetParam().journal);
  LockHolder lock(file());
  ASSERT_TRUE(lock.holding());
  {
    Run run(dir);
    auto& s = run.store;
    // The default -1 shows that the locked file could not be read, which cannot be confused with
    // the stored 120.
    EXPECT_EQ(s.GetInt("money", -1), GetParam().readable ? 120 : -1);
    EXPECT_EQ(run.ctx.log().Count("database is locked"), GetParam().readable ? 0 : 1);
    s.SetInt("stars", 3);
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(run.ctx.log().Contains(LogLevel::Error, "flush failed"));
    lock.Release();
    EXPECT_TRUE(s.Flush());
    // In the rollback case this value was unknown while the lock was held, so it must have come
    // from the file since then. The late flush has to join the file's contents with "stars", not
    // replace them.
    EXPECT_EQ(s.GetInt("money"), 120);
  }
  Run again(dir);
  EXPECT_EQ(again.store.GetInt("money"), 120);
  EXPECT_EQ(again.store.GetInt("stars"), 3);
  EXPECT_EQ(SetAsideFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedStoreTest,
                         ::testing::Values(LockCase{"WriteAheadLog", "WAL", true},
                                           LockCase{"RollbackJournal", "DELETE", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The application's name is the running program's until one is set.
TEST_F(StoreTest, DefaultDirectoryFollowsXdg) {
  Context ctx;
  auto& s = ctx.Get<KeyValueStore>();
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(s.DataDirectory(),
            fs::path("/tmp/xdg-test") / fs::read_symlink("/proc/self/exe").filename());
  // The directory has already been asked for under the old name, so this also shows that the path
  // is not fixed by the first query.
  s.SetApplicationName("other");
  EXPECT_EQ(s.FilePath(), fs::path("/tmp/xdg-test/other/store.sqlite"));
  // The environment belongs to the whole process, so later tests need it as it was, including the
  // case where the variable was not set.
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
  // A linear congruential generator that relies on unsigned wraparound. Its lowest bits repeat in
  // short cycles, so eight are dropped. The fixed seed repeats the same delays on each run,
  // between 2000 and 31999 microseconds.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int lastSeen = -1;
  for (int round = 0; round < 12; ++round) {
    // The parent has no store open at this point, since each round's Run ends with the round. An
    // SQLite connection must not be carried across a fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Context ctx;
      ctx.log().SetStderr(false);
      auto& s = ctx.Get<KeyValueStore>();
      s.SetDataDirectory(dir);
      // Goes on from the last flushed state, so the numbers keep rising from one child to the
      // next.
      for (int n = s.GetInt("n", 0) + 1;; ++n) {
        for (int k = 0; k < kKeys; ++k) s.SetInt("k" + std::to_string(k), n);
        // The length follows from n, so the reader can work it out: for n = 100 it is (100 % 97) *
        // 10 = 30 characters.
        s.SetString("text", std::string(static_cast<std::size_t>(n % 97) * 10, 'a'));
        // Each state deletes the marker of the one before and adds its own. Finding the marker for
        // n - 1 beside the one for n would mean that two states were mixed.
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
    // The child's loop has no normal end, so anything but death by signal means that a flush
    // failed and it left with status 3.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

    Run run(dir);
    auto& s = run.store;
    const int n = s.GetInt("n", 0);
    EXPECT_FALSE(run.ctx.log().Contains(LogLevel::Error, "")) << "round " << round;
    EXPECT_GE(n, lastSeen) << "round " << round;
    lastSeen = n;
    // The child was killed before its first flush, so there is no state to check yet.
    if (n == 0) continue;
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(s.GetInt("k" + std::to_string(k)), n);
    EXPECT_EQ(s.GetString("text").size(), static_cast<std::size_t>(n % 97) * 10);
    EXPECT_TRUE(s.HasKey("gone" + std::to_string(n)));
    EXPECT_FALSE(s.HasKey("gone" + std::to_string(n - 1)));
  }
  // Guards against a test that proves nothing: at least one round must have got as far as a
  // flushed state.
  EXPECT_GT(lastSeen, 0);
}

}  // namespace
}  // namespace engine
