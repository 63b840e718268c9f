/*
 * Looks a character up in a constant table of key positions and returns the character together
 * with the scan code of its key.
 */
#include "us_keys.h"

namespace tempora {

namespace {

struct KeyPosition {
    std::uint8_t scanCode;
    char plain;
    char shifted;
};

// The printable keys of a US keyboard, by position.
constexpr KeyPosition usPositions[] = {
    {0x29, '`', '~'},  {0x02, '1', '!'},  {0x03, '2', '@'},  {0x04, '3', '#'},
    {0x05, '4', '$'},  {0x06, '5', '%'},  {0x07, '6', '^'},  {0x08, '7', '&'},
    {0x09, '8', '*'},  {0x0A, '9', '('},  {0x0B, '0', ')'},  {0x0C, '-', '_'},
    {0x0D, '=', '+'},  {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},  {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '[', '{'},
    {0x1B, ']', '}'},  {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},  {0x20, 'd', 'D'},
    {0x21, 'f', 'F'},  {0x22, 'g', 'G'},  {0x23, 'h', 'H'},  {0x24, 'j', 'J'},
    {0x25, 'k', 'K'},  {0x26, 'l', 'L'},  {0x27, ';', ':'},  {0x28, '\'', '"'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'},  {0x32, 'm', 'M'},
    {0x33, ',', '<'},  {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', ' '},
};

} // namespace

std::optional<PcKey> usKeyForCharacter(char c) {
    for (const KeyPosition& k : usPositions) {
        // Both cases share a position: 'a' gives code 97 and 'A' code 65, each with scan code
        // 0x1E. No character stands in two entries, so the table's order doesn't affect the
        // result.
        if (k.plain == c || k.shifted == c) return PcKey{static_cast<std::uint8_t>(c), k.scanCode};
    }
    // Reached for control characters such as Enter, Tab and Escape, and for anything outside
    // ASCII; space to '~' is covered in full.
    return std::nullopt;
}

} // namespace tempora
