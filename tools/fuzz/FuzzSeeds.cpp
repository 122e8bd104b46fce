/*
 * Builds nested text and puts such seeds, as files, into the first corpus folder on a fuzz
 * target's command line.
 */
#include "tools/fuzz/FuzzSeeds.h"

#include <filesystem>
#include <fstream>

namespace fuzz {

std::string Nest(std::string_view open, std::string_view inner, std::string_view close, int depth) {
  std::string text;
  text.reserve((open.size() + close.size()) * static_cast<std::size_t>(depth) + inner.size());
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

void WriteSeeds(int argc, char** argv, const std::vector<Seed>& seeds) {
  namespace fs = std::filesystem;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    // Options are passed over; the first other argument decides, folder or not.
    if (arg.empty() || arg.front() == '-') continue;
    std::error_code ec;
    const fs::path folder(arg);
    if (!fs::is_directory(folder, ec)) return;
    for (const Seed& seed : seeds) {
      const fs::path file = folder / seed.name;
      // A file already there is kept, so a seed whose text changes needs a new name or an emptied
      // folder.
      if (fs::exists(file, ec)) continue;
      std::ofstream(file, std::ios::binary) << seed.text;
    }
    return;
  }
}

}  // namespace fuzz
