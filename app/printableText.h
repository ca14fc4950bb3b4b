// Text from outside (an argument, a file name, a field of a request) made safe
// for a terminal: every byte outside printable ASCII is written as \xHH, never
// as itself, so that none can act as a control code.
#pragma once

#include <string>
#include <string_view>

namespace daycount {

void appendPrintable(std::string& text, std::string_view bytes);
std::string printable(std::string_view bytes);
// printable between single quotes, as a message names an argument or a file.
std::string quotedPrintable(std::string_view bytes);

}  // namespace daycount
