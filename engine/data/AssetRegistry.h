// Assets under one root directory: data assets, prefabs and media.
//
// Paths in data are relative to the root, with "/" ("prefabs/car.json");
// absolute paths and ".." are refused. Error messages name a file by the
// root's own directory name and the path ("assets/prefabs/car.json").
//
// - Data assets are typed records in JSON files whose top object names a
//   registered type: {"$type": "Product", "_price": 10}. They are loaded on
//   first reference and kept for the life of the context. `All<T>()` lists
//   every data asset of type T (or derived) in the whole root, loading them
//   all on the first listing, in path order; a file that fails to load is
//   logged and left out.
// - Prefabs: see Prefab.h.
// - Media (audio clips, meshes, materials, sprites, fonts, ...) load through
//   the loader registered for their kind; a kind without a loader resolves
//   when the file exists.
// - A load either succeeds with everything it references, or leaves no
//   asset behind that it loaded.
//
// The root defaults to the one the application names (`SetDefaultRoot`, for
// every registry made afterwards), else "assets" next to the running binary
// when it exists, else "assets" in the working directory.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Context.h"
#include "engine/data/JsonVisitors.h"
#include "engine/data/Prefab.h"

namespace engine {

std::filesystem::path DefaultAssetRoot();
// The application's asset root for registries made from now on (empty: the
// search above). Set once at start-up, before any context is made.
void SetDefaultAssetRoot(std::filesystem::path root);

class AssetRegistry : public Service {
 public:
  template <class T>
  using Loader =
      std::function<std::shared_ptr<T>(const std::filesystem::path& file, std::string& error)>;

  explicit AssetRegistry(Context& context);
  ~AssetRegistry() override;

  Context& context() const { return context_; }

  // Changing the root forgets every asset loaded so far for new loads; the
  // old ones stay alive (references to them remain valid) until the context
  // ends.
  void SetRoot(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }
  // "assets/scenes/a.json" for "scenes/a.json".
  std::string DisplayName(const std::string& path) const;
  // The file for a path in data; empty (with `error`) for a refused path.
  std::filesystem::path FullPath(const std::string& path, std::string& error) const;
  // Reads and parses a JSON file under the root.
  bool ReadJson(const std::string& path, Json& out, std::string& error) const;
  bool ReadText(const std::string& path, std::string& out, std::string& error) const;

  template <class T>
  void RegisterType(std::string name) {
    static_assert(std::is_base_of_v<DataAsset, T>);
    DataType t;
    t.name = std::move(name);
    t.create = [](Context& c) -> std::unique_ptr<DataAsset> { return std::make_unique<T>(c); };
    t.read = [](ReadState& s, const Json& j, DataAsset& a) {
      ReadRecord(s, j, static_cast<T&>(a), {"$type"});
    };
    types_[t.name] = std::move(t);
  }
  template <class T>
  void RegisterLoader(Loader<T> loader) {
    loaders_[MediaKind<T>()] = [loader = std::move(loader)](const std::filesystem::path& file,
                                                            std::string& error) {
      return std::shared_ptr<void>(loader(file, error));
    };
  }

  // Null (and `error`) when the asset does not load.
  DataAsset* LoadData(const std::string& path, std::string& error);
  Prefab* LoadPrefab(const std::string& path, std::string& error);
  // Null with an empty error: the file exists, but its kind has no loader.
  void* LoadMedia(const void* kind, const std::string& path, std::string& error);

  template <class T>
  T* Load(const std::string& path) {
    std::string error;
    T* out = nullptr;
    if constexpr (std::is_same_v<T, Prefab>) {
      out = LoadPrefab(path, error);
    } else if constexpr (IsMediaAsset<T>) {
      out = static_cast<T*>(LoadMedia(MediaKind<T>(), path, error));
    } else {
      DataAsset* a = LoadData(path, error);
      out = dynamic_cast<T*>(a);
      if (a != nullptr && out == nullptr) error = DisplayName(path) + ": of another type";
    }
    if (!error.empty()) context_.log().Error(error);
    return out;
  }

  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (DataAsset* a : AllData()) {
      if (T* t = dynamic_cast<T*>(a)) out.push_back(t);
    }
    return out;
  }
  std::vector<DataAsset*> AllData();

  // The prefab whose prototype root `object` is, if any.
  const Prefab* PrefabOf(const GameObject& object) const;

 private:
  struct DataType {
    std::string name;
    std::unique_ptr<DataAsset> (*create)(Context&) = nullptr;
    void (*read)(ReadState&, const Json&, DataAsset&) = nullptr;
  };
  using ErasedLoader =
      std::function<std::shared_ptr<void>(const std::filesystem::path&, std::string&)>;

  std::string Key(const std::string& path, std::string& error) const;
  void BeginLoad();
  void EndLoad(bool ok);

  Context& context_;
  std::filesystem::path root_;
  std::map<std::string, DataType> types_;
  std::unordered_map<const void*, ErasedLoader> loaders_;
  std::map<std::string, std::unique_ptr<DataAsset>> data_;
  std::map<std::string, std::unique_ptr<Prefab>> prefabs_;
  std::map<std::pair<const void*, std::string>, std::shared_ptr<void>> media_;
  // Keys added by the outermost load in progress, dropped if it fails.
  int depth_ = 0;
  std::vector<std::string> addedData_;
  std::vector<std::string> addedPrefabs_;
  bool scanned_ = false;
  std::vector<std::unique_ptr<Prefab>> retiredPrefabs_;
  std::vector<std::unique_ptr<DataAsset>> retiredData_;
  std::vector<std::shared_ptr<void>> retiredMedia_;
};

}  // namespace engine
