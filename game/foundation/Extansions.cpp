/*
 * Turns numbers and times into display text and does small scalar, vector, plane and mesh
 * calculations. The functions keep no state of their own; the random position overload without a
 * generator borrows the running context's. The short number and division texts cut a value down to
 * whole tenths in integers and meet in FloatText, while the time text fills its format letter by
 * letter through ToString. Both angle functions rest on Wrap360, and the mesh volume is a sum of
 * signed tetrahedra.
 */
#include "game/foundation/Extansions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace towline {
namespace {

// Shortest text of an integer quotient shown with one decimal: q / 10.
std::string TenthsText(std::int64_t tenths) {
  // The integer was truncated by the caller, so nothing rounds up here: 19 gives "1.9", and 20
  // gives "2" with no trailing ".0".
  return Extansions::FloatText(static_cast<float>(tenths) / 10.0f);
}

int CountOf(const std::string& text, char letter) {
  int n = 0;
  for (char c : text) n += c == letter ? 1 : 0;
  return n;
}

bool Holds(std::string_view text, char letter) {
  return text.find(letter) != std::string_view::npos;
}

// Writes `value` into every occurrence of `letter`: zero-padded to the
// number of occurrences, one digit per occurrence but the last, which takes
// the rest.
void ReplaceLetter(std::string& format, char letter, int value) {
  const int occurrences = CountOf(format, letter);
  if (occurrences == 0) {
    return;
  }
  // Padding to the number of occurrences guarantees a digit for each one, so the indexing below
  // stays in bounds.
  const std::string digits = Extansions::ToString(value, occurrences);
  std::string out;
  out.reserve(format.size() + digits.size());
  int seen = 0;
  for (char c : format) {
    if (c != letter) {
      out.push_back(c);
      continue;
    }
    ++seen;
    const auto at = static_cast<std::size_t>(seen - 1);
    if (seen < occurrences) {
      out.push_back(digits[at]);
    } else {
      // The last occurrence takes all remaining digits, so a wide value is not cut: "mm" with 125
      // writes "1" and then "25", and with 7 it writes "0" and then "7".
      out.append(digits, at, std::string::npos);
    }
  }
  format = std::move(out);
}

// The wrap of one angle by whole turns into [left, left + 360], computed in
// double in one step.
float Wrap360(float value, float left) {
  // Without a finite left edge there is no interval to wrap into, so the answer is a plain 0.
  if (!std::isfinite(left)) {
    return 0.0f;
  }
  if (!std::isfinite(value)) {
    return left;
  }
  const double v = value;
  const double lo = left;
  const double hi = lo + 360.0;
  double result = v;
  // Rounding the number of turns up brings the angle just inside the nearer edge. With left 0, -30
  // takes one turn and gives 330, and 725 takes two and gives 5. Both edges belong to the
  // interval, so 360 stays 360 and 720 becomes 360.
  if (v < lo) {
    result = v + 360.0 * std::ceil((lo - v) / 360.0);
  } else if (v > hi) {
    result = v - 360.0 * std::ceil((v - hi) / 360.0);
  }
  // Narrowing to float can round the result slightly past an edge, so the interval is enforced
  // again in float.
  auto out = static_cast<float>(result);
  if (out < left) {
    out = left;
  } else if (out > left + 360.0f) {
    out = left + 360.0f;
  }
  return out;
}

}  // namespace

std::string Extansions::FloatText(float value) {
  char buffer[64];
  // The shortest form may be scientific: 1000000 comes out as "1e+06". The buffer is far longer
  // than any such float text, so the error code is not examined.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Extansions::ToShortNumberName(int number) {
  std::string text;
  std::int64_t n = number;
  if (n < 0) {
    text = "-";
    n = -n;
  }
  if (n < 1000) {
    return text + std::to_string(n);
  }
  // Dividing by a tenth of the unit leaves whole tenths: 1999 / 100 is 19, giving "1.9K". Because
  // of the truncation 999999 reads "999.9K" and never "1000K".
  if (n < 1000000) {
    return text + TenthsText(n / 100) + "K";
  }
  if (n < 1000000000) {
    return text + TenthsText(n / 100000) + "M";
  }
  return text + TenthsText(n / 100000000) + "B";
}

// Takes seconds. Minutes are not rolled into hours, so 75 gives "01:15" and 3600 gives "60:00".
std::string Extansions::ToMinutsAndSecondsFormat(int time) {
  std::string text;
  if (time < 600) {
    text += "0";
  }
  text += std::to_string(time / 60);
  text += ":";
  if (time % 60 <= 9) {
    text += "0";
  }
  text += std::to_string(time % 60);
  return text;
}

// Takes milliseconds. Every d, h, m, s or f in the format is a placeholder, so these letters
// cannot serve as literal text.
std::string Extansions::ToTimeFormat(int time, std::string_view format) {
  const bool hasD = Holds(format, 'd');
  const bool hasH = Holds(format, 'h');
  const bool hasM = Holds(format, 'm');
  const bool hasS = Holds(format, 's');
  const bool hasF = Holds(format, 'f');
  if (!hasD && !hasH && !hasM && !hasS && !hasF) {
    return std::string(format);
  }
  // In 64 bits: rolling days down to milliseconds can pass the int range.
  const std::int64_t total = time;
  std::int64_t days = total / 86400000;
  std::int64_t hours = total / 3600000 % 24;
  std::int64_t minutes = total / 60000 % 60;
  std::int64_t seconds = total / 1000 % 60;
  std::int64_t millis = total % 1000;
  // Units missing from the format are folded into the next smaller one, from days downwards,
  // stopping at the first unit the format shows. With "mm:ss", 3725000 ms is 1 h 2 min 5 s; the
  // hour becomes 60 minutes and the text is "62:05".
  if (!hasD) {
    hours += days * 24;
    days = 0;
    if (!hasH) {
      minutes += hours * 60;
      hours = 0;
      if (!hasM) {
        seconds += minutes * 60;
        minutes = 0;
        if (!hasS) {
          millis += seconds * 1000;
          seconds = 0;
        }
      }
    }
  }
  std::string out(format);
  const auto asInt = [](std::int64_t v) { return TruncateToInt(static_cast<double>(v)); };
  // The order of these passes does not matter to the text, since the digits put in hold none of
  // the letters still to be replaced.
  ReplaceLetter(out, 'd', asInt(days));
  ReplaceLetter(out, 'h', asInt(hours));
  ReplaceLetter(out, 'm', asInt(minutes));
  ReplaceLetter(out, 's', asInt(seconds));
  ReplaceLetter(out, 'f', asInt(millis));
  return out;
}

std::string Extansions::ToString(int value, int minNumberLength) {
  std::string text = std::to_string(value);
  // The length is a minimum: 7 with length 3 gives "007", while longer text is left whole.
  if (static_cast<int>(text.size()) < minNumberLength) {
    text.insert(0, static_cast<std::size_t>(minNumberLength) - text.size(), '0');
  }
  return text;
}

std::string Extansions::ToFormatString(int number) {
  const std::string digits = std::to_string(number);
  // A blank at the end, then before every third character from the end while
  // that position is above 0.
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The distance to the end decides the blanks, so 1234567 gives "1 234 567 " with the closing
    // blank included.
    if (i > 0 && (n - i) % 3 == 0) {
      out.push_back(' ');
    }
    out.push_back(digits[i]);
  }
  out.push_back(' ');
  return out;
}

std::string Extansions::Division(int number1, int stepen) {
  std::int64_t divisor = 1;
  for (int i = 1; i < stepen; ++i) {
    divisor *= 10;
    // Leaving the loop here also keeps the divisor from overflowing 64 bits when stepen is large.
    if (divisor > std::numeric_limits<int>::max()) {
      return FloatText(0.0f);
    }
  }
  // TenthsText divides by the last 10, so the result is number1 / 10^stepen cut to one decimal:
  // 1234 with stepen 2 is 1234 / 10 = 123, shown as "12.3".
  return TenthsText(static_cast<std::int64_t>(number1) / divisor);
}

bool Extansions::IsEqZero(float thisNumber, float _eps) { return std::fabs(thisNumber) <= _eps; }
bool Extansions::IsEqFloat(float thisNumber, float number, float _eps) {
  // The epsilon is absolute. For values of 16 and above, neighbouring floats lie more than 1e-6
  // apart, so the default there amounts to exact equality.
  return std::fabs(thisNumber - number) <= _eps;
}
bool Extansions::CompareVector3(const engine::Vector3& vector, const engine::Vector3& otherVector,
                                float _eps) {
  // Each axis is tested alone, so the tolerance is a box and not a distance.
  return IsEqFloat(vector.x, otherVector.x, _eps) && IsEqFloat(vector.y, otherVector.y, _eps) &&
         IsEqFloat(vector.z, otherVector.z, _eps);
}
float Extansions::DistanceTo(float thisValue, float value) { return std::fabs(thisValue - value); }
float Extansions::ClampMax(float value, float maxValue) {
  return value > maxValue ? maxValue : value;
}
float Extansions::ClampMin(float value, float minValue) {
  return value < minValue ? minValue : value;
}
float Extansions::PercentFromSize(float currentVisualSize, float minSize, float maxSize) {
  // The result is not clamped: in 10..20, 15 gives 0.5 and 25 gives 1.5. The two bounds must
  // differ, as their difference is the divisor.
  return (currentVisualSize - minSize) / (maxSize - minSize);
}
float Extansions::SizeFromPercent(float percentCurrentSize, float minSize, float maxSize) {
  return minSize + (maxSize - minSize) * percentCurrentSize;
}
float Extansions::ProjectSize(float size, float minSelfSize, float maxSelfSize, float minOtherSize,
                              float maxOtherSize) {
  // Goes through the fraction: 15 in 10..20 is 0.5, which in 100..200 is 150. Sizes outside the
  // first range land outside the second.
  return SizeFromPercent(PercentFromSize(size, minSelfSize, maxSelfSize), minOtherSize,
                         maxOtherSize);
}

engine::Vector3 Extansions::ClampMagnitude(const engine::Vector3& vector, float min, float max) {
  engine::Vector3 v = vector;
  // The upper limit is applied before the lower one. With max 2.5, (3, 4, 0) of length 5 becomes
  // (1.5, 2, 0).
  if (engine::math::Magnitude(v) > max) {
    v = engine::math::Normalize(v) * max;
  }
  if (engine::math::Magnitude(v) < min) {
    v = engine::math::Normalize(v) * min;
  }
  return v;
}

engine::Vector3 Extansions::ClampVector(const engine::Vector3& vector, const engine::Vector3& min,
                                        const engine::Vector3& max) {
  const auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  return {clamp(vector.x, min.x, max.x), clamp(vector.y, min.y, max.y),
          clamp(vector.z, min.z, max.z)};
}

engine::Vector3 Extansions::GetRandomPositionInside(const engine::Vector3& position,
                                                    const engine::Vector3& size) {
  return OnRunning(
      "Extansions::GetRandomPositionInside",
      [&](engine::Context& c) { return GetRandomPositionInside(position, size, c.random()); },
      position - size * 0.5f);
}

engine::Vector3 Extansions::GetRandomPositionInside(const engine::Vector3& position,
                                                    const engine::Vector3& size,
                                                    engine::Random& random) {
  // The position is the centre of the box and size its full extent. The draws run x, y, z; another
  // order would give a different point for the same generator state.
  const engine::Vector3 half = size * 0.5f;
  const float x = random.Range(position.x - half.x, position.x + half.x);
  const float y = random.Range(position.y - half.y, position.y + half.y);
  const float z = random.Range(position.z - half.z, position.z + half.z);
  return {x, y, z};
}

engine::Vector3 Extansions::ToNormalRotation(const engine::Vector3& rotation,
                                             float leftEgeIntervel) {
  return {Wrap360(rotation.x, leftEgeIntervel), Wrap360(rotation.y, leftEgeIntervel),
          Wrap360(rotation.z, leftEgeIntervel)};
}

float Extansions::ToNormalCoordinates(float coordinates, float leftEdgeInterval) {
  return Wrap360(coordinates, leftEdgeInterval);
}

float Extansions::ProjectDrag(const engine::Vector3& vector,
                              const engine::Vector3& projectedSpace) {
  const float sqrMag = glm::dot(projectedSpace, projectedSpace);
  // No positive float is below denorm_min, so this catches just a squared length of 0, which would
  // otherwise be a divisor.
  if (sqrMag < std::numeric_limits<float>::denorm_min()) {
    return 0.0f;
  }
  const engine::Vector3 p = projectedSpace * (glm::dot(vector, projectedSpace) / sqrMag);
  // Returns the signed sum of the projection's components, not its length. The length of
  // projectedSpace cancels out.
  return p.x + p.y + p.z;
}

float Extansions::ProjectDrag(const engine::Vector2& vector,
                              const engine::Vector2& projectedSpace) {
  const float sqrMag = glm::dot(projectedSpace, projectedSpace);
  if (sqrMag < std::numeric_limits<float>::denorm_min()) {
    return 0.0f;
  }
  const engine::Vector2 p = projectedSpace * (glm::dot(vector, projectedSpace) / sqrMag);
  // For example, (3, 4) on (1, 1) projects to (3.5, 3.5) and gives 7.
  return p.x + p.y;
}

std::vector<float> Extansions::coefPloskost(const engine::Vector3& point,
                                            const engine::Vector3& normVector) {
  // The coefficients A, B, C, D of Ax + By + Cz + D = 0. Point (0, 2, 0) with normal (0, 1, 0)
  // gives 0, 1, 0, -2.
  return {normVector.x, normVector.y, normVector.z, -glm::dot(point, normVector)};
}

float Extansions::Distance(const engine::Vector3& point, const engine::Vector3& pointPloscost,
                           const engine::Vector3& normVector) {
  const std::vector<float> c = coefPloskost(pointPloscost, normVector);
  // Dividing by the normal's length lets it be of any length but zero.
  return std::fabs(c[0] * point.x + c[1] * point.y + c[2] * point.z + c[3]) /
         std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

float Extansions::SignedVolumeOfTriangle(const engine::Vector3& p1, const engine::Vector3& p2,
                                         const engine::Vector3& p3) {
  const float v321 = p3.x * p2.y * p1.z;
  const float v231 = p2.x * p3.y * p1.z;
  const float v312 = p3.x * p1.y * p2.z;
  const float v132 = p1.x * p3.y * p2.z;
  const float v213 = p2.x * p1.y * p3.z;
  const float v123 = p1.x * p2.y * p3.z;
  // The volume of the tetrahedron formed with the origin; its sign follows the winding. The three
  // unit axis points in x, y, z order give +1/6.
  return (1.0f / 6.0f) * (-v321 + v231 + v312 - v132 - v213 + v123);
}

float Extansions::Volume(const std::vector<engine::Vector3>& vertices,
                         const std::vector<int>& triangles) {
  float sum = 0.0f;
  const auto at = [&vertices](int index) -> const engine::Vector3& {
    if (index < 0) {
      throw std::out_of_range("Volume: negative vertex index");
    }
    return vertices.at(static_cast<std::size_t>(index));
  };
  // Writing i + 2 on the left avoids subtracting from an unsigned size, which would wrap for an
  // empty list.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    sum += SignedVolumeOfTriangle(at(triangles[i]), at(triangles[i + 1]), at(triangles[i + 2]));
  }
  // For a closed, consistently wound mesh the parts outside it cancel, and the absolute value
  // makes the winding direction irrelevant.
  return std::fabs(sum);
}

}  // namespace towline
