/*
 * Checks how dotted keys such as Popup.Deep.Key are turned into text, and how string tables are
 * loaded from JSON text and from folders. The fixture loads a full English table and a German one
 * with a single entry, so German and unknown languages show the fallback to English. A key with no
 * text comes back as itself with a warning. Folder tests write small files to see how they merge,
 * then load the project's own strings.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/services/Localization.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class LocalizationTest : public testing::EngineFixture {
 protected:
  LocalizationTest() : strings(ctx.Get<Localization>()) {
    std::string error;
    EXPECT_TRUE(strings.LoadLanguage(
        "en", R"({"Gameplay": {"Full": "FULL"}, "Popup": {"Deep": {"Key": "deep"}}, "Top": "top"})",
        error))
        << error;
    EXPECT_TRUE(strings.LoadLanguage("de", R"({"Gameplay": {"Full": "VOLL"}})", error)) << error;
  }
  Localization& strings;
};

// One lookup: the language to set, the key to ask for, the text expected back, and whether a
// warning naming the key is expected.
struct KeyCase {
  std::string language;
  std::string key;
  std::string text;
  bool warns;
};

class LocalizationKeyTest : public LocalizationTest,
                            public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LocalizationKeyTest, ReadsTextOrTheKeyItself) {
  const KeyCase& c = GetParam();
  strings.SetLanguage(c.language);
  EXPECT_EQ(strings.Get(c.key), c.text);
  EXPECT_EQ(ctx.log().Contains(LogLevel::Warning, c.key), c.warns);
}

// German has no Top, and fr was not loaded at all, so both read the English text without a
// warning. Gameplay names a group and not a text, so it is treated like an absent key.
INSTANTIATE_TEST_SUITE_P(Keys, LocalizationKeyTest,
                         ::testing::Values(KeyCase{"en", "Gameplay.Full", "FULL", false},
                                           KeyCase{"en", "Popup.Deep.Key", "deep", false},
                                           KeyCase{"en", "Top", "top", false},
                                           KeyCase{"de", "Gameplay.Full", "VOLL", false},
                                           KeyCase{"de", "Top", "top", false},  // falls back
                                           KeyCase{"fr", "Gameplay.Full", "FULL", false},
                                           KeyCase{"en", "Shop.Missing", "Shop.Missing", true},
                                           KeyCase{"en", "Gameplay", "Gameplay", true}));

TEST_F(LocalizationTest, MissingKeyWarnsOnce) {
  EXPECT_EQ(strings.Get("No.Such"), "No.Such");
  EXPECT_EQ(strings.Get("No.Such"), "No.Such");
  // Both lookups return the key, but the log may mention it once, so a text asked for every frame
  // does not flood it.
  EXPECT_EQ(ctx.log().Count("No.Such"), 1);
}

// Uses a Context of its own, so the tables loaded by the fixture cannot supply an answer.
TEST(LocalizationFolder, FilesMergeIntoTheCurrentLanguageAndSubFoldersNameLanguages) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("towline_strings_" + std::to_string(::getpid()));
  fs::create_directories(dir / "de");
  std::ofstream(dir / "a.json") << R"({"A": {"One": "one"}})";
  // Both files define A.One. b.json is expected to win over a.json, which holds only if the files
  // are read in name order.
  std::ofstream(dir / "b.json") << R"({"B": {"Two": "two"}, "A": {"One": "uno"}})";
  std::ofstream(dir / "de" / "x.json") << R"({"B": {"Two": "zwei"}})";
  Context ctx;
  ctx.log().SetStderr(false);
  auto& strings = ctx.Get<Localization>();
  std::string error;
  ASSERT_TRUE(strings.LoadDirectory(dir.string(), error)) << error;
  EXPECT_EQ(strings.Get("A.One"), "uno") << "later files win";
  EXPECT_EQ(strings.Get("B.Two"), "two");
  strings.SetLanguage("de");
  EXPECT_EQ(strings.Get("B.Two"), "zwei");
  // The de folder has no A.One, so this comes from the top-level files by fallback.
  EXPECT_EQ(strings.Get("A.One"), "uno");
  std::ofstream(dir / "c.json") << "{";
  EXPECT_FALSE(strings.LoadDirectory(dir.string(), error));
  EXPECT_NE(error.find("c.json"), std::string::npos);
  fs::remove_all(dir);
}

TEST_F(LocalizationTest, MalformedTableIsRefusedWithTheKey) {
  std::string error;
  EXPECT_FALSE(strings.LoadLanguage("xx", R"({"A": {"B": 3}})", error));
  // The number 3 is not a text, and the error must give its full dotted path.
  EXPECT_NE(error.find("A.B"), std::string::npos);
  EXPECT_FALSE(strings.LoadLanguage("xx", "{", error));
}

TEST_F(LocalizationTest, ProjectStringsFolderLoads) {
  const char* root = std::getenv("TOWLINE_SOURCE_DIR");
  // Stops the test here, because building a std::string from a null pointer below would be
  // undefined.
  ASSERT_NE(root, nullptr);
  // This is the service the fixture has already filled. Its tables have no PopupNoConnection, so
  // finding that key proves the folder was read.
  Localization& fresh = ctx.Get<Localization>();
  std::string error;
  ASSERT_TRUE(fresh.LoadDirectory(std::string(root) + "/assets/strings", error)) << error;
  EXPECT_TRUE(fresh.Has("PopupNoConnection.NoInternet"));
  std::string missing;
  EXPECT_FALSE(fresh.LoadDirectory(std::string(root) + "/assets/no-such-folder", missing));
}

}  // namespace
}  // namespace engine
