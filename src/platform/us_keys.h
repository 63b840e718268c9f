// PC set-1 scan codes and what the keys type on a US layout. Shared by the script words
// and the window's key translation, so both give the same codes for the same key.
#pragma once

#include <optional>
#include <string_view>

#include "key_queue.h"

namespace tempora {

namespace scan {
constexpr std::uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39;
constexpr std::uint8_t F1 = 0x3B, F10 = 0x44, F11 = 0x57, F12 = 0x58;
constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Centre = 0x4C,
                       Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52,
                       Del = 0x53;
constexpr std::uint8_t KeypadMinus = 0x4A, KeypadPlus = 0x4E, KeypadStar = 0x37;
} // namespace scan

// The key that types c on a US layout (Shift included where c needs it): its scan code
// and c itself. nullopt for characters no key types.
std::optional<PcKey> usKeyForCharacter(char c);

// The unshifted character of a US-layout key position (letters lower case), or 0.
char usCharacterForScanCode(std::uint8_t scanCode);

// A key word of the script driver ("F5", "Enter", "c", "C", "Ctrl+X", "Alt+3", ...).
std::optional<PcKey> keyForWord(std::string_view word);

} // namespace tempora
