// What the render benchmarks add to Google Benchmark's figures: the load of
// the machine while they ran, and frames per second of wall-clock time.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace bench {

// The one-minute load average (-1 when the system does not say). The
// machine may be shared; a figure means little without it.
inline double LoadAverage() {
  double load[1] = {-1.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Times the benchmark's loop on the wall clock. Rate counters divide by the
// CPU time of the benchmark's thread, which leaves out the software
// renderer's own threads, so frame rates are counted here instead.
class WallClock {
 public:
  WallClock() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Sets "fps" (frames per wall-clock second over the loop) and "load".
inline void ReportFrameRate(benchmark::State& state, const WallClock& clock) {
  const double seconds = clock.Seconds();
  state.counters["fps"] = seconds > 0.0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
  state.counters["load"] = LoadAverage();
}

}  // namespace bench
