// The value a car of price P loses to a fraction p: P minus the integer part,
// truncated towards zero, of (1 - p) x P, every step in single precision (a
// fraction read from data is a float first). So 0.1 from 100 loses 10 and
// from 15 loses 2, where double precision would lose 11 and 2.
//
// A fraction that is not a finite number loses nothing; a result past the
// integer range is held at its end rather than overflowing.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace towline {

inline int PriceLoss(int price, float percent) {
  if (!std::isfinite(percent)) return 0;
  const float kept = std::trunc((1.0f - percent) * static_cast<float>(price));
  const double loss = static_cast<double>(price) - static_cast<double>(kept);
  return static_cast<int>(std::clamp(loss, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace towline
