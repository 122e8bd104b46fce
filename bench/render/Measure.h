// What the render benchmarks add to Google Benchmark's figures: the load of
// the machine while they ran, frames per second of wall-clock time, and the
// CPU time of the whole process per frame (the software renderer's threads
// included), which a loaded machine stretches less than the wall clock.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace bench {

// The one-minute load average (-1 when the system does not say). The
// machine may be shared; a figure means little without it.
inline double LoadAverage() {
  double load[1] = {-1.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// CPU seconds of every thread of the process so far.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the benchmark's loop on the wall clock and in process CPU time.
// Rate counters divide by the CPU time of the benchmark's thread, which
// leaves out the software renderer's own threads, so frame rates are
// counted here instead.
class WallClock {
 public:
  WallClock() : start_(std::chrono::steady_clock::now()), cpuStart_(ProcessCpuSeconds()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double CpuSeconds() const { return ProcessCpuSeconds() - cpuStart_; }

 private:
  std::chrono::steady_clock::time_point start_;
  double cpuStart_;
};

// Sets "fps" (frames per wall-clock second over the loop), "cpu_ms" (process
// CPU milliseconds per frame, all threads) and "load".
inline void ReportFrameRate(benchmark::State& state, const WallClock& clock) {
  const double seconds = clock.Seconds();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["fps"] = seconds > 0.0 ? frames / seconds : 0.0;
  state.counters["cpu_ms"] = frames > 0.0 ? clock.CpuSeconds() * 1000.0 / frames : 0.0;
  state.counters["load"] = LoadAverage();
}

}  // namespace bench
