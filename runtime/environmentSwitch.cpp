/*
 * Scans the environment texts in order; the first that matches the name settles the answer, even
 * when that answer is absent.
 */
#include "runtime/environmentSwitch.h"

namespace daycount {

SwitchValue findSwitch(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& text : environment) {
    if (text.size() < name.size() || std::string_view(text).substr(0, name.size()) != name) {
      continue;
    }
    if (text.size() == name.size()) return SwitchValue::absent;  // the bare name
    const char ender = text[name.size()];
    // A longer name is passed over: "VGAX=Y" does not answer for "VGA".
    if (ender != '=' && ender != ' ') continue;
    if (text.size() == name.size() + 1) return SwitchValue::absent;
    switch (text[name.size() + 1]) {
      case 'T':
      case 't':
      case 'Y':
      case 'y': return SwitchValue::yes;
      case 'F':
      case 'f':
      case 'N':
      case 'n': return SwitchValue::no;
      // With "VGA=1" ahead of "VGA=Y", the result is absent: the later text is not reached.
      default: return SwitchValue::absent;
    }
  }
  return SwitchValue::absent;
}

}  // namespace daycount
