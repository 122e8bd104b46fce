/*
 * Checks the typed preference handlers against the fixture's store: an absent key yields the
 * default, a changed value goes to the store and the log at once, and reads come from a cached
 * copy. Handlers meet only through the store, so a second one on the same key starts from what the
 * first one wrote.
 */
#include "game/foundation/PrefsHandlers.h"

#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

class PrefsHandlersTest : public testing::FoundationFixture {};

TEST_F(PrefsHandlersTest, AbsentKeyReadsTheDefaultAndWritesNothing) {
  IntDataHandler level("lvl", 5);
  EXPECT_EQ(level.Value(), 5);
  EXPECT_TRUE(level.IsFirstInit());
  // Storing the default would make the key exist, and a later handler would then no longer report
  // a first init.
  EXPECT_FALSE(store().HasKey("lvl"));
  EXPECT_EQ(level.TypeCode(), 0);
  EXPECT_EQ(level.KeyName(), "lvl");
}

TEST_F(PrefsHandlersTest, SameValueTwiceWritesAndLogsOnce) {
  IntDataHandler level("lvl", 5);
  level.Value(7);
  level.Value(7);
  EXPECT_EQ(store().GetInt("lvl", 0), 7);
  EXPECT_EQ(ctx.log().Count("lvl save value 7!"), 1);
  EXPECT_TRUE(ctx.log().Contains("<color=#FFEB04>lvl save value 7!</color>"));
  IntDataHandler again("lvl", 5);
  EXPECT_FALSE(again.IsFirstInit());
  EXPECT_EQ(again.Value(), 7);
}

TEST_F(PrefsHandlersTest, TypedHandlers) {
  FloatDataHandler volume("volume", 0.5f);
  StringDataHandler name("name", "none");
  BoolDataHandler music("music", true);
  EXPECT_EQ(volume.TypeCode(), 1);
  EXPECT_EQ(name.TypeCode(), 2);
  EXPECT_EQ(music.TypeCode(), 0);
  EXPECT_EQ(volume.Value(), 0.5f);
  EXPECT_EQ(name.Value(), "none");
  EXPECT_TRUE(music.Value());
  volume.Value(0.25f);
  name.Value("Ann");
  music.Value(false);
  EXPECT_EQ(store().GetFloat("volume", 0), 0.25f);
  EXPECT_EQ(store().GetString("name", ""), "Ann");
  // The fallback of 7 tells a stored 0 from a missing key. Booleans are kept as integers, which is
  // why they share type code 0.
  EXPECT_EQ(store().GetInt("music", 7), 0);
  EXPECT_TRUE(ctx.log().Contains("volume save value 0.25!"));
  store().SetInt("music", 2);  // anything but 1 reads false
  BoolDataHandler reread("music", true);
  EXPECT_FALSE(reread.Value());
}

TEST_F(PrefsHandlersTest, ReloadAndSave) {
  IntDataHandler coins("coins", 0);
  store().SetInt("coins", 40);
  EXPECT_EQ(coins.Value(), 0);  // the cache, not the store
  coins.Reload();
  EXPECT_EQ(coins.Value(), 40);
  EXPECT_TRUE(ctx.log().Contains("coins save value 40!"));
  // With the key gone, Save has to write the cached 40 again, although the value itself has not
  // changed.
  store().DeleteKey("coins");
  coins.Save();
  EXPECT_EQ(store().GetInt("coins", 0), 40);
  EXPECT_EQ(store().PendingChanges() > 0, true);  // never flushed by a handler
}

}  // namespace
}  // namespace towline
