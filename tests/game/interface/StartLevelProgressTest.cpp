// The start screen's icon row: level icons numbered from the group's first
// level, ticks below the level played, a last bonus icon that keeps its own
// text, and a rebuild that replaces the icons it made.
#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/interface/StartLevelProgress.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class StartLevelProgressTest : public engine::testing::EngineFixture {
 protected:
  StartLevelProgressTest() {
    RegisterGameTypes(ctx);  // copies are made through the registry
    engine::GameObject& templates = Make("templates");
    row = &Make("row").AddComponent<StartLevelProgress>();
    row->_levelIconTemplate = &MakeIcon("level icon", "?", templates);
    row->_bonusIconTemplate = &MakeIcon("bonus icon", "BONUS", templates);
    row->_iconsParent = &Make("icons").transform();
    templates.SetActive(false);
  }

  LevelProgressIcon& MakeIcon(const std::string& name, const std::string& label,
                              engine::GameObject& parent) {
    engine::GameObject& object = Make(name, &parent.transform());
    auto& icon = object.AddComponent<LevelProgressIcon>();
    icon._completeObject = &Make("tick", &object.transform());
    auto& text = Make("number", &object.transform()).AddComponent<engine::Text>();
    text.text = label;
    icon._txtLevelNumber = &text;
    return icon;
  }

  // Per icon made: its template's name (the copy's, without "(Clone)"), its text, and "+" when
  // ticked.
  std::vector<std::string> Row() const {
    std::vector<std::string> out;
    for (const auto& ref : row->Icons()) {
      const LevelProgressIcon& icon = *ref;
      const std::string name = icon.name();
      out.push_back(name.substr(0, name.find('(')) + " " + icon._txtLevelNumber->text +
                    (icon._completeObject->activeSelf() ? " +" : ""));
    }
    return out;
  }

  StartLevelProgress* row = nullptr;
};

TEST_F(StartLevelProgressTest, SetupMakesTheRowOfTheGroup) {
  row->Setup(5, 6, 8);
  EXPECT_EQ(Row(), (std::vector<std::string>{"level icon 6 +", "level icon 7 +", "level icon 8",
                                             "level icon 9", "bonus icon BONUS"}));
  EXPECT_EQ(row->_iconsParent->childCount(), 5);

  row->Setup(2, 1, 1);
  Frames(1);  // the icons of the last row are gone
  EXPECT_EQ(Row(), (std::vector<std::string>{"level icon 1", "bonus icon BONUS"}));
  EXPECT_EQ(row->_iconsParent->childCount(), 2);

  row->Setup(0, 6, 8);
  Frames(1);
  EXPECT_TRUE(Row().empty());
  EXPECT_EQ(row->_iconsParent->childCount(), 0);
}

}  // namespace
}  // namespace towline
