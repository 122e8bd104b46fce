/*
 * Loads data assets, prefabs and media by path relative to a root and caches them under the
 * normalised path. A load makes the key, looks in the cache, and only then goes to disk. Data
 * assets and prefabs enter the cache before they are complete, so that references may form a
 * circle; a nesting count lets the outermost load remove what was added if it fails. Media uses a
 * loader chosen by kind and takes no part in that rollback. The default root is read when a
 * registry is constructed, so SetDefaultAssetRoot has to be called earlier to affect it.
 */
#include "engine/data/AssetRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "engine/data/Files.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path& ApplicationRoot() {
  // A local static is constructed at first use, so it is ready even for a call made during static
  // initialisation.
  static fs::path root;
  return root;
}

}  // namespace

void SetDefaultAssetRoot(fs::path root) { ApplicationRoot() = std::move(root); }

// Tries the root set by the program, then an "assets" directory beside the executable, then
// "assets" under the working directory. The error codes turn a failed lookup into the next choice
// instead of an exception.
fs::path DefaultAssetRoot() {
  if (!ApplicationRoot().empty()) return ApplicationRoot();
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path p = exe.parent_path() / "assets";
    if (fs::is_directory(p, ec)) return p;
  }
  return fs::path("assets");
}

AssetRegistry::AssetRegistry(Context& context) : context_(context), root_(DefaultAssetRoot()) {}

// Clearing by hand releases prefabs before data assets, whatever order the members are declared
// in.
AssetRegistry::~AssetRegistry() {
  prefabs_.clear();
  retiredPrefabs_.clear();
  data_.clear();
  retiredData_.clear();
}

void AssetRegistry::SetRoot(fs::path root) {
  root_ = std::move(root);
  // Callers hold raw pointers from earlier loads, so entries are moved to the retired lists, not
  // freed. Moving the owning pointer leaves the object at its address.
  for (auto& [key, p] : prefabs_) retiredPrefabs_.push_back(std::move(p));
  for (auto& [key, d] : data_) retiredData_.push_back(std::move(d));
  for (auto& [key, m] : media_) retiredMedia_.push_back(std::move(m));
  prefabs_.clear();
  data_.clear();
  media_.clear();
  // Makes the next AllData() scan the new root.
  scanned_ = false;
}

std::string AssetRegistry::DisplayName(const std::string& path) const {
  fs::path base = root_.filename();
  // A root written with a trailing slash, "game/assets/", has an empty filename, so the name
  // "assets" comes from its parent path.
  if (base.empty()) base = root_.parent_path().filename();
  return (base / path).generic_string();
}

// Returns the cache key, or an empty string with `error` set. It works on the text alone, so the
// file need not exist: "a/./b/../c.json" becomes "a/c.json", while "a/../../c.json" becomes
// "../c.json" and is refused.
std::string AssetRegistry::Key(const std::string& path, std::string& error) const {
  const fs::path p(path);
  if (path.empty() || p.is_absolute() || p.has_root_name()) {
    error = "asset path '" + path + "' must be relative to the asset root";
    return {};
  }
  const fs::path normal = p.lexically_normal();
  for (const auto& part : normal) {
    if (part == "..") {
      error = "asset path '" + path + "' leaves the asset root";
      return {};
    }
  }
  return normal.generic_string();
}

fs::path AssetRegistry::FullPath(const std::string& path, std::string& error) const {
  const std::string key = Key(path, error);
  if (key.empty()) return {};
  return root_ / key;
}

bool AssetRegistry::ReadText(const std::string& path, std::string& out, std::string& error) const {
  const fs::path file = FullPath(path, error);
  if (file.empty()) return false;
  std::string why;
  if (!ReadFileText(file, kAssetSizeLimit, out, why)) {
    error = DisplayName(path) + ": " + why;
    return false;
  }
  return true;
}

bool AssetRegistry::ReadJson(const std::string& path, Json& out, std::string& error) const {
  std::string text;
  if (!ReadText(path, text, error)) return false;
  std::string why;
  if (!ParseJsonText(text, out, why)) {
    error = DisplayName(path) + ": " + why;
    return false;
  }
  return true;
}

void AssetRegistry::BeginLoad() { ++depth_; }

// Only the outermost call acts, and its result decides for everything added since its BeginLoad.
// If A loads B and B refers back to A, a failure of A erases both, as B may point to A.
void AssetRegistry::EndLoad(bool ok) {
  if (--depth_ > 0) return;
  if (!ok) {
    for (const std::string& k : addedPrefabs_) prefabs_.erase(k);
    for (const std::string& k : addedData_) data_.erase(k);
  }
  addedPrefabs_.clear();
  addedData_.clear();
}

DataAsset* AssetRegistry::LoadData(const std::string& path, std::string& error) {
  const std::string key = Key(path, error);
  if (key.empty()) return nullptr;
  // A hit may be an asset whose fields are still being read further up the call stack, so its
  // contents are not complete until the outermost load returns.
  if (auto it = data_.find(key); it != data_.end()) return it->second.get();
  BeginLoad();
  Json doc;
  DataAsset* asset = nullptr;
  if (ReadJson(key, doc, error)) {
    ReadState s;
    s.file = DisplayName(key);
    s.assets = this;
    try {
      if (!doc.is_object() || !doc.contains("$type")) {
        s.Fail("not a data asset (no \"$type\")");
      }
      std::string typeName;
      {
        PathPart part(s, "$type");
        typeName = detail::ReadString(s, doc["$type"]);
      }
      const auto t = types_.find(typeName);
      if (t == types_.end()) {
        PathPart part(s, "$type");
        s.Fail("unknown data asset type '" + typeName + "'");
      }
      std::unique_ptr<DataAsset> made = t->second.create(context_);
      made->path_ = key;
      // "items/sword.json" gets the name "sword".
      made->name_ = fs::path(key).stem().string();
      asset = made.get();
      // Cached before its fields are read, so assets may refer to each other.
      data_[key] = std::move(made);
      addedData_.push_back(key);
      t->second.read(s, doc, *asset);
    } catch (const DataError& e) {
      error = e.what();
      // The cache still owns the object; clearing this borrowed pointer only reports the failure,
      // and EndLoad does the erasing.
      asset = nullptr;
    }
  }
  EndLoad(asset != nullptr);
  return asset;
}

Prefab* AssetRegistry::LoadPrefab(const std::string& path, std::string& error) {
  const std::string key = Key(path, error);
  if (key.empty()) return nullptr;
  if (auto it = prefabs_.find(key); it != prefabs_.end()) return it->second.get();
  BeginLoad();
  Json doc;
  Prefab* prefab = nullptr;
  if (ReadJson(key, doc, error)) {
    auto made = std::make_unique<Prefab>(*this, key, std::move(doc));
    prefab = made.get();
    prefabs_[key] = std::move(made);
    addedPrefabs_.push_back(key);
    try {
      // Runs after the prefab is cached, so one that is reached again during its own build is
      // found instead of built twice.
      prefab->Build();
    } catch (const DataError& e) {
      error = e.what();
      prefab = nullptr;
    }
  }
  EndLoad(prefab != nullptr);
  return prefab;
}

void* AssetRegistry::LoadMedia(const void* kind, const std::string& path, std::string& error) {
  const std::string key = Key(path, error);
  if (key.empty()) return nullptr;
  // The kind is part of the key, so one file can be cached once for each kind.
  const auto cacheKey = std::make_pair(kind, key);
  if (auto it = media_.find(cacheKey); it != media_.end()) return it->second.get();
  const fs::path file = root_ / key;
  std::error_code ec;
  // Checked before the loader lookup, so a missing file is reported even for a kind that has no
  // loader.
  if (!fs::is_regular_file(file, ec)) {
    error = DisplayName(key) + ": asset not found";
    return nullptr;
  }
  const auto loader = loaders_.find(kind);
  if (loader == loaders_.end()) {
    // Leaves `error` as it was: null without a new message means the kind has no loader.
    return nullptr;
  }
  std::string why;
  std::shared_ptr<void> loaded = loader->second(file, why);
  if (loaded == nullptr) {
    error = DisplayName(key) + ": " + (why.empty() ? "cannot load the asset" : why);
    return nullptr;
  }
  void* raw = loaded.get();
  // Only successes are cached, so a file that failed is tried again on the next call.
  media_[cacheKey] = std::move(loaded);
  return raw;
}

std::vector<DataAsset*> AssetRegistry::AllData() {
  if (!scanned_) {
    // Set before the loads, so a call to AllData() made during one of them does not start a second
    // scan. Files that fail are logged once and not retried by later calls.
    scanned_ = true;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json") {
        files.push_back(fs::relative(it->path(), root_, ec).generic_string());
      }
    }
    // Directory order is unspecified; sorting makes the order of loads and log messages
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
      Json doc;
      std::string error;
      if (!ReadJson(f, doc, error)) {
        context_.log().Error(error);
        continue;
      }
      if (!doc.is_object() || !doc.contains("$type")) continue;  // scenes, prefabs, lists
      if (LoadData(f, error) == nullptr) context_.log().Error(error);
    }
  }
  std::vector<DataAsset*> out;
  out.reserve(data_.size());
  // Lists the whole cache, which includes data assets loaded by path before the scan.
  for (const auto& [key, asset] : data_) out.push_back(asset.get());
  return out;
}

// Matches only the root object of a prefab in the current cache; a child object, or a root whose
// prefab was retired by SetRoot, gives null.
const Prefab* AssetRegistry::PrefabOf(const GameObject& object) const {
  if (object.scene() != kPrototypeScene || object.ParentObject() != nullptr) return nullptr;
  for (const auto& [key, prefab] : prefabs_) {
    if (prefab->RootIfBuilt() == &object) return prefab.get();
  }
  return nullptr;
}

DataAsset* detail::ResolveDataAsset(AssetRegistry& assets, const std::string& path,
                                    std::string& error) {
  return assets.LoadData(path, error);
}

Prefab* detail::ResolvePrefab(AssetRegistry& assets, const std::string& path, std::string& error) {
  return assets.LoadPrefab(path, error);
}

// `kind` is passed through unchanged and has to be the same pointer value the loader is stored
// under.
void* detail::ResolveMedia(AssetRegistry& assets, const void* kind, const std::string& path,
                           std::string& error) {
  return assets.LoadMedia(kind, path, error);
}

}  // namespace engine
