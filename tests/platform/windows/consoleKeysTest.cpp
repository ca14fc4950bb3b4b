/*
 * Checks how one Windows console key event, given as a virtual key, a character and the state of
 * the control keys, becomes the program's key or no key. A single table holds the events with the
 * keys expected, and each row is its own call of consoleKey, so no console window or input queue
 * is needed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/consoleKeys.h"
#include "tests/support/pcKeys.h"

namespace daycount::platform {
namespace {

using namespace testKeys;

constexpr DWORD leftCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD leftAlt = LEFT_ALT_PRESSED;
// Windows reports AltGr as right Alt with left Ctrl, so both bits are set. The table needs this to
// tell AltGr+Q, which gives '@', from left Alt+X, which gives noCharacter.
constexpr DWORD altGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

TEST(ConsoleKeys, EventsBecomeTheKeysOfTheKeyTable) {
  struct Case {
    const char* label;
    ConsoleKeyEvent event;
    // Empty where the event must give no key, as for Shift alone.
    std::optional<Key> key;
  };
  // Neither the virtual key nor the character decides alone. Character 0 gives an arrow with
  // VK_LEFT but nothing with VK_SHIFT, and character 127 gives backspace from VK_BACK and VK_OEM_2
  // alike. Characters beyond ASCII are expected as code page bytes, so é is 0x82.
  const Case cases[] = {
      {"Enter", {VK_RETURN, u'\r', 0}, enter},
      {"Ctrl+Enter", {VK_RETURN, u'\n', leftCtrl}, ctrlEnter},
      {"Backspace", {VK_BACK, u'\b', 0}, backspace},
      {"Ctrl+Backspace sends DEL", {VK_BACK, 127, leftCtrl}, backspace},
      {"DEL from a key that is not Backspace",
       {VK_OEM_2, 127, leftCtrl | SHIFT_PRESSED},
       backspace},
      {"Esc with its character", {VK_ESCAPE, 27, 0}, esc},
      {"Esc as wine reports it", {VK_ESCAPE, 0, 0}, esc},
      {"Left", {VK_LEFT, 0, 0}, leftArrow},
      {"Right", {VK_RIGHT, 0, 0}, rightArrow},
      {"Up", {VK_UP, 0, 0}, scan(0x48)},
      {"Down", {VK_DOWN, 0, 0}, scan(0x50)},
      {"Home", {VK_HOME, 0, 0}, scan(0x47)},
      {"End", {VK_END, 0, 0}, scan(0x4F)},
      {"Insert", {VK_INSERT, 0, 0}, scan(0x52)},
      {"Delete", {VK_DELETE, 0, 0}, deleteKey},
      {"Page Up", {VK_PRIOR, 0, 0}, scan(0x49)},
      {"Page Down", {VK_NEXT, 0, 0}, scan(0x51)},
      {"F1", {VK_F1, 0, 0}, f1},
      {"F10", {VK_F10, 0, 0}, scan(0x44)},
      {"F11", {VK_F11, 0, 0}, scan(0x85)},
      {"F12", {VK_F12, 0, 0}, scan(0x86)},
      {"a letter", {'J', u'J', SHIFT_PRESSED}, Key{'J', 0}},
      {"Tab", {VK_TAB, u'\t', 0}, Key{9, 0}},
      {"Ctrl+C is the key 3", {'C', 3, leftCtrl}, Key{3, 0}},
      {"Ctrl+H is Backspace, as a terminal sends it", {'H', 8, leftCtrl}, backspace},
      {"Ctrl+J is Ctrl+Enter", {'J', 10, leftCtrl}, ctrlEnter},
      {"Ctrl+[ is Esc", {VK_OEM_4, 27, leftCtrl}, esc},
      {"a letter of the code page", {'E', u'é', 0}, Key{0x82, 0}},
      {"box drawing", {0, u'░', 0}, Key{0xB0, 0}},
      {"no-break space", {VK_SPACE, u'\u00A0', 0}, Key{0xFF, 0}},
      {"Alt with a letter", {'X', u'x', leftAlt}, noCharacter},
      {"Alt with F4", {VK_F4, 0, leftAlt}, noCharacter},
      {"AltGr with its character", {'Q', u'@', altGr}, Key{'@', 0}},
      {"a character the code page lacks", {'E', u'€', 0}, std::nullopt},
      {"a pictograph is no key", {0, u'☺', 0}, std::nullopt},
      {"half of a surrogate pair", {0, 0xD83D, 0}, std::nullopt},
      {"Shift alone", {VK_SHIFT, 0, SHIFT_PRESSED}, std::nullopt},
      {"Alt alone", {VK_MENU, 0, leftAlt}, std::nullopt},
      {"a dead key", {VK_OEM_7, 0, 0}, std::nullopt},
  };
  // A mismatch does not stop the loop, so the label is what tells the failing rows apart.
  for (const Case& c : cases) EXPECT_EQ(consoleKey(c.event), c.key) << c.label;
}

}  // namespace
}  // namespace daycount::platform
