/*
 * Loads data assets, prefabs and media through AssetRegistry and checks object identity, error
 * texts and lifetimes. LoadData, LoadPrefab and LoadMedia hand their reason back through an error
 * string, while the typed Load returns null and leaves the reason in the context's log. Tests that
 * need broken files write them to a temporary folder and point the registry there with SetRoot;
 * the others read the assets the fixture provides.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/data/TestComponents.h"

namespace engine::test {
// A media kind of the test's own, as a module adds one.
struct Clip {
  std::string file;
};
}  // namespace engine::test

// Has to come before the first use of the template with Clip. The test namespace is closed around
// it because a specialization must be declared in a namespace that encloses engine's template.
template <>
inline constexpr bool engine::IsMediaAsset<engine::test::Clip> = true;

namespace engine::test {
namespace {

class AssetTest : public DataFixture {
 protected:
  // Initialised after the base fixture is built, so ctx already exists here.
  AssetRegistry& assets = ctx.Get<AssetRegistry>();
};

TEST_F(AssetTest, DataAssetsLoadTypedAndReferEachOther) {
  auto* gold = assets.Load<Skin>("data/products/gold.json");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->name(), "gold");
  EXPECT_EQ(gold->path(), "data/products/gold.json");
  EXPECT_EQ(gold->_price, 99);
  EXPECT_EQ(gold->tint, Color(1.0f, 0.8f, 0.0f, 1.0f));
  ASSERT_NE(gold->upgrade.Get(), nullptr);
  EXPECT_EQ(gold->upgrade->title, "Basic");
  // Loaded once: the same object for every reference.
  EXPECT_EQ(assets.Load<Product>("data/products/./basic.json"), gold->upgrade.Get());
  // basic is already loaded, but as a Product that is no Skin, so the narrower request gets null
  // and a log entry.
  EXPECT_EQ(assets.Load<Skin>("data/products/basic.json"), nullptr);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "of another type"));
}

TEST_F(AssetTest, ListingATypeListsEveryAssetOfItUnderTheRoot) {
  std::vector<std::string> names;
  for (Product* p : assets.All<Product>()) names.push_back(p->name());
  // gold is a Skin and is listed here too: asking for a type includes the types derived from it.
  EXPECT_EQ(names, (std::vector<std::string>{"basic", "gold"}));
  ASSERT_EQ(assets.All<Skin>().size(), 1u);
  EXPECT_EQ(assets.All<Skin>()[0]->title, "Gold");
  EXPECT_FALSE(ctx.log().Contains(LogLevel::Error, ""));
}

TEST_F(AssetTest, MediaResolveByFileUntilTheirKindHasALoader) {
  std::string error;
  // Both calls give null, so only the error text tells a file that exists but has no loader from
  // one that is missing.
  EXPECT_EQ(assets.LoadMedia(MediaKind<Clip>(), "audio/horn.wav", error), nullptr);
  EXPECT_EQ(error, "");
  EXPECT_EQ(assets.LoadMedia(MediaKind<Clip>(), "audio/none.wav", error), nullptr);
  EXPECT_EQ(error, "assets/audio/none.wav: asset not found");

  int loads = 0;
  assets.RegisterLoader<Clip>(
      [&loads](const std::filesystem::path& file, std::string& why) -> std::shared_ptr<Clip> {
        // Counts refused files as well, so the check for 1 comes before the .json load below.
        ++loads;
        if (file.extension() != ".wav") {
          why = "not a WAV file";
          return nullptr;
        }
        auto clip = std::make_shared<Clip>();
        clip->file = file.filename().string();
        return clip;
      });
  auto* clip = assets.Load<Clip>("audio/horn.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->file, "horn.wav");
  EXPECT_EQ(assets.Load<Clip>("audio/horn.wav"), clip);
  EXPECT_EQ(loads, 1);
  // The file exists, so the loader runs and refuses it; the log puts the path in front of the
  // loader's reason.
  EXPECT_EQ(assets.Load<Clip>("data/products/basic.json"), nullptr);
  EXPECT_TRUE(
      ctx.log().Contains(LogLevel::Error, "assets/data/products/basic.json: not a WAV file"));
}

TEST_F(AssetTest, AFailedLoadLeavesNothingItLoaded) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("towline-assets-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // a refers to b, b refers back to a and then fails.
  std::ofstream(dir / "a.json") << R"({"$type": "Product", "upgrade": "b.json"})";
  // Each temporary stream closes at the end of its statement, so the text is on disk before the
  // load.
  std::ofstream(dir / "b.json") << R"({"$type": "Product", "upgrade": "a.json", "_price": "x"})";
  assets.SetRoot(dir);
  std::string error;
  EXPECT_EQ(assets.LoadData("a.json", error), nullptr);
  const std::string base = dir.filename().string();
  // Each level adds its file and field in front, so the message reads from a, through its upgrade
  // field, down to the bad _price in b.
  EXPECT_EQ(error, base + "/a.json: upgrade: " + base + "/b.json: _price: expected an integer");
  // Only b is repaired. The load below can succeed only if neither the failed b nor the half-made
  // a was kept.
  std::ofstream(dir / "b.json") << R"({"$type": "Product", "upgrade": "a.json", "_price": 4})";
  auto* a = assets.Load<Product>("a.json");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->upgrade->_price, 4);
  // The cycle closes on the same object, not on a second copy of a.
  EXPECT_EQ(a->upgrade->upgrade.Get(), a);
  std::filesystem::remove_all(dir);
}

TEST_F(AssetTest, ChangingTheRootKeepsLoadedAssetsAlive) {
  auto* basic = assets.Load<Product>("data/products/basic.json");
  Prefab* crate = assets.Load<Prefab>("prefabs/crate.json");
  ASSERT_NE(basic, nullptr);
  ASSERT_NE(crate, nullptr);
  assets.SetRoot(TestAssets());
  EXPECT_EQ(basic->title, "Basic");  // still readable: references held elsewhere stay valid
  EXPECT_NE(crate->Root(), nullptr);
  // The old object is still alive, so its address cannot have been reused and a different pointer
  // means a new load.
  EXPECT_NE(assets.Load<Product>("data/products/basic.json"), basic);  // loaded anew
}

TEST_F(AssetTest, PathsOutsideTheRootAreRefused) {
  std::string error;
  EXPECT_EQ(assets.LoadData("/etc/passwd", error), nullptr);
  EXPECT_EQ(error, "asset path '/etc/passwd' must be relative to the asset root");
  // "data/.." is back at the root, and the second ".." steps above it.
  EXPECT_EQ(assets.LoadData("data/../../x.json", error), nullptr);
  EXPECT_EQ(error, "asset path 'data/../../x.json' leaves the asset root");
}

// Hostile files under the root: each load fails with its reason and the
// file's name, nothing crashes or blocks.
TEST_F(AssetTest, HostileFilesAreRefusedWithTheirReason) {
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / ("towline-hostile-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Makes dir as well, as the parent of a folder that bears a file's name.
  fs::create_directories(dir / "folder.json");
  // The object is level 1 and 30 bytes stand before the first bracket, so the 256th bracket opens
  // level 257 at byte 30 + 256 = 286, counted from 1.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  std::ofstream(dir / "deep.json") << R"({"$type": "Product", "title": )" << deep << "}";
  // The explicit length of 34 (20 + 1 + 13) keeps the bytes after the NUL, where a plain C string
  // would stop. The NUL is byte 21, counted from 1.
  std::ofstream(dir / "nul.json", std::ios::binary)
      << std::string("{\"$type\": \"Product\"}\0{\"_price\": 1}", 34);
  ::mkfifo((dir / "fifo.json").c_str(), 0600);
  // Reading this device never ends, and opening a fifo with no writer blocks, so the kind of file
  // must be checked before it is read.
  fs::create_symlink("/dev/zero", dir / "zero.json");
  assets.SetRoot(dir);
  const std::string base = dir.filename().string();
  struct Row {
    const char* file;
    std::string error;
  };
  for (const Row& row :
       {Row{"deep.json", "nested deeper than 256 levels (byte 286)"},
        Row{"nul.json", "a NUL byte at byte 21"}, Row{"fifo.json", "is not a regular file"},
        Row{"zero.json", "is not a regular file"}, Row{"folder.json", "is a folder, not a file"}}) {
    SCOPED_TRACE(row.file);
    std::string error;
    EXPECT_EQ(assets.LoadData(row.file, error), nullptr);
    EXPECT_EQ(error, base + "/" + row.file + ": " + row.error);
    // The prefab path must give the same refusals, also right after a failed data load of the same
    // file.
    EXPECT_EQ(assets.LoadPrefab(row.file, error), nullptr);
    EXPECT_EQ(error, base + "/" + row.file + ": " + row.error);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::test
