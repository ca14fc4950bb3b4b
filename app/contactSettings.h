// The contact of the closing line. Change them here and nowhere else.
#pragma once

#include <string_view>

namespace daycount {

inline constexpr std::string_view contactAddress = "daycount@example.org";
inline constexpr std::string_view contactName = "daycount maintainers";

}  // namespace daycount
