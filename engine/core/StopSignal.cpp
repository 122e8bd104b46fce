/*
 * One handler for SIGTERM and SIGINT stores the signal's number in a lock-free atomic, which
 * StopSignalReceived reads back from ordinary code.
 */
#include "engine/core/StopSignal.h"

#include <atomic>
#include <csignal>

namespace engine {
namespace {

// The one value a signal handler may touch.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) { received.store(signal); }

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // SA_RESTART lets interrupted system calls that can be restarted carry on after the handler.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

int StopSignalReceived() { return received.load(); }

}  // namespace engine
