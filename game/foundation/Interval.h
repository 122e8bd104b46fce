// Serialisable ranges embedded in components: a float or int range whose
// ends are clamped into limits by the setters (never by the constructors),
// and two vector forms. Random values come from the generator passed in, or
// else from the running engine context's (see Statics.h); with no context
// running they are the lower ends, after an error line.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace towline {

class Interval {
 public:
  Interval() = default;
  Interval(float minLimit, float maxLimit, bool canChangeLimit = true)
      : canChangeLimit(canChangeLimit), minLimit(minLimit), maxLimit(maxLimit) {}

  float MinValue() const { return minValue; }
  float MaxValue() const { return maxValue; }
  // Clamped into [minLimit, maxLimit]; min may end up above max.
  void SetMinValue(float value);
  void SetMaxValue(float value);

  // Uniform in [min, max], both ends included.
  float RandomValue() const;
  float RandomValue(engine::Random& random) const;
  // min + (max - min) * coef, unclamped.
  float Proportion(float coef) const;
  bool Contains(float value) const;

  template <class V>
  void Visit(V& v) {
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("canChangeLimit", canChangeLimit);
    v.Field("minLimit", minLimit);
    v.Field("maxLimit", maxLimit);
  }

  float minValue = 0.25f;
  float maxValue = 0.75f;
  bool canChangeLimit = true;
  float minLimit = 0.0f;
  float maxLimit = 1.0f;
};

class IntInterval {
 public:
  IntInterval() = default;
  IntInterval(int minLimit, int maxLimit, bool canChangeLimit = true)
      : canChangeLimit(canChangeLimit), minLimit(minLimit), maxLimit(maxLimit) {}

  float MinValue() const { return static_cast<float>(minValue); }
  float MaxValue() const { return static_cast<float>(maxValue); }
  // Clamped into the limits, then truncated toward zero.
  void SetMinValue(float value);
  void SetMaxValue(float value);

  // Uniform in [min, max): the upper end is excluded (min when max <= min).
  int RandomValue() const;
  int RandomValue(engine::Random& random) const;
  // min + trunc((max - min) * coef); a product outside the int range
  // saturates and NaN reads as 0.
  int Proportion(float coef) const;

  template <class V>
  void Visit(V& v) {
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("canChangeLimit", canChangeLimit);
    v.Field("minLimit", minLimit);
    v.Field("maxLimit", maxLimit);
  }

  int minValue = 0;
  int maxValue = 1;
  bool canChangeLimit = true;
  int minLimit = 0;
  int maxLimit = 1;
};

class Vector3Clamped {
 public:
  Vector3Clamped() = default;
  Vector3Clamped(engine::Vector3 minValue, engine::Vector3 maxValue, bool canChangeLimit = true)
      : minValue(minValue), maxValue(maxValue), canChangeLimit(canChangeLimit) {}

  float X() const { return valueX; }
  float Y() const { return valueY; }
  float Z() const { return valueZ; }

  template <class V>
  void Visit(V& v) {
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("canChangeLimit", canChangeLimit);
    v.Field("valueX", valueX);
    v.Field("valueY", valueY);
    v.Field("valueZ", valueZ);
  }

  engine::Vector3 minValue{0.0f, 0.0f, 0.0f};
  engine::Vector3 maxValue{1.0f, 1.0f, 1.0f};
  bool canChangeLimit = true;
  float valueX = 0.5f;
  float valueY = 0.5f;
  float valueZ = 0.5f;
};

class Vector3Interval {
 public:
  Vector3Interval() = default;
  Vector3Interval(engine::Vector3 minLimit, engine::Vector3 maxLimit, bool canChangeLimit = true)
      : canChangeLimit(canChangeLimit), minLimit(minLimit), maxLimit(maxLimit) {}

  engine::Vector3 MinValue() const { return {minValueX, minValueY, minValueZ}; }
  engine::Vector3 MaxValue() const { return {maxValueX, maxValueY, maxValueZ}; }
  // Each axis uniform in its [min, max], drawn x, then y, then z.
  engine::Vector3 RandomValue() const;
  engine::Vector3 RandomValue(engine::Random& random) const;
  // Uniform in [minValue, maxValue].
  static float Random(float minValue, float maxValue);

  float LengthX() const { return maxValueX - minValueX; }
  float LengthY() const { return maxValueY - minValueY; }
  float LengthZ() const { return maxValueZ - minValueZ; }
  engine::Vector3 SizeVector() const { return {LengthX(), LengthY(), LengthZ()}; }
  // Half the span per axis.
  float AvgX() const { return LengthX() * 0.5f; }
  float AvgY() const { return LengthY() * 0.5f; }
  float AvgZ() const { return LengthZ() * 0.5f; }
  engine::Vector3 AvgVector() const { return {AvgX(), AvgY(), AvgZ()}; }

  template <class V>
  void Visit(V& v) {
    v.Field("minValueX", minValueX);
    v.Field("maxValueX", maxValueX);
    v.Field("minValueY", minValueY);
    v.Field("maxValueY", maxValueY);
    v.Field("minValueZ", minValueZ);
    v.Field("maxValueZ", maxValueZ);
    v.Field("canChangeLimit", canChangeLimit);
    v.Field("minLimit", minLimit);
    v.Field("maxLimit", maxLimit);
  }

  float minValueX = 0.25f;
  float maxValueX = 0.75f;
  float minValueY = 0.25f;
  float maxValueY = 0.75f;
  float minValueZ = 0.25f;
  float maxValueZ = 0.75f;
  bool canChangeLimit = true;
  engine::Vector3 minLimit{0.0f, 0.0f, 0.0f};
  engine::Vector3 maxLimit{1.0f, 1.0f, 1.0f};
};

// A float truncated toward zero into an int; saturates outside the int
// range and reads NaN as 0 (a plain conversion would be undefined there).
int TruncateToInt(float value);
int TruncateToInt(double value);
// Rounded half to even into an int, saturating as TruncateToInt.
int RoundToInt(float value);

}  // namespace towline
