/*
 * Checks that a remote settings document either replaces the current one whole or is refused whole
 * with one error line. The test types describe their fields in AddMappings, TestInterface supplies
 * the default document, and TestServer registers the type that remote text is read into. Documents
 * arrive through ApplyRemote at once, or through ScheduleRemoteFile in a later frame. Further
 * tests cover a remote text that comes before the default, fields with initialisers, and writing a
 * document back to JSON.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/services/RemoteSettings.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// A small document shaped like a game's: nested objects, arrays of objects
// and of plain values.
struct Car : ServerObject {
  int price = 0;
  bool rv = false;
  // The same mappings serve reading and writing, so a field left out here would be absent in both
  // directions. The key text also appears in error paths such as tuning.levels[0].cars[0].price.
  void AddMappings(ServerObjectMappings& m) override {
    m.Map("price", price);
    m.Map("rv", rv);
  }
};
struct Level : ServerObject {
  std::vector<Car> cars;
  void AddMappings(ServerObjectMappings& m) override { m.Map("cars", cars); }
};
struct Tuning : ServerObject {
  float speed = 0.0f;
  int onboarding = 0;
  std::int64_t total = 0;
  bool gate = false;
  std::string name;
  std::vector<int> rewards;
  std::vector<Level> levels;
  // The mapping order decides which problem is reported first. A document with a bad speed and no
  // rewards is refused for its speed.
  void AddMappings(ServerObjectMappings& m) override {
    m.Map("speed", speed);
    m.Map("onboarding", onboarding);
    m.Map("total", total);
    m.Map("gate", gate);
    m.Map("name", name);
    m.Map("rewards", rewards);
    m.Map("levels", levels);
  }
};
struct TestSettings : SettingsDocument {
  Tuning tuning;
  void AddMappings(ServerObjectMappings& m) override {
    // version belongs to SettingsDocument and is mapped by this call; without it the key would be
    // ignored on reading and lost on writing.
    SettingsDocument::AddMappings(m);
    m.Map("tuning", tuning);
  }
};

// Holds every mapped key, so that writing the document back can be compared with this same text.
// The speed of 2.5 is exact in a float; a value such as 0.1 could come back slightly different.
constexpr const char* kDefault = R"({
  "version": 1,
  "tuning": {"speed": 2.5, "onboarding": 1, "total": 7, "gate": true, "name": "default",
             "rewards": [10, 20], "levels": [{"cars": [{"price": 5, "rv": false}]}]}
})";

class TestInterface : public GameSettingsInterface {
 public:
  using GameSettingsInterface::GameSettingsInterface;
  // Returns null when the text does not load; otherwise the caller owns a newly built document.
  std::unique_ptr<SettingsDocument> GetGameSettings() override {
    SettingsAsset asset;
    std::string error;
    if (!asset.LoadText(kDefault, error)) return nullptr;
    return asset.Build<TestSettings>(error);
  }
};

class TestServer : public ServerInterface {
 public:
  using ServerInterface::ServerInterface;
  void RegisterServerObjects(ServerObjectFactory& factory) override {
    factory.Register<TestSettings>("test");
  }
};

class RemoteSettingsTest : public testing::EngineFixture {
 protected:
  // Adding the components is enough to make the default document current, so tests can read it
  // without running a frame.
  RemoteSettingsTest() : settings(ctx.Get<RemoteSettings>()) {
    GameObject& sdk = Make("sdk");
    sdk.AddComponent<TestServer>();
    sdk.AddComponent<TestInterface>();
  }
  // Needs a current document, since the pointer is not checked. Call it again after each apply
  // instead of keeping the reference, because an accepted document takes the place of the old one.
  const Tuning& Current() const { return settings.GetSettings<TestSettings>()->tuning; }

  RemoteSettings& settings;
};

TEST_F(RemoteSettingsTest, DefaultDocumentComesFromTheInterface) {
  ASSERT_NE(settings.GetSettings<TestSettings>(), nullptr);
  EXPECT_EQ(settings.GetSettings()->version, 1);
  EXPECT_FLOAT_EQ(Current().speed, 2.5f);
  EXPECT_EQ(Current().rewards, (std::vector<int>{10, 20}));
  ASSERT_EQ(Current().levels.size(), 1u);
  EXPECT_EQ(Current().levels[0].cars[0].price, 5);
}

// One remote text and its expected outcome. The name becomes part of the test name, so it must be
// unique and hold just letters, digits or underscores. The logged part is checked for refused
// documents and stays empty for accepted ones.
struct DocCase {
  std::string name;
  std::string json;
  bool accepted;
  std::string logged;  // part of the rejection line
};

class RemoteDocumentTest : public RemoteSettingsTest,
                           public ::testing::WithParamInterface<DocCase> {};

TEST_P(RemoteDocumentTest, AcceptsOrRejectsWhole) {
  const DocCase& c = GetParam();
  EXPECT_EQ(settings.ApplyRemote(c.json, "test document"), c.accepted);
  // Counts every captured error, not just those about this document, so a second line for the same
  // refusal would fail the test.
  const int errors = [&] {
    int n = 0;
    for (const auto& e : ctx.log().Captured()) n += e.level == LogLevel::Error ? 1 : 0;
    return n;
  }();
  if (c.accepted) {
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Current().name, "remote");
    return;
  }
  EXPECT_EQ(errors, 1) << "one log line per rejection";
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "test document"));
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, c.logged));
  // The refused texts that get as far as a name mostly say remote, so default here shows that no
  // field was taken over before the bad one was met.
  EXPECT_EQ(Current().name, "default") << "the current document stays";
  EXPECT_FLOAT_EQ(Current().speed, 2.5f);
  EXPECT_EQ(Current().levels.size(), 1u);
}

// Every accepted case names itself "remote".
const std::string kLevels = R"("rewards": [], "levels": [])";
// An int accepts 3.0 but not 1.5. For 64 bits, 9223372036854774784 is the largest double below
// 2^63 and fits, while 2^63 itself is one past the largest int64. -1e39 fits a double but not a
// float, which ends near 3.4e38. The NUL case is a complete document up to the NUL, so a reader
// that stopped there would wrongly accept it. The 500 letters must appear in the log as 40.
INSTANTIATE_TEST_SUITE_P(
    Documents, RemoteDocumentTest,
    ::testing::Values(
        DocCase{"Good",
                R"({"tuning": {"speed": 1, "onboarding": 2, "gate": false, "name": "remote",
                    "rewards": [1], "levels": [{"cars": []}]}})",
                true, ""},
        DocCase{"UnknownKeysIgnored",
                R"({"extra": [1, 2], "tuning": {"name": "remote", "bogus": {"x": 1}, )" + kLevels +
                    "}}",
                true, ""},
        DocCase{"MissingPlainKeysRead0", R"({"tuning": {"name": "remote", )" + kLevels + "}}", true,
                ""},
        DocCase{"WholeFloatReadsAsInt",
                R"({"tuning": {"name": "remote", "onboarding": 3.0, )" + kLevels + "}}", true, ""},
        DocCase{"Malformed", R"({"tuning": {"name": "remote", )", false, "not valid JSON"},
        DocCase{"NotAnObject", "[1, 2]", false, "expected an object"},
        DocCase{"TextForNumber",
                R"({"tuning": {"name": "remote", "speed": "fast", )" + kLevels + "}}", false,
                "tuning.speed: expected a number"},
        DocCase{"FractionForInt",
                R"({"tuning": {"name": "remote", "onboarding": 1.5, )" + kLevels + "}}", false,
                "tuning.onboarding: expected an int"},
        DocCase{"NumberForBool", R"({"tuning": {"name": "remote", "gate": 1, )" + kLevels + "}}",
                false, "tuning.gate: expected a bool"},
        DocCase{"NullValue", R"({"tuning": {"name": null, )" + kLevels + "}}", false,
                "tuning.name: expected a text"},
        DocCase{
            "WrongTypeDeepInAnArray",
            R"({"tuning": {"name": "remote", "rewards": [], "levels": [{"cars": [{"price": "x"}]}]}})",
            false, "tuning.levels[0].cars[0].price"},
        DocCase{"MissingNestedObject", R"({"version": 2})", false, "tuning: missing nested object"},
        DocCase{"MissingArray", R"({"tuning": {"name": "remote", "levels": []}})", false,
                "tuning.rewards: missing array"},
        DocCase{"MissingArrayInsideArray",
                R"({"tuning": {"name": "remote", "rewards": [], "levels": [{}]}})", false,
                "tuning.levels[0].cars: missing array"},
        DocCase{"ObjectWhereArrayExpected",
                R"({"tuning": {"name": "remote", "rewards": {}, "levels": []}})", false,
                "tuning.rewards: expected an array"},
        DocCase{
            "LargestWhole64BitFloat",
            R"({"tuning": {"name": "remote", "total": 9223372036854774784.0, )" + kLevels + "}}",
            true, ""},
        DocCase{
            "TwoToThe63AsAFloat",
            R"({"tuning": {"name": "remote", "total": 9223372036854775808.0, )" + kLevels + "}}",
            false, "tuning.total: expected an int"},
        DocCase{"TwoToThe63AsAnInteger",
                R"({"tuning": {"name": "remote", "total": 9223372036854775808, )" + kLevels + "}}",
                false, "tuning.total: expected an int"},
        DocCase{"BeyondTheFloatRange",
                R"({"tuning": {"name": "remote", "speed": -1e39, )" + kLevels + "}}", false,
                "tuning.speed: expected a number in range, got number -1e+39"},
        // A container is described by its size, never written out.
        DocCase{"ContainerForNumber",
                R"({"tuning": {"name": "remote", "speed": [[1], [2]], )" + kLevels + "}}", false,
                "tuning.speed: expected a number, got array (size 2)"},
        DocCase{"LongTextIsCut",
                R"({"tuning": {"name": "remote", "speed": ")" + std::string(500, 'x') + "\"}}",
                false,
                "tuning.speed: expected a number, got string \"" + std::string(40, 'x') +
                    "\"...; the current"},
        DocCase{"DeeplyNested",
                R"({"tuning": {"name": "remote", "speed": )" + std::string(20000, '[') +
                    std::string(20000, ']') + "}}",
                false, "nested deeper than 256 levels"},
        DocCase{"TextAfterANul",
                std::string(R"({"tuning": {"name": "remote", )" + kLevels + "}}") + '\0' + "junk",
                false, "a NUL byte at byte"}),
    [](const auto& info) { return info.param.name; });

TEST_F(RemoteSettingsTest, MissingPlainKeysReadZeroFalseEmpty) {
  // Both arrays have to be present even when empty, since an absent array or nested object refuses
  // the document. Plain values may be left out, and so may version.
  ASSERT_TRUE(settings.ApplyRemote(R"({"tuning": {"rewards": [], "levels": []}})"));
  EXPECT_EQ(Current().speed, 0.0f);
  EXPECT_EQ(Current().onboarding, 0);
  EXPECT_FALSE(Current().gate);
  EXPECT_EQ(Current().name, "");
  EXPECT_EQ(settings.GetSettings()->version, 0);
}

// Fields with initialisers of their own: a missing key still reads 0, false
// or empty, not the initialiser.
struct Seeded : ServerObject {
  int count = 7;
  float rate = 1.5f;
  bool on = true;
  std::string label = "seed";
  void AddMappings(ServerObjectMappings& m) override {
    m.Map("count", count);
    m.Map("rate", rate);
    m.Map("on", on);
    m.Map("label", label);
  }
};
struct SeededSettings : SettingsDocument {
  // version is inherited, so it cannot be set in an initialiser list and gets its value in the
  // body. A non-zero start lets the test see that an absent version is reset to 0.
  SeededSettings() { version = 3; }
  Seeded top;
  std::vector<Seeded> items;
  void AddMappings(ServerObjectMappings& m) override {
    SettingsDocument::AddMappings(m);
    m.Map("top", top);
    m.Map("items", items);
  }
};

// Registers the type and sets the default directly on the service, without a server or interface
// component.
TEST(RemoteSettingsSeeded, MissingPlainKeysReadZeroFalseEmptyOverInitialisers) {
  Context ctx;
  ctx.log().SetStderr(false);
  auto& settings = ctx.Get<RemoteSettings>();
  settings.factory().Register<SeededSettings>("seeded");
  settings.SetDefaultDocument(std::make_unique<SeededSettings>());
  // The array elements start from the initialisers too, so an absent count would show as 7 if
  // reading merely skipped absent keys.
  ASSERT_TRUE(settings.ApplyRemote(R"({"top": {}, "items": [{}, {"count": 2}]})"));
  const auto* doc = settings.GetSettings<SeededSettings>();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->version, 0);
  ASSERT_EQ(doc->items.size(), 2u);
  // Covers both places where an empty object is read: a nested field and an array element.
  for (const Seeded* s : {&doc->top, &doc->items[0]}) {
    EXPECT_EQ(s->count, 0);
    EXPECT_EQ(s->rate, 0.0f);
    EXPECT_FALSE(s->on);
    EXPECT_EQ(s->label, "");
  }
  EXPECT_EQ(doc->items[1].count, 2);
  EXPECT_EQ(doc->items[1].label, "");
}

class RemoteFileTest : public RemoteSettingsTest {
 protected:
  // Chooses the path without creating anything there, because one test needs a FIFO at it and
  // mkfifo fails if the path exists.
  RemoteFileTest() {
    path = (std::filesystem::temp_directory_path() /
            ("towline_remote_" + std::to_string(::getpid()) + ".json"))
               .string();
  }
  // Removing a path that does not exist is not an error, so tests that write no file can share
  // this cleanup.
  ~RemoteFileTest() override { std::filesystem::remove(path); }
  void Write(const std::string& text) { std::ofstream(path) << text; }
  std::string path;
};

TEST_F(RemoteFileTest, LateDocumentArrivesAfterItsDelayAndReplacesWhole) {
  Write(R"({"tuning": {"name": "remote", "rewards": [7], "levels": []}})");
  settings.ScheduleRemoteFile(path, 0.5);
  EXPECT_EQ(Current().name, "default") << "never inside the call";
  // The delay of 0.5 s is 30 frames of 1/60 s. After 29 frames, about 0.483 s, the document must
  // still be waiting, and the next frame brings it in.
  Frames(29);  // 29/60 s
  EXPECT_EQ(Current().name, "default");
  Frames(1);
  EXPECT_EQ(Current().name, "remote");
  EXPECT_EQ(Current().rewards, (std::vector<int>{7}));
  EXPECT_TRUE(Current().levels.empty()) << "replaced whole, not merged";
  // The remote text has no speed, so it reads 0; a merge would have kept 2.5 from the default.
  EXPECT_FLOAT_EQ(Current().speed, 0.0f);
}

TEST_F(RemoteFileTest, BadLateDocumentIsRejectedAndTheDefaultStays) {
  Write(R"({"tuning": {"name": 5}})");
  // A delay of zero still waits for a frame to run instead of applying the document inside this
  // call.
  settings.ScheduleRemoteFile(path, 0.0);
  // The second frame would expose a retry: the document must be refused once and then no longer be
  // pending.
  Frames(2);
  EXPECT_FALSE(settings.RemotePending());
  EXPECT_EQ(settings.rejections(), 1);
  EXPECT_EQ(Current().name, "default");
}

TEST_F(RemoteFileTest, UnreadableFileIsRejected) {
  settings.ScheduleRemoteFile(path + ".missing", 0.0);
  Frames(1);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "cannot be read"));
  EXPECT_EQ(Current().name, "default");
}

TEST_F(RemoteFileTest, SpecialAndOversizedFilesAreRejectedWithoutBlocking) {
  // Opening a FIFO for reading normally blocks until a writer opens it. There is no writer here,
  // so a plain open would hang the test.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string big = path + ".big";
  std::ofstream(big).put('{');
  // 4 << 20 is 4194304 bytes, so the file is a single byte over the limit of 4 MB. Resizing
  // extends it without writing that much data, but needs the file to exist, hence the put above.
  std::filesystem::resize_file(big, (std::size_t{4} << 20) + 1);
  struct Row {
    std::string file;
    std::string reason;
  };
  for (const Row& row : {Row{path, "the file is not a regular file"},
                         Row{"/dev/urandom", "the file is not a regular file"},
                         Row{"/tmp", "the file is a folder, not a file"},
                         Row{big, "the file is larger than 4 MB"}}) {
    SCOPED_TRACE(row.file);
    // Clears the log so that each row is judged by its own message and not by one from an earlier
    // row.
    ctx.log().ClearCaptured();
    settings.ScheduleRemoteFile(row.file, 0.0);
    Frames(1);
    EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "rejected " + row.file + ": " + row.reason));
    EXPECT_EQ(Current().name, "default");
  }
  std::filesystem::remove(big);
}

TEST(RemoteSettingsOrder, RemoteBeforeDefaultWaitsAndALaterDefaultDoesNotUndoIt) {
  Context ctx;
  ctx.log().SetStderr(false);
  auto& settings = ctx.Get<RemoteSettings>();
  settings.factory().Register<TestSettings>("test");
  // With no default document yet, the call returns false and there are still no settings, but the
  // text is kept for later.
  EXPECT_FALSE(
      settings.ApplyRemote(R"({"tuning": {"name": "remote", "rewards": [], "levels": []}})"));
  EXPECT_EQ(settings.GetSettings(), nullptr);
  // The interface brings the default, and the waiting remote text is applied over it at once, with
  // no frame in between.
  ctx.CreateObject("sdk").AddComponent<TestInterface>();
  ASSERT_NE(settings.GetSettings<TestSettings>(), nullptr);
  EXPECT_EQ(settings.GetSettings<TestSettings>()->tuning.name, "remote");
  // A second interface offers the default again, which must not push out the remote document
  // already in place.
  ctx.CreateObject("again").AddComponent<TestInterface>();
  EXPECT_EQ(settings.GetSettings<TestSettings>()->tuning.name, "remote");
}

TEST(RemoteSettingsOrder, UnregisteredDocumentTypeRejectsRemote) {
  Context ctx;
  ctx.log().SetStderr(false);
  // Turns capture on because this test searches the log, and it has a Context of its own instead
  // of the fixture's.
  ctx.log().SetCapture(true);
  auto& settings = ctx.Get<RemoteSettings>();
  // There is no TestServer here, so the default is installed while the factory does not know its
  // type. The remote text below is valid, which leaves the lack of registration as the reason for
  // refusing it.
  ctx.CreateObject("sdk").AddComponent<TestInterface>();
  EXPECT_FALSE(settings.ApplyRemote(R"({"tuning": {"rewards": [], "levels": []}})"));
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "not registered"));
  EXPECT_EQ(settings.GetSettings<TestSettings>()->tuning.name, "default");
}

TEST(ServerObjectJson, WritesWhatItReads) {
  TestSettings doc;
  std::string error;
  ASSERT_TRUE(doc.ReadJson(nlohmann::json::parse(kDefault), error)) << error;
  TestSettings copy;
  // Reads the written JSON into a second document and compares that with the original text, so a
  // field lost in either direction shows up.
  ASSERT_TRUE(copy.ReadJson(doc.ToJson(), error)) << error;
  EXPECT_EQ(copy.ToJson(), nlohmann::json::parse(kDefault));
}

}  // namespace
}  // namespace engine
