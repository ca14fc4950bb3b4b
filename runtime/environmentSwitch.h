// The environment switches read at start: "87", "CGASNOWCHK", "HERC", "VGA".
// A switch matches a text whose first characters are its name byte for byte,
// followed by "=", a blank or the text's end; the one character after the
// "=" or blank, folded to upper case, decides: T or Y yes, F or N no.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace daycount {

enum class SwitchValue : unsigned char { absent, yes, no };

SwitchValue findSwitch(const std::vector<std::string>& environment, std::string_view name);

}  // namespace daycount
