#include "engine/core/Invariant.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void InvariantBroken(const char* what, std::source_location where) {
  std::fprintf(stderr, "towline: invariant broken at %s:%u (%s): %s\n", where.file_name(),
               static_cast<unsigned>(where.line()), where.function_name(), what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
