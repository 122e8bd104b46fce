// The framework's static helpers: money and time texts, float comparisons
// with an epsilon, one-sided clamps and range mappings, vector and plane
// geometry, random picks and an ordering by ratio.
//
// Choices and mends:
//  - Float text is the shortest text that reads back to the same float, with
//    a decimal point whatever the locale (std::to_chars).
//  - ToShortNumberName works in 64 bits, so the smallest int gives "-2.1B"
//    instead of overflowing when its sign is taken.
//  - Division's divisor is 10^(stepen - 1) truncated; a stepen below 1 (a
//    divisor that would truncate to 0) divides by 1, and a divisor beyond
//    the int range gives a quotient of 0.
//  - The angle wraps are closed-form: the result is what repeated turns of
//    360 give, without looping; a non-finite angle gives the left edge.
//  - GetRandom of an empty sequence throws std::out_of_range.
//  - The random helpers draw from the generator passed in, else from the
//    running context's; with none running they give the lowest draw (the
//    first item, the lower corner) after an error line.
//  - SetDissolve's tween targets the material: it dies with it, and the
//    material's running tweens are killed first.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/Interval.h"
#include "game/foundation/Statics.h"

namespace engine {
class Animation;
class Animator;
class Material;
class Mesh;
class ParticleSystem;
}  // namespace engine

namespace towline {

class Extansions {
 public:
  // Texts.
  static std::string ToShortNumberName(int number);
  static std::string ToMinutsAndSecondsFormat(int time);
  static std::string ToTimeFormat(int time, std::string_view format = "mm:ss");
  static std::string ToString(int value, int minNumberLength);
  static std::string ToFormatString(int number);
  static std::string Division(int number1, int stepen);
  // The shortest float text that reads back exactly, locale-free.
  static std::string FloatText(float value);

  // Numbers.
  static bool IsEqZero(float thisNumber, float _eps = 1e-6f);
  static bool IsEqFloat(float thisNumber, float number, float _eps = 1e-6f);
  static bool CompareVector3(const engine::Vector3& vector, const engine::Vector3& otherVector,
                             float _eps = 1e-6f);
  static float DistanceTo(float thisValue, float value);
  static float ClampMax(float value, float maxValue);
  static float ClampMin(float value, float minValue);
  static float PercentFromSize(float currentVisualSize, float minSize, float maxSize);
  static float SizeFromPercent(float percentCurrentSize, float minSize, float maxSize);
  static float ProjectSize(float size, float minSelfSize, float maxSelfSize, float minOtherSize,
                           float maxOtherSize);

  // Vectors and geometry.
  static engine::Vector3 ClampMagnitude(const engine::Vector3& vector, float min, float max);
  static engine::Vector3 ClampVector(const engine::Vector3& vector, const engine::Vector3& min,
                                     const engine::Vector3& max);
  static engine::Vector3 GetRandomPositionInside(const engine::Vector3& position,
                                                 const engine::Vector3& size);
  static engine::Vector3 GetRandomPositionInside(const engine::Vector3& position,
                                                 const engine::Vector3& size,
                                                 engine::Random& random);
  static engine::Vector3 ToNormalRotation(const engine::Vector3& rotation,
                                          float leftEgeIntervel = 0.0f);
  static float ToNormalCoordinates(float coordinates, float leftEdgeInterval = 0.0f);
  static float ProjectDrag(const engine::Vector3& vector, const engine::Vector3& projectedSpace);
  static float ProjectDrag(const engine::Vector2& vector, const engine::Vector2& projectedSpace);
  static std::vector<float> coefPloskost(const engine::Vector3& point,
                                         const engine::Vector3& normVector);
  static float Distance(const engine::Vector3& point, const engine::Vector3& pointPloscost,
                        const engine::Vector3& normVector);
  static float SignedVolumeOfTriangle(const engine::Vector3& p1, const engine::Vector3& p2,
                                      const engine::Vector3& p3);
  // Triangles are vertex indices taken three at a time; a trailing partial
  // triangle is ignored and an index outside the vertices throws
  // std::out_of_range.
  static float Volume(const std::vector<engine::Vector3>& vertices,
                      const std::vector<int>& triangles);
  static float Volume(const engine::Mesh& mesh);

  // Null-safe players; a missing target does nothing (SafePlay with a name
  // logs the error line "animation == null").
  static void SafePlay(const engine::Ref<engine::Animation>& animation,
                       std::string_view animationName);
  static void SafePlay(const engine::Ref<engine::Animation>& animation);
  static void SafeStop(const engine::Ref<engine::Animation>& animation);
  static void SafeStop(const engine::Ref<engine::Animation>& animation,
                       std::string_view animationName);
  static void SafePlay(const engine::Ref<engine::ParticleSystem>& particles);
  static void SafeStop(const engine::Ref<engine::ParticleSystem>& particles);
  static void SafeAnimatorTrigger(const engine::Ref<engine::Animator>& animator,
                                  std::string_view triggerParameter);
  // Kills without completing (no completion callback runs).
  static void SafeKill(engine::TweenRef tween);
  // Kills the material's dissolve tween, then tweens "_Dissolve" to 0 when
  // active, else to 1, over `duration` seconds, linear.
  static void SetDissolve(const std::shared_ptr<engine::Material>& material, bool isActive,
                          float duration);

  // Components and sequences.
  template <class T>
  static T& CheckAndAddComponent(engine::GameObject& object) {
    if (T* found = object.GetComponent<T>()) {
      return *found;
    }
    return object.AddComponent<T>();
  }

  template <class Seq>
  static auto GetRandom(const Seq& sequence) -> typename Seq::value_type {
    const int count = ItemCount(sequence);
    return ItemAt(sequence, OnRunning("Extansions::GetRandom", [count](engine::Context& c) {
                    return c.random().Range(0, count);
                  }));
  }
  template <class Seq>
  static auto GetRandom(const Seq& sequence, engine::Random& random) -> typename Seq::value_type {
    return ItemAt(sequence, random.Range(0, ItemCount(sequence)));
  }

  template <class Seq>
  static bool IsNullOrEmpty(const Seq* sequence) {
    return sequence == nullptr || std::size(*sequence) == 0;
  }
  template <class Seq>
  static bool IsNullOrEmpty(const Seq& sequence) {
    return std::size(sequence) == 0;
  }

  // n - 1 bubble passes; neighbours swap when the later key is at least
  // `part` times the earlier one, or when the earlier key is zero within
  // 1e-6. With part 1 this sorts by descending key.
  template <class Seq, class Key>
  static auto OrderByPart(const Seq& source, Key keySelector, float part)
      -> std::vector<typename Seq::value_type> {
    std::vector<typename Seq::value_type> list(std::begin(source), std::end(source));
    const std::size_t n = list.size();
    for (std::size_t j = 1; j < n; ++j) {
      for (std::size_t i = 1; i <= n - j; ++i) {
        const float previous = static_cast<float>(keySelector(list[i - 1]));
        const float current = static_cast<float>(keySelector(list[i]));
        if (IsEqZero(previous) || part <= current / previous) {
          std::swap(list[i - 1], list[i]);
        }
      }
    }
    return list;
  }

 private:
  template <class Seq>
  static int ItemCount(const Seq& sequence) {
    const auto count = static_cast<int>(std::size(sequence));
    if (count == 0) {
      throw std::out_of_range("GetRandom: the sequence is empty");
    }
    return count;
  }
  template <class Seq>
  static auto ItemAt(const Seq& sequence, int index) -> typename Seq::value_type {
    auto it = std::begin(sequence);
    std::advance(it, index);
    return *it;
  }
};

}  // namespace towline
