// Every test program's contexts find the game's data under the source tree
// that CMake names in TOWLINE_SOURCE_DIR, as the binary's do.
#include <cstdlib>
#include <filesystem>

#include "engine/data/AssetRegistry.h"

namespace {

const bool kAssetRootSet = [] {
  const char* source = std::getenv("TOWLINE_SOURCE_DIR");
  if (source == nullptr || *source == '\0') return false;
  engine::SetDefaultAssetRoot(std::filesystem::path(source) / "assets");
  return true;
}();

}  // namespace
