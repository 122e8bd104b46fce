// soundgen [--check] [ASSET_ROOT]: writes the game's synthesised sounds into
// ASSET_ROOT/audio (default: "assets"); with --check writes nothing and
// fails when a committed sound differs.
#include "tools/GeneratorTool.h"
#include "tools/soundgen/SoundGen.h"

int main(int argc, char** argv) {
  return towline::tools::RunGenerator(argc, argv, "soundgen", towline::soundgen::GenerateAll);
}
