/*
 * Turns one console key event into at most one BIOS key. The tests run from the most specific to
 * the most general: modifier keys alone, Alt combinations, keys known by their virtual key, and
 * last the character. The order matters, since an event can satisfy several of them and the first
 * match decides.
 */
#include "platform/windows/consoleKeys.h"

#include <windows.h>

#include "platform/biosKeys.h"
#include "platform/codePage437.h"

namespace daycount::platform {

namespace {

struct NamedKey {
  std::uint16_t virtualKey;
  std::uint8_t scan;
};
constexpr NamedKey namedKeys[] = {
    {VK_LEFT, scanCode::left},     {VK_RIGHT, scanCode::right}, {VK_UP, scanCode::up},
    {VK_DOWN, scanCode::down},     {VK_HOME, scanCode::home},   {VK_END, scanCode::end},
    {VK_INSERT, scanCode::insert}, {VK_DELETE, scanCode::del},  {VK_PRIOR, scanCode::pageUp},
    {VK_NEXT, scanCode::pageDown}, {VK_F1, scanCode::f1},       {VK_F2, scanCode::f2},
    {VK_F3, scanCode::f3},         {VK_F4, scanCode::f4},       {VK_F5, scanCode::f5},
    {VK_F6, scanCode::f6},         {VK_F7, scanCode::f7},       {VK_F8, scanCode::f8},
    {VK_F9, scanCode::f9},         {VK_F10, scanCode::f10},     {VK_F11, scanCode::f11},
    {VK_F12, scanCode::f12},
};

constexpr std::uint16_t modifierKeys[] = {
    VK_SHIFT, VK_CONTROL, VK_MENU,   VK_CAPITAL,  VK_NUMLOCK,  VK_SCROLL, VK_LWIN,
    VK_RWIN,  VK_LSHIFT,  VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU,  VK_RMENU,
};

// Ctrl with a letter arrives here as a control character, so Ctrl+H (8) gives Backspace and Ctrl+M
// (13) gives Enter, while Ctrl+C stays the plain byte 3.
std::optional<Key> characterKey(char16_t character) {
  switch (character) {
    case 8:
    case 127: return backspaceKey;
    case 13: return enterKey;
    case 10: return ctrlEnterKey;
    case 27: return escKey;
    default: break;
  }
  if (character >= 1 && character <= 127) return Key{static_cast<std::uint8_t>(character), 0};
  if (const auto byte = codePage437Byte(character)) return Key{*byte, 0};
  return std::nullopt;
}

}  // namespace

std::optional<Key> consoleKey(const ConsoleKeyEvent& event) {
  const bool ctrl = (event.controlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (event.controlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // Comes before the Alt test: pressing Alt alone already reports Alt as held, and would otherwise
  // count as a key without a character.
  for (const std::uint16_t modifier : modifierKeys) {
    if (event.virtualKey == modifier) return std::nullopt;
  }
  // AltGr reports Ctrl and Alt together. With the character "@" it passes on to the character
  // lookup, but with character 0 it ends here like plain Alt.
  if (alt && !(ctrl && event.character != 0)) return noCharacterKey;
  switch (event.virtualKey) {
    case VK_RETURN: return ctrl ? ctrlEnterKey : enterKey;
    case VK_BACK: return backspaceKey;
    case VK_ESCAPE: return escKey;
    default: break;
  }
  for (const NamedKey& named : namedKeys) {
    if (event.virtualKey == named.virtualKey) return Key{0, named.scan};
  }
  return characterKey(event.character);
}

}  // namespace daycount::platform
