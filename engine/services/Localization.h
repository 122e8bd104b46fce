// Localised strings by key.
//
// Each `*.json` file of the strings folder is one language, named by its file
// stem ("en.json" is "en"). A file holds sections of texts,
//   {"Gameplay": {"Full": "FULL"}}   ->  key "Gameplay.Full",
// nested to any depth; a plain text at the top level is a key of its own. A
// key missing from the current language falls back to the first language
// loaded; a key missing everywhere logs one warning (once per key) and reads
// as the key itself. The default language is "en", or the first loaded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace engine {

class Localization : public Service {
 public:
  explicit Localization(Context& context);

  // Loads every `*.json` of `directory`; false with the reason when a file
  // cannot be read or is malformed (the files read before stay loaded).
  bool LoadDirectory(const std::string& directory, std::string& error);
  // Adds one language from JSON text.
  bool LoadLanguage(const std::string& language, std::string_view jsonText, std::string& error);

  void SetLanguage(std::string language) { language_ = std::move(language); }
  const std::string& language() const { return language_; }

  // The text of `key`, or the key itself when it has none.
  std::string Get(std::string_view key);
  bool Has(std::string_view key) const;
  std::size_t Count() const;

 private:
  using Table = std::map<std::string, std::string, std::less<>>;
  const std::string* Find(std::string_view key) const;

  Context& context_;
  std::map<std::string, Table, std::less<>> languages_;
  std::string firstLanguage_;
  std::string language_ = "en";
  std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
