/*
 * Loads nested JSON texts into one flat table per language and looks keys up with a fallback
 * language. LoadDirectory orders the files and passes them to LoadFile, which reads each one and
 * hands its text to LoadLanguage for parsing, flattening and merging. Get and Has both go through
 * Find, which tries the current language and then firstLanguage_. Load order matters: it decides
 * the fallback language and which text wins for a repeated key.
 */
#include "engine/services/Localization.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/data/Files.h"

namespace engine {

namespace {

// Recurses with the path so far as prefix, so {"A": {"B": {"C": "x"}}} yields "A.B.C". Numbers,
// arrays, booleans and nulls stop the walk; `out` may then hold part of the texts, and the caller
// must discard it.
bool Flatten(const nlohmann::json& node, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& out, std::string& error) {
  for (const auto& [name, value] : node.items()) {
    const std::string key = prefix.empty() ? name : prefix + "." + name;
    if (value.is_string()) {
      out[key] = value.get<std::string>();
    } else if (value.is_object()) {
      if (!Flatten(value, key, out, error)) return false;
    } else {
      error = "\"" + key + "\" is neither a text nor a section";
      return false;
    }
  }
  return true;
}

}  // namespace

Localization::Localization(Context& context) : context_(context) {}

bool Localization::LoadLanguage(const std::string& language, std::string_view jsonText,
                                std::string& error) {
  nlohmann::json parsed;
  if (!ParseJsonText(jsonText, parsed, error)) return false;
  if (!parsed.is_object()) {
    error = "not a JSON object of texts";
    return false;
  }
  // Filled apart from languages_, so a malformed document adds nothing and does not become the
  // fallback language.
  Table table;
  if (!Flatten(parsed, "", table, error)) {
    return false;
  }
  if (languages_.empty()) {
    firstLanguage_ = language;
  }
  Table& target = languages_[language];
  // A later file replaces texts of the same key and leaves the others: if a.json and b.json both
  // define "Ok", b.json's text stays.
  for (auto& [k, v] : table) target.insert_or_assign(k, std::move(v));
  return true;
}

bool Localization::LoadFile(const std::string& language, const std::string& path,
                            std::string& error) {
  std::string text;
  std::string why;
  if (!ReadFileText(path, kDocumentSizeLimit, text, why) || !LoadLanguage(language, text, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

bool Localization::LoadDirectory(const std::string& directory, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    error = directory + ": no such folder";
    return false;
  }
  // (language, file) in name order: the folder's own files first.
  std::vector<std::pair<std::string, fs::path>> files;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(directory, ec)) {
    if (entry.is_directory()) {
      folders.push_back(entry.path());
    } else if (entry.is_regular_file() && entry.path().extension() == ".json") {
      // Tied to the language current at load time; a later SetLanguage does not move these texts.
      files.emplace_back(language_, entry.path());
    }
  }
  // Directory iteration has no fixed order, so sorting keeps overrides and the fallback the same
  // on every machine. With nothing loaded before and only the sub-folders "fr" and "de", "de"
  // becomes the fallback.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    std::vector<std::pair<std::string, fs::path>> inner;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        inner.emplace_back(folder.filename().string(), entry.path());
      }
    }
    std::sort(inner.begin(), inner.end());
    files.insert(files.end(), inner.begin(), inner.end());
  }
  for (const auto& [language, file] : files) {
    if (!LoadFile(language, file.string(), error)) return false;
  }
  return true;
}

// The pointer leads into the stored table, so later loads may change the text behind it; Get hands
// out a copy.
const std::string* Localization::Find(std::string_view key) const {
  for (const std::string* lang : {&language_, &firstLanguage_}) {
    const auto table = languages_.find(*lang);
    if (table == languages_.end()) continue;
    const auto it = table->second.find(key);
    if (it != table->second.end()) return &it->second;
  }
  return nullptr;
}

bool Localization::Has(std::string_view key) const { return Find(key) != nullptr; }

// Counts the current language alone, without keys reachable through the fallback.
std::size_t Localization::Count() const {
  const auto table = languages_.find(language_);
  return table == languages_.end() ? 0 : table->second.size();
}

std::string Localization::Get(std::string_view key) {
  if (const std::string* text = Find(key)) {
    return *text;
  }
  // The insert succeeds just the first time, which limits the warning to one per key, even across
  // language changes.
  if (reported_.insert(std::string(key)).second) {
    context_.log().Warning("localization: no text for key '" + std::string(key) + "'");
  }
  return std::string(key);
}

}  // namespace engine
