/*
 * Prints the place and text of a broken invariant to standard error, then aborts without
 * returning.
 */
#include "engine/core/Invariant.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void InvariantBroken(const char* what, CheckPlace where) {
  std::fprintf(stderr, "towline: invariant broken at %s:%u (%s): %s\n", where.file, where.line,
               where.function, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
