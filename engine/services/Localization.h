// Localised strings by key.
//
// A strings folder holds JSON files of texts in sections,
//   {"Gameplay": {"Full": "FULL"}}   ->  key "Gameplay.Full",
// nested to any depth; a plain text at the top level is a key of its own.
// The files directly in the folder are merged (in name order) into the
// current language; those in a sub-folder into the language the sub-folder
// names ("de/shop.json" is German). A key missing from the current language
// falls back to the first language loaded; a key missing everywhere logs one
// warning (once per key) and reads as the key itself. The current language
// is "en" unless set.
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

  // Loads every `*.json` of `directory` and of its sub-folders; false with
  // the reason when a file cannot be read or is malformed (the files read
  // before stay loaded).
  bool LoadDirectory(const std::string& directory, std::string& error);
  // Adds texts to one language from JSON text.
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
  bool LoadFile(const std::string& language, const std::string& path, std::string& error);

  Context& context_;
  std::map<std::string, Table, std::less<>> languages_;
  std::string firstLanguage_;
  std::string language_ = "en";
  std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
