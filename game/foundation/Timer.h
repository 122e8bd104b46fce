// Timer hooks that the tow ring calls; they hold no behaviour.
#pragma once

namespace towline {

class Timer {
 public:
  static void StartTimer() {}
  static void StopTimer() {}
  static void Reset() {}
};

}  // namespace towline
