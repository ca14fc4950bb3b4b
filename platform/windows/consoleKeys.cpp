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
    {VK_LEFT, 0x4B}, {VK_RIGHT, 0x4D},  {VK_UP, 0x48},     {VK_DOWN, 0x50},  {VK_HOME, 0x47},
    {VK_END, 0x4F},  {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_PRIOR, 0x49}, {VK_NEXT, 0x51},
    {VK_F1, 0x3B},   {VK_F2, 0x3C},     {VK_F3, 0x3D},     {VK_F4, 0x3E},    {VK_F5, 0x3F},
    {VK_F6, 0x40},   {VK_F7, 0x41},     {VK_F8, 0x42},     {VK_F9, 0x43},    {VK_F10, 0x44},
    {VK_F11, 0x85},  {VK_F12, 0x86},
};

constexpr std::uint16_t modifierKeys[] = {
    VK_SHIFT, VK_CONTROL, VK_MENU,   VK_CAPITAL,  VK_NUMLOCK,  VK_SCROLL, VK_LWIN,
    VK_RWIN,  VK_LSHIFT,  VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU,  VK_RMENU,
};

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
  for (const std::uint16_t modifier : modifierKeys) {
    if (event.virtualKey == modifier) return std::nullopt;
  }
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
