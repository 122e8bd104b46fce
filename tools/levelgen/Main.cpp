// levelgen [--check] [ASSET_ROOT]: expands the level sources under
// ASSET_ROOT/levels-src (default: "assets") into ASSET_ROOT/levels; with
// --check writes nothing and fails when a committed level differs.
#include "tools/GeneratorTool.h"
#include "tools/levelgen/LevelGen.h"

int main(int argc, char** argv) {
  return towline::tools::RunGenerator(argc, argv, "levelgen", towline::levelgen::GenerateAll);
}
