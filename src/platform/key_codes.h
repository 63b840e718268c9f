// The PC keyboard codes the program tests for: set-1 scan codes of key positions and the
// character codes of the keys that type a control character.
#pragma once

#include <cstdint>

namespace tempora {

namespace scan {
constexpr std::uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39;
constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F10 = 0x44,
                       F11 = 0x57, F12 = 0x58;
constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Centre = 0x4C,
                       Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
constexpr std::uint8_t KeypadMinus = 0x4A, KeypadPlus = 0x4E, KeypadStar = 0x37;
} // namespace scan

namespace charcode {
constexpr std::uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
} // namespace charcode

} // namespace tempora
