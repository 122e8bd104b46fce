// Invariants that only a bug can break (a table slot that does not hold its
// object, a count out of step with its list). Debug and sanitizer builds
// check them and abort with the place and what broke; optimised builds skip
// the check. Bad input is never an invariant: it logs and returns.
#pragma once

namespace engine {

#if !defined(NDEBUG) || defined(TOWLINE_SANITIZE)
inline constexpr bool kCheckInvariants = true;
#else
inline constexpr bool kCheckInvariants = false;
#endif

// The place of a check, filled in at the caller. The compiler builtins serve
// where std::source_location does not exist (clang 14 with libstdc++).
struct CheckPlace {
  const char* file;
  unsigned line;
  const char* function;
};

// Writes "towline: invariant broken at FILE:LINE (FUNCTION): WHAT" to
// standard error and aborts.
[[noreturn]] void InvariantBroken(const char* what, CheckPlace where);

inline void Invariant(bool holds, const char* what,
                      CheckPlace where = {__builtin_FILE(), __builtin_LINE(),
                                          __builtin_FUNCTION()}) {
  if constexpr (kCheckInvariants) {
    if (!holds) InvariantBroken(what, where);
  }
}

}  // namespace engine
