// Attributes that carry data for editor tools; the game itself reads none.
#pragma once

#include <string>
#include <vector>

namespace towline {

struct EditorButtonAttribute {
  std::string name;
};

struct MethodButtonList {
  std::string header;
  std::vector<std::string> methods;
};

struct ReadOnlyAttribute {
  std::string toolTip;
};

struct RequirableAttribute {};

}  // namespace towline
