/*
 * Checks the platform services: form encoding of URL text, the offline switch, opening URLs,
 * setting a layer on a whole object tree, and sprite sizes. Encoding runs as a table of input and
 * output pairs. The tests on Platform and on layers use the engine fixture for its context,
 * objects and log, while sprite sizes need none of these.
 */
#include <string>

#include "engine/services/Platform.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

struct EscapeCase {
  std::string in;
  std::string out;
};

class EscapeUrlTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeUrlTest, FormEncodesUtf8) { EXPECT_EQ(EscapeURL(GetParam().in), GetParam().out); }

// A space becomes + and a real + becomes %2B, so the two stay distinct. Other characters are
// encoded byte by byte in upper-case hex: the three UTF-8 bytes of the euro sign give %E2%82%AC.
INSTANTIATE_TEST_SUITE_P(Texts, EscapeUrlTest,
                         ::testing::Values(EscapeCase{"", ""},
                                           EscapeCase{"abcXYZ019-_.*", "abcXYZ019-_.*"},
                                           EscapeCase{"a b", "a+b"}, EscapeCase{"a+b", "a%2Bb"},
                                           EscapeCase{"x@y.z/?&=", "x%40y.z%2F%3F%26%3D"},
                                           EscapeCase{"\xE2\x82\xAC 5", "%E2%82%AC+5"},
                                           EscapeCase{"line\n", "line%0A"}));

class PlatformTest : public testing::EngineFixture {};

TEST_F(PlatformTest, OfflineMakesTheInternetUnreachable) {
  auto& platform = ctx.Get<Platform>();
  EXPECT_TRUE(platform.IsInternetReachable());
  EXPECT_NE(platform.internetReachability(), NetworkReachability::NotReachable);
  platform.SetOffline(true);
  EXPECT_EQ(platform.internetReachability(), NetworkReachability::NotReachable);
}

TEST_F(PlatformTest, OpenUrlIsRecordedAndHandedToTheOpener) {
  auto& platform = ctx.Get<Platform>();
  std::string handed;
  // Captures handed by reference, so the opener may run only while this test body does.
  platform.SetUrlOpener([&](const std::string& url) { handed = url; });
  platform.OpenURL("mailto:a@b.c");
  platform.OpenURL("");
  EXPECT_EQ(platform.OpenedUrls(), (std::vector<std::string>{"mailto:a@b.c"}));
  // An opener call for the empty URL would have overwritten this value, so it also shows that the
  // second URL was not handed on.
  EXPECT_EQ(handed, "mailto:a@b.c");
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "empty URL"));
}

TEST_F(PlatformTest, SetLayerReachesEveryDescendantIncludingInactiveOnes) {
  GameObject& root = Make("root");
  GameObject& child = Make("child", &root.transform());
  GameObject& grandchild = Make("grandchild", &child.transform());
  // Turning off the middle object puts grandchild under an inactive parent, so the walk has to
  // pass through inactive objects to reach it.
  child.SetActive(false);
  GameObject& other = Make("other");
  ctx.layers().SetName(9, "Maskable");
  ASSERT_TRUE(SetLayerRecursively(root, "Maskable"));
  EXPECT_EQ(root.layer(), 9);
  EXPECT_EQ(child.layer(), 9);
  EXPECT_EQ(grandchild.layer(), 9);
  EXPECT_EQ(other.layer(), 0);
  // An unknown layer name fails without touching the tree, which keeps layer 9 from the call
  // before.
  EXPECT_FALSE(SetLayerRecursively(root, "NoSuchLayer"));
  EXPECT_EQ(grandchild.layer(), 9);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "NoSuchLayer"));
}

TEST(SpriteSizeTest, KeepsMagnitudes) {
  SpriteSize s;
  EXPECT_EQ(s.size(), Vector2(1.0f, 1.0f));
  // The sign is dropped for each component, so -3 is stored as 3.
  s.SetSize({2.0f, -3.0f});
  EXPECT_EQ(s.size(), Vector2(2.0f, 3.0f));
}

}  // namespace
}  // namespace engine
