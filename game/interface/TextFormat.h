// Display formats with one placeholder: every "{0}" of the format stands for
// the value.
#pragma once

#include <string>
#include <string_view>

namespace towline {

std::string FormatText(std::string_view format, std::string_view value);
std::string FormatText(std::string_view format, int value);

}  // namespace towline
