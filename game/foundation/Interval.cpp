/*
 * Keeps number ranges inside their limits, draws random values from them and maps a coefficient to
 * a point between their ends. The setters clamp against the limits, and the integer range converts
 * through TruncateToInt, so a float outside the int range never reaches a plain cast. The
 * RandomValue forms without a generator go through OnRunning, which hands the running context's
 * generator to the overload that takes one, or else gives the lower end.
 */
#include "game/foundation/Interval.h"

#include <cmath>
#include <limits>

#include "game/foundation/Statics.h"

namespace towline {
namespace {

template <class T>
T ClampIntoLimits(T value, T lo, T hi) {
  if (value < lo) {
    return lo;
  }
  if (value > hi) {
    return hi;
  }
  return value;
}

}  // namespace

int TruncateToInt(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  // Both int limits are exact in a double, so these two tests catch every value the cast could not
  // hold; 3e9 gives the largest int.
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

// Widened first because a float cannot hold the largest int exactly and would round it up to
// 2147483648.
int TruncateToInt(float value) { return TruncateToInt(static_cast<double>(value)); }

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float value) { return TruncateToInt(std::nearbyint(value)); }

void Interval::SetMinValue(float value) { minValue = ClampIntoLimits(value, minLimit, maxLimit); }
void Interval::SetMaxValue(float value) { maxValue = ClampIntoLimits(value, minLimit, maxLimit); }
float Interval::RandomValue() const {
  return OnRunning(
      "Interval::RandomValue", [this](engine::Context& c) { return RandomValue(c.random()); },
      minValue);
}
float Interval::RandomValue(engine::Random& random) const {
  return random.Range(minValue, maxValue);
}
float Interval::Proportion(float coef) const { return minValue + (maxValue - minValue) * coef; }
bool Interval::Contains(float value) const { return minValue <= value && value <= maxValue; }

void IntInterval::SetMinValue(float value) {
  minValue = TruncateToInt(
      ClampIntoLimits(value, static_cast<float>(minLimit), static_cast<float>(maxLimit)));
}
void IntInterval::SetMaxValue(float value) {
  maxValue = TruncateToInt(
      ClampIntoLimits(value, static_cast<float>(minLimit), static_cast<float>(maxLimit)));
}
int IntInterval::RandomValue() const {
  return OnRunning(
      "IntInterval::RandomValue", [this](engine::Context& c) { return RandomValue(c.random()); },
      minValue);
}
int IntInterval::RandomValue(engine::Random& random) const {
  return random.Range(minValue, maxValue);
}
int IntInterval::Proportion(float coef) const {
  // Taken in double because an int subtraction could overflow. For 2 to 7 at 0.5 the product 2.5
  // truncates to 2, and the result is 4.
  const double span = static_cast<double>(maxValue) - static_cast<double>(minValue);
  const double sum = static_cast<double>(minValue) +
                     static_cast<double>(TruncateToInt(static_cast<float>(span) * coef));
  return TruncateToInt(sum);
}

engine::Vector3 Vector3Interval::RandomValue() const {
  return OnRunning(
      "Vector3Interval::RandomValue",
      [this](engine::Context& c) { return RandomValue(c.random()); }, MinValue());
}
engine::Vector3 Vector3Interval::RandomValue(engine::Random& random) const {
  // Each draw advances the generator, so another order would give the axes different numbers from
  // the same sequence.
  const float x = random.Range(minValueX, maxValueX);
  const float y = random.Range(minValueY, maxValueY);
  const float z = random.Range(minValueZ, maxValueZ);
  return {x, y, z};
}
float Vector3Interval::Random(float minValue, float maxValue) {
  return OnRunning(
      "Vector3Interval::Random",
      [=](engine::Context& c) { return c.random().Range(minValue, maxValue); }, minValue);
}

}  // namespace towline
