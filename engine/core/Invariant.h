// Invariants that only a bug can break (a table slot that does not hold its
// object, a count out of step with its list). Debug and sanitizer builds
// check them and abort with the place and what broke; optimised builds skip
// the check. Bad input is never an invariant: it logs and returns.
#pragma once

#include <source_location>

namespace engine {

#if !defined(NDEBUG) || defined(TOWLINE_SANITIZE)
inline constexpr bool kCheckInvariants = true;
#else
inline constexpr bool kCheckInvariants = false;
#endif

// Writes "towline: invariant broken at FILE:LINE (FUNCTION): WHAT" to
// standard error and aborts.
[[noreturn]] void InvariantBroken(const char* what, std::source_location where);

inline void Invariant(bool holds, const char* what,
                      std::source_location where = std::source_location::current()) {
  if constexpr (kCheckInvariants) {
    if (!holds) InvariantBroken(what, where);
  }
}

}  // namespace engine
