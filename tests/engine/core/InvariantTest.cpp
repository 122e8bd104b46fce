/*
 * Checks that a broken invariant ends the process with a message giving file, line and the rule
 * that failed.
 */
#include "engine/core/Invariant.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(InvariantDeathTest, BrokenInvariantAbortsNamingItsPlace) {
  if (!kCheckInvariants) GTEST_SKIP() << "optimised builds do not check invariants";
  EXPECT_DEATH(Invariant(false, "a slot holds its object"),
               "invariant broken at .*InvariantTest\\.cpp:[0-9]+ .*: a slot holds its object");
}

}  // namespace
}  // namespace engine
