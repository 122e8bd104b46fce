// SIGTERM and SIGINT as a request to end the run. The handler only records
// the signal; the hosts turn it into a quit at their next frame boundary.
// It resets itself once it ran, so a second signal ends a process that no
// longer reaches frame boundaries the usual way.
#pragma once

namespace engine {

// For the process; the program calls it once, before its first frame.
void InstallStopSignalHandlers();
// The signal received since, 0 when none.
int StopSignalReceived();

}  // namespace engine
