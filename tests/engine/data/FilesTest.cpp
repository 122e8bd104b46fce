// Whole-file reads and writes on hostile paths: special files, sizes over
// the cap, NUL bytes, deep nesting, failed writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/data/Files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, named from the process id and the test's name, so
// runs in parallel don't see one another's files. Write is public and const because the ReadCase
// callbacks call it from outside the class through a const reference.
class FilesTest : public ::testing::Test {
 public:
  FilesTest() {
    // A parameterized test's name holds a slash, as in "TakesOnlyRegularFilesUnderTheCap/Empty",
    // so this can name nested directories; create_directories below makes both levels.
    dir = fs::temp_directory_path() /
          ("towline_files_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~FilesTest() override {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path Write(const std::string& name, const std::string& text) const {
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before its path is handed out.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  // Reads without the code under test, so it can serve as the reference for it. For an empty file
  // the insertion only sets the fail bit on s, and the result is still an empty string.
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts direct entries without descending into folders, so a temporary left beside a target
  // raises the number.
  int FilesIn() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }

  fs::path dir;
};

// Nested(2) is "[[]]": the innermost bracket opens at byte `depth`, counted from 1.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct ReadCase {
  std::string name;
  // Run inside the test, because the fixture's directory doesn't exist yet when the list of cases
  // is built.
  std::function<fs::path(const FilesTest&, const fs::path& dir)> make;
  std::size_t limit;
  std::string error;  // empty: read whole
};

class FileReadTest : public FilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FileReadTest, TakesOnlyRegularFilesUnderTheCap) {
  const ReadCase& c = GetParam();
  const fs::path path = c.make(*this, dir);
  // The marker text shows whether a refused read touched its output.
  std::string text = "untouched", error;
  const bool ok = ReadFileText(path, c.limit, text, error);
  if (c.error.empty()) {
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(text, Read(path));
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(text, "untouched");
}

fs::path Sized(const fs::path& dir, std::uintmax_t size) {
  const fs::path p = dir / "sized";
  // resize_file needs an existing file, so one byte is written and the temporary stream closed
  // first. The extension reads as zeros, so the content is one 'x' followed by NUL bytes.
  std::ofstream(p).put('x');
  fs::resize_file(p, size);  // sparse: cheap at any size
  return p;
}

// The two sized cases bracket the limit: exactly kDocumentSizeLimit bytes are read, one more is
// refused. The devices are refused for their kind, not their size, even under kAssetSizeLimit.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileReadTest,
    ::testing::Values(
        ReadCase{"Regular", [](const FilesTest& t, const fs::path&) { return t.Write("a", "[1]"); },
                 kDocumentSizeLimit, ""},
        ReadCase{"Empty", [](const FilesTest& t, const fs::path&) { return t.Write("a", ""); },
                 kDocumentSizeLimit, ""},
        ReadCase{"AtTheCap",
                 [](const FilesTest&, const fs::path& d) { return Sized(d, kDocumentSizeLimit); },
                 kDocumentSizeLimit, ""},
        ReadCase{
            "OverTheCap",
            [](const FilesTest&, const fs::path& d) { return Sized(d, kDocumentSizeLimit + 1); },
            kDocumentSizeLimit, "is larger than 4 MB"},
        ReadCase{"Missing", [](const FilesTest&, const fs::path& d) { return d / "none"; },
                 kDocumentSizeLimit, "cannot be read (No such file or directory)"},
        ReadCase{"Folder", [](const FilesTest&, const fs::path& d) { return d; },
                 kDocumentSizeLimit, "is a folder, not a file"},
        // Opened without a writer, a FIFO would block forever.
        ReadCase{"Fifo",
                 [](const FilesTest&, const fs::path& d) {
                   ::mkfifo((d / "fifo").c_str(), 0600);
                   return d / "fifo";
                 },
                 kDocumentSizeLimit, "is not a regular file"},
        ReadCase{"EndlessDevice", [](const FilesTest&, const fs::path&) { return "/dev/zero"; },
                 kAssetSizeLimit, "is not a regular file"},
        ReadCase{"RandomDevice", [](const FilesTest&, const fs::path&) { return "/dev/urandom"; },
                 kAssetSizeLimit, "is not a regular file"}),
    [](const auto& info) { return info.param.name; });

struct JsonCase {
  std::string name;
  std::string text;
  std::string error;  // empty: parses
};

class JsonCheckTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonCheckTest, RefusesNulBytesAndDeepNesting) {
  const JsonCase& c = GetParam();
  Json out;
  std::string error;
  // Result and reason must agree: a text that parses leaves the error empty.
  EXPECT_EQ(ParseJsonText(c.text, out, error), c.error.empty()) << error;
  EXPECT_EQ(error, c.error);
}

// Byte positions count from 1. In DeepObjects 300 spaces and the five bytes of {"a": come first;
// the object is level 1, so the 256th bracket opens level 257 at byte 305 + 256 = 561. Twenty
// thousand levels stop at the same byte 257 as one level too many. The NUL cases pass an explicit
// length, since a plain literal would end at the NUL. In Malformed, byte 6 is one past the five
// bytes of text.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonCheckTest,
    ::testing::Values(
        JsonCase{"AtTheDepthCap", Nested(kJsonDepthLimit), ""},
        JsonCase{"OneLevelDeeper", Nested(kJsonDepthLimit + 1),
                 "nested deeper than 256 levels (byte 257)"},
        JsonCase{"DeepObjects", std::string(300, ' ') + R"({"a":)" + Nested(300) + "}",
                 "nested deeper than 256 levels (byte 561)"},
        JsonCase{"TwentyThousandLevels", Nested(20000), "nested deeper than 256 levels (byte 257)"},
        // Brackets inside strings are text, escaped quotes too.
        JsonCase{"BracketsInStrings", R"(["[[[[\"{{{{", ")" + std::string(400, '[') + R"("])", ""},
        JsonCase{"NulAfterTheDocument", std::string("{\"a\": 1}\0{\"b\": 2}", 17),
                 "a NUL byte at byte 9"},
        JsonCase{"NulInAString", std::string("[\"a\0b\"]", 7), "a NUL byte at byte 4"},
        JsonCase{"Malformed", "[1, 2", "not valid JSON (byte 6)"},
        JsonCase{"NumberOutOfRange", "[1e400]", "not valid JSON (a number out of range)"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FilesTest, ReadJsonFileReadsAndParsesWithTheReason) {
  Json out;
  std::string error;
  EXPECT_TRUE(ReadJsonFile(Write("a.json", R"({"a": [1]})"), kDocumentSizeLimit, out, error));
  EXPECT_EQ(out["a"][0], 1);
  EXPECT_FALSE(ReadJsonFile(Write("b.json", Nested(1000)), kDocumentSizeLimit, out, error));
  EXPECT_EQ(error, "nested deeper than 256 levels (byte 257)");
  // The reason from reading comes through as it is, like the reason from parsing above.
  EXPECT_FALSE(ReadJsonFile("/dev/zero", kDocumentSizeLimit, out, error));
  EXPECT_EQ(error, "is not a regular file");
}

TEST_F(FilesTest, ReplacingWriteSwapsTheWholeFileAndLeavesNoTemporary) {
  const fs::path target = Write("shot.png", "old");
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(target, "new contents", error)) << error;
  EXPECT_EQ(Read(target), "new contents");
  // One entry means the target alone; a temporary that stayed would make two.
  EXPECT_EQ(FilesIn(), 1);
  ASSERT_TRUE(WriteFileReplacing(dir / "fresh.png", "x", error)) << error;
  EXPECT_EQ(Read(dir / "fresh.png"), "x");
}

TEST_F(FilesTest, ReplacingWriteRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The folder isn't empty, so the check for "inside" below would notice a replacement that
  // cleared it first.
  fs::create_directories(dir / "folder" / "inside");
  for (const fs::path& target : {dir / "fifo", dir / "folder", fs::path("/dev/null")}) {
    SCOPED_TRACE(target.string());
    std::string error;
    EXPECT_FALSE(WriteFileReplacing(target, "x", error));
    EXPECT_EQ(error, "exists and is not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
  // The fifo and the folder; "inside" isn't counted, and a temporary would be the third.
  EXPECT_EQ(FilesIn(), 2);
}

TEST_F(FilesTest, AFailedReplacingWriteKeepsTheOldFile) {
  const fs::path target = Write("shot.png", "old");
  std::string error;
  // A parent that is a file: nothing can be created beside the target.
  EXPECT_FALSE(WriteFileReplacing(target / "x.png", "new", error));
  EXPECT_EQ(error, "cannot be created (Not a directory)");
  // A file size limit stands in for a full disk (root ignores permissions
  // but not this).
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. Ignored, the write fails with an error
  // instead, which is what the test needs to see.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Four bytes are fewer than the 18 of the new image, so the write breaks off. Only the soft
  // limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = WriteFileReplacing(target, "a longer new image", error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Restored after the limit, so that no write under the small limit can raise the signal with its
  // old action. Both come before the checks, whose own output could otherwise hit the limit.
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "cannot be written (File too large)");
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(FilesIn(), 1) << "the temporary is removed";
}

TEST_F(FilesTest, OutputFileReportsAFullDiskAtTheWriteOrTheClose) {
  OutputFile out;
  std::string error;
  // Writing to /dev/full fails with "no space left", while opening it works.
  ASSERT_TRUE(out.Open("/dev/full", error)) << error;
  EXPECT_TRUE(out.Write("short"));  // buffered
  EXPECT_FALSE(out.Close(error));
  EXPECT_EQ(error, "cannot be written (No space left on device)");

  OutputFile big;
  ASSERT_TRUE(big.Open("/dev/full", error));
  bool wrote = true;
  // Up to 100,000 bytes, more than the buffer holds, so an error surfaces from Write itself; the
  // loop stops at the first failure.
  for (int i = 0; i < 1000 && wrote; ++i) wrote = big.Write(std::string(100, 'x'));
  EXPECT_FALSE(wrote);
  EXPECT_TRUE(big.Failed());
  // Close still reports the earlier failure with its reason, so a caller may check only there.
  EXPECT_FALSE(big.Close(error));
  EXPECT_EQ(error, "cannot be written (No space left on device)");

  OutputFile fine;
  ASSERT_TRUE(fine.Open(dir / "t.jsonl", error));
  EXPECT_TRUE(fine.Write("line\n"));
  EXPECT_TRUE(fine.Close(error)) << error;
  EXPECT_EQ(Read(dir / "t.jsonl"), "line\n");
  // The object can be opened again after Close, and a missing parent folder is an error rather
  // than being created.
  EXPECT_FALSE(fine.Open(dir / "no" / "t.jsonl", error));
  EXPECT_EQ(error, "cannot be created (No such file or directory)");
}

}  // namespace
}  // namespace engine
