// Keys of the services' string table: a section and a text name joined by a
// point; each constant is the key with an underscore for the point. Only the
// keys the game asks for are listed: the rest of the table serves the
// services' own screens. Passenger lines (sections Npc, NpcOffer) and product
// names (section Shop) take their keys from scene and asset data.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace towline {

struct LocalisationKeys {
  static constexpr std::string_view PopupNoConnection_NoAdToShow = "PopupNoConnection.NoAdToShow";
  static constexpr std::string_view Gameplay_Full = "Gameplay.Full";
  static constexpr std::string_view HomeScreen_GetXN = "HomeScreen.GetXN";
  static constexpr std::string_view Feedback_EmailRecipient = "Feedback.EmailRecipient";
  static constexpr std::string_view Feedback_EmailSubject = "Feedback.EmailSubject";
  static constexpr std::string_view Generic_GameName = "Generic.GameName";
  static constexpr std::string_view SettingsScreen_EmailBody = "SettingsScreen.EmailBody";

  // Every key above: the string tables must hold each (the data check).
  static constexpr std::string_view kAsked[] = {
      PopupNoConnection_NoAdToShow, Gameplay_Full,         HomeScreen_GetXN,
      Feedback_EmailRecipient,      Feedback_EmailSubject, Generic_GameName,
      SettingsScreen_EmailBody};

  // Sections whose keys come from data.
  static constexpr std::string_view Section_Npc = "Npc";
  static constexpr std::string_view Section_NpcOffer = "NpcOffer";
  static constexpr std::string_view Section_Shop = "Shop";
};

// Merges the game's string table (a file of sections under the asset root)
// into the services' current language, so the game's keys read in whatever
// language the other tables give; false with an error line when it cannot
// be read.
bool InstallGameStrings(engine::Context& context, const std::string& path = "strings/game.json");

}  // namespace towline
