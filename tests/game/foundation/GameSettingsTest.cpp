/*
 * Checks the game settings document from its key names to its use at run time. Paths flattens a
 * JSON tree to a set of key paths, which is compared with the hand-written SchemaKeys for both the
 * C++ binding and the shipped file. The other tests install the document or let the scene
 * components supply it, then apply changed copies through RemoteSettings and read the current
 * document again. The last test checks the game's text keys.
 */
#include "game/foundation/GameSettings.h"

#include <set>
#include <string>

#include "engine/data/AssetRegistry.h"
#include "engine/services/Localization.h"
#include "engine/services/RemoteSettings.h"
#include "game/foundation/GameSettingsInterfaces.h"
#include "game/foundation/LocalisationKeys.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using nlohmann::json;

// Every key path of a JSON tree; array elements appear as "[]".
void Paths(const json& node, const std::string& prefix, std::set<std::string>& out) {
  // A section is recorded itself before its children, so an empty one still leaves its key. The
  // prefix is empty at the root, which keeps top-level keys free of a leading dot.
  if (node.is_object()) {
    for (const auto& [k, v] : node.items()) {
      const std::string path = prefix.empty() ? k : prefix + "." + k;
      out.insert(path);
      Paths(v, path, out);
    }
  } else if (node.is_array()) {
    // Elements share one prefix, so ten levels give the same paths as one, for example
    // gameplaySettings.levels[].cars[].price. An empty array adds nothing beyond its own key, and
    // plain values inside an array add nothing either.
    for (const auto& item : node) Paths(item, prefix + "[]", out);
  }
}

// The expected schema, kept apart from the binding so that a change in either shows up. Odd
// spellings such as strenght are part of the document format: correcting one only here or only in
// the code breaks the match.
std::set<std::string> SchemaKeys() {
  const std::string curve[] = {"increaseAdditionPeriod", "increaseAdditionValue", "price",
                               "startPrice"};
  std::set<std::string> keys = {
      "version",
      "gameplaySettings",
      "gameplaySettings.Tow",
      "gameplaySettings.Tow.towingSpeed",
      "gameplaySettings.bonusLevelOnOff",
      "gameplaySettings.christmasFeatures",
      "gameplaySettings.christmasFeatures.christmasOnOff",
      "gameplaySettings.christmasFeatures.enviromentOnOff",
      "gameplaySettings.christmasFeatures.xmasCarOnOff",
      "gameplaySettings.environmentName",
      "gameplaySettings.forceConnectionCooldown",
      "gameplaySettings.gatePopUp",
      "gameplaySettings.goldenCrusher",
      "gameplaySettings.levelOrder",
      "gameplaySettings.levelSubsequence",
      "gameplaySettings.levelSubsequence[].bonusLevelOnOff",
      "gameplaySettings.levelSubsequence[].environmentName",
      "gameplaySettings.levelSubsequence[].levelName",
      "gameplaySettings.levelSubsequence[].paygateOnOff",
      "gameplaySettings.levelSubsequence[].shorterLevelsOnOff",
      "gameplaySettings.levelSubsequence[].splitRoadOnOff",
      "gameplaySettings.levels",
      "gameplaySettings.levels[].cars",
      "gameplaySettings.levels[].cars[].price",
      "gameplaySettings.levels[].cars[].rv",
      "gameplaySettings.offlineUpgradeStat",
      "gameplaySettings.offlineUpgradeStat.upgradOfflineProfitIncome",
      "gameplaySettings.offlineUpgradeStat.upgradOfflineProfitIncome.startIncome",
      "gameplaySettings.offlineUpgradeStat.upgradOfflineProfitIncome.upgradeStatValueStep",
      "gameplaySettings.offlineUpgradeStat.upgradeOfflineProfitPrice",
      "gameplaySettings.offlineincome",
      "gameplaySettings.offlineincome.generationduration",
      "gameplaySettings.offlineincome.generationinterval",
      "gameplaySettings.onboarding",
      "gameplaySettings.paygateOnOff",
      "gameplaySettings.pileOCash",
      "gameplaySettings.ratingPopupCooldown",
      "gameplaySettings.rewardvideo",
      "gameplaySettings.rewardvideo.personinperil",
      "gameplaySettings.rewardvideo.unlimitedCapacity",
      "gameplaySettings.rewardvideo.unlimitedCapacity.unlimitedCapacityOnOff",
      "gameplaySettings.shorterLevelsOnOff",
      "gameplaySettings.speed",
      "gameplaySettings.speed.accelerationDownHill",
      "gameplaySettings.speed.decelerationUpHill",
      "gameplaySettings.speed.upgradeSpeed",
      "gameplaySettings.speed.upgradeSpeed.startSpeed",
      "gameplaySettings.speed.upgradeSpeed.upgradeStatValueStep",
      "gameplaySettings.speed.upgradeSpeedPrice",
      "gameplaySettings.speedOnOff",
      "gameplaySettings.splitRoadOnOff",
      "gameplaySettings.strenght",
      "gameplaySettings.strenght.startStrenght",
      "gameplaySettings.strenght.upgradeStatValueStep",
      "gameplaySettings.strenght.upgradeStrenghtPrice",
      "gameplaySettings.towSpeed",
      "gameplaySettings.towSpeed.upgradeTowSpeed",
      "gameplaySettings.towSpeed.upgradeTowSpeed.limitTowSpeed",
      "gameplaySettings.towSpeed.upgradeTowSpeed.startTowSpeed",
      "gameplaySettings.towSpeed.upgradeTowSpeed.upgradeStatValueTowSpeedStep",
      "gameplaySettings.towSpeed.upgradeTowSpeedPrice",
  };
  // Four price sections share the same four curve keys, so the 16 paths are put together here
  // instead of being listed.
  for (const char* owner : {"gameplaySettings.offlineUpgradeStat.upgradeOfflineProfitPrice",
                            "gameplaySettings.speed.upgradeSpeedPrice",
                            "gameplaySettings.strenght.upgradeStrenghtPrice",
                            "gameplaySettings.towSpeed.upgradeTowSpeedPrice"}) {
    for (const auto& k : curve) keys.insert(std::string(owner) + "." + k);
  }
  return keys;
}

class GameSettingsTest : public engine::testing::EngineFixture {
 protected:
  engine::RemoteSettings& settings() { return ctx.Get<engine::RemoteSettings>(); }
  // Looks up the current document at each call, so a test sees a remote replacement without extra
  // steps. It dereferences the result, so a document must be installed first.
  const GameplaySettings& Gameplay() { return ProjectGameSettings::Current()->gameplaySettings; }

  // The test body reads the document through the running context.
  engine::Context::Running running{ctx};
};

TEST_F(GameSettingsTest, EveryKeyIsBoundWithItsSpelling) {
  ProjectGameSettings doc;
  // Each list needs one element, otherwise the keys inside it would never be written and the
  // comparison would fail.
  doc.gameplaySettings.levelSubsequence.resize(1);
  doc.gameplaySettings.levels.resize(1);
  doc.gameplaySettings.levels[0].cars.resize(1);
  std::set<std::string> written;
  Paths(doc.ToJson(), "", written);
  // Comparing whole sets catches a missing key as well as an extra one.
  EXPECT_EQ(written, SchemaKeys());
}

TEST_F(GameSettingsTest, DefaultDocumentLoadsWithEveryKeyAndSoundValues) {
  ASSERT_TRUE(InstallGameSettings(ctx));
  ProjectGameSettings* doc = ProjectGameSettings::Current();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->StallingValues().empty());
  // A warning about the settings would mean that the shipped defaults already trip the checks.
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Warning, "game settings"));
  // The file carries every key of the schema, and nothing else.
  std::string error;
  engine::SettingsAsset file;
  const auto path = ctx.Get<engine::AssetRegistry>().FullPath("settings/game.json", error);
  ASSERT_TRUE(file.LoadFile(path.string(), error)) << error;
  std::set<std::string> keys;
  // Reads the raw file and not the loaded document, because a plain key missing from the file
  // would be filled in on loading and go unnoticed.
  Paths(file.json(), "", keys);
  EXPECT_EQ(keys, SchemaKeys());

  const GameplaySettings& g = Gameplay();
  EXPECT_GT(g.towSpeed.upgradeTowSpeed.startTowSpeed, 0.0f);
  // The starting speed must not already lie above the limit that upgrades work towards.
  EXPECT_LE(g.towSpeed.upgradeTowSpeed.startTowSpeed, g.towSpeed.upgradeTowSpeed.limitTowSpeed);
  EXPECT_GT(g.speed.upgradeSpeed.startSpeed, 0.0f);
  EXPECT_GE(g.strenght.startStrenght, 1);
  // The casts give the four sections one pointer type, which the braced list needs.
  for (const GameSettings::PriceCurve* c :
       {static_cast<const GameSettings::PriceCurve*>(&g.speed.upgradeSpeedPrice),
        static_cast<const GameSettings::PriceCurve*>(&g.strenght.upgradeStrenghtPrice),
        static_cast<const GameSettings::PriceCurve*>(&g.towSpeed.upgradeTowSpeedPrice),
        static_cast<const GameSettings::PriceCurve*>(
            &g.offlineUpgradeStat.upgradeOfflineProfitPrice)}) {
    EXPECT_GT(c->startPrice, 0);
    EXPECT_GT(c->price, 0.0f);  // each level costs more than the last
    // A period below 1 would be less than a single level.
    EXPECT_GE(c->increaseAdditionPeriod, 1.0f);
  }
  // Ten positions, each playing its own scene, with the bonus flags at 4 and
  // 9 and the passengers at 7 and 8; breakable gates and the golden crusher
  // on, the seasonal switches off.
  ASSERT_EQ(g.levelSubsequence.size(), 10u);
  EXPECT_EQ(g.levels.size(), 10u);
  for (std::size_t k = 0; k < g.levelSubsequence.size(); ++k) {
    const auto& entry = g.levelSubsequence[k];
    EXPECT_EQ(entry.levelName, static_cast<int>(k));
    // The flags must be set at exactly these positions: the comparison also fails if another entry
    // carries one.
    EXPECT_EQ(entry.bonusLevelOnOff, k == 4 || k == 9) << k;
    EXPECT_EQ(entry.paygateOnOff, k == 7 || k == 8) << k;
    EXPECT_FALSE(entry.shorterLevelsOnOff || entry.splitRoadOnOff) << k;
  }
  EXPECT_TRUE(g.goldenCrusher && g.paygateOnOff);
  EXPECT_FALSE(g.christmasFeatures.christmasOnOff || g.christmasFeatures.enviromentOnOff ||
               g.christmasFeatures.xmasCarOnOff);
  EXPECT_TRUE(g.gatePopUp && g.pileOCash);
  EXPECT_FALSE(g.rewardvideo.personinperil.empty());
}

TEST_F(GameSettingsTest, RemoteDocumentReplacesForTheNextRead) {
  ASSERT_TRUE(InstallGameSettings(ctx));
  const float before = Gameplay().towSpeed.upgradeTowSpeed.startTowSpeed;
  // Starts from a copy of the current document, so only the edits below set the remote one apart.
  json remote = ProjectGameSettings(*ProjectGameSettings::Current()).ToJson();
  remote["gameplaySettings"]["towSpeed"]["upgradeTowSpeed"]["startTowSpeed"] = 1.5;
  remote["gameplaySettings"].erase("onboarding");  // a plain key may be missing
  ASSERT_TRUE(settings().ApplyRemote(remote.dump()));
  // If the default were already 1.5, the next check would pass without any replacement.
  EXPECT_NE(before, 1.5f);
  EXPECT_EQ(Gameplay().towSpeed.upgradeTowSpeed.startTowSpeed, 1.5f);
  // The key removed above reads as 0; nothing is carried over from the earlier document.
  EXPECT_EQ(Gameplay().onboarding, 0);
}

TEST_F(GameSettingsTest, ShortDocumentIsRejectedAndTheCurrentStays) {
  ASSERT_TRUE(InstallGameSettings(ctx));
  json remote = ProjectGameSettings(*ProjectGameSettings::Current()).ToJson();
  // This removes a whole section, not a plain key as in the test before, and that makes the
  // document unacceptable.
  remote["gameplaySettings"].erase("speed");
  EXPECT_FALSE(settings().ApplyRemote(remote.dump()));
  // The rejected document had no speed section, so a positive value can only come from the one
  // installed before.
  EXPECT_GT(Gameplay().speed.upgradeSpeed.startSpeed, 0.0f);
}

TEST_F(GameSettingsTest, StallingValuesAreReported) {
  ASSERT_TRUE(InstallGameSettings(ctx));
  auto& holder = Make("settings");
  // The scene components are present here together with the installed document, as the warnings
  // are expected with both in place.
  holder.AddComponent<ProjectServerInterface>();
  holder.AddComponent<ProjectGameSettingsInterface>();
  json remote = ProjectGameSettings(*ProjectGameSettings::Current()).ToJson();
  // Three different kinds of trouble: a speed of 0, an empty level list and an interval of 0. Each
  // must get its own warning.
  remote["gameplaySettings"]["towSpeed"]["upgradeTowSpeed"]["startTowSpeed"] = 0;
  remote["gameplaySettings"]["levelSubsequence"] = json::array();
  remote["gameplaySettings"]["offlineincome"]["generationinterval"] = 0;
  // Cleared just before applying, so the warnings found below come from this document.
  ctx.log().ClearCaptured();
  // Such values are reported but do not cause a rejection, in contrast to a missing section.
  ASSERT_TRUE(settings().ApplyRemote(remote.dump()));
  EXPECT_TRUE(
      ctx.log().Contains(engine::LogLevel::Warning, "towSpeed.upgradeTowSpeed.startTowSpeed is 0"));
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Warning, "levelSubsequence is empty"));
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Warning, "offlineincome.generationinterval"));
  // Used as they are.
  EXPECT_EQ(Gameplay().towSpeed.upgradeTowSpeed.startTowSpeed, 0.0f);
}

TEST_F(GameSettingsTest, SceneComponentsRegisterAndHandOverTheDefault) {
  auto& holder = Make("settings");
  holder.AddComponent<ProjectServerInterface>();
  // Adding the server component alone registers the game document type; InstallGameSettings is not
  // called in this test.
  EXPECT_TRUE(settings().factory().Has("game"));
  auto& iface = holder.AddComponent<ProjectGameSettingsInterface>();
  // Adding the second component is enough to make the default document current.
  ASSERT_NE(ProjectGameSettings::Current(), nullptr);
  // Without an asset path the getter returns null, even though a document is already current.
  iface.m_projectGameSettingsScriptable.clear();
  EXPECT_EQ(iface.GetGameSettings(), nullptr);  // no asset set
  auto& broken = Make("broken").AddComponent<ProjectGameSettingsInterface>();
  // A path that leads to no file also gives null, but logs an error that names the path.
  broken.m_projectGameSettingsScriptable = "settings/none.json";
  EXPECT_EQ(broken.GetGameSettings(), nullptr);
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "settings/none.json"));
}

TEST_F(GameSettingsTest, CurrentIsNullWithoutADocument) {
  // Each test has its own context, and nothing is installed in this one. Callers must therefore be
  // ready for null before installation.
  EXPECT_EQ(ProjectGameSettings::Current(), nullptr);
}

TEST_F(GameSettingsTest, GameStringsHoldEveryKeyTheGameAsks) {
  ASSERT_TRUE(InstallGameStrings(ctx));
  auto& strings = ctx.Get<engine::Localization>();
  // These constants are looked up at run time, so a key missing from the string table would show
  // only here and not in the build.
  for (std::string_view key :
       {LocalisationKeys::PopupNoConnection_NoAdToShow, LocalisationKeys::Gameplay_Full,
        LocalisationKeys::HomeScreen_GetXN, LocalisationKeys::Feedback_EmailRecipient,
        LocalisationKeys::Feedback_EmailSubject, LocalisationKeys::Generic_GameName,
        LocalisationKeys::SettingsScreen_EmailBody}) {
    EXPECT_TRUE(strings.Has(key)) << key;
  }
  // Checks one actual text as well, since Has only shows that a key exists.
  EXPECT_EQ(strings.Get(LocalisationKeys::Generic_GameName), "Towline");
}

}  // namespace
}  // namespace towline
