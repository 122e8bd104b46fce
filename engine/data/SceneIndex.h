// A build-list index held in data. Data may write it as the index or as a
// scene's name (its file name without folder and extension); a name is
// looked up in the build list when the data loads, and one the list lacks
// fails the load. Written back, it is the index.
#pragma once

namespace engine {

struct SceneIndex {
  int value = 0;

  SceneIndex() = default;
  SceneIndex(int index) : value(index) {}  // NOLINT(google-explicit-constructor)
  operator int() const { return value; }   // NOLINT(google-explicit-constructor)
};

}  // namespace engine
