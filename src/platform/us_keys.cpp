#include "us_keys.h"

#include <cctype>
#include <cstring>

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

struct NamedKey {
    const char* name;
    PcKey key;
};

constexpr NamedKey namedKeys[] = {
    {"Up", {0, scan::Up}},       {"Down", {0, scan::Down}},   {"Left", {0, scan::Left}},
    {"Right", {0, scan::Right}}, {"Enter", {13, scan::Enter}}, {"Esc", {27, scan::Esc}},
    {"Space", {32, scan::Space}}, {"Tab", {9, scan::Tab}},    {"Backspace", {8, scan::Backspace}},
    {"Home", {0, scan::Home}},   {"End", {0, scan::End}},     {"PgUp", {0, scan::PgUp}},
    {"PgDn", {0, scan::PgDn}},   {"Ins", {0, scan::Ins}},     {"Del", {0, scan::Del}},
};

} // namespace

std::optional<PcKey> usKeyForCharacter(char c) {
    for (const KeyPosition& k : usPositions) {
        if (k.plain == c || k.shifted == c) return PcKey{static_cast<std::uint8_t>(c), k.scanCode};
    }
    return std::nullopt;
}

char usCharacterForScanCode(std::uint8_t scanCode) {
    for (const KeyPosition& k : usPositions) {
        if (k.scanCode == scanCode) return k.plain;
    }
    return 0;
}

std::optional<PcKey> keyForWord(std::string_view word) {
    if (word.size() == 1) {
        char c = word[0];
        if (c > ' ' && c < 127) return usKeyForCharacter(c);
        return std::nullopt;
    }
    for (const NamedKey& k : namedKeys) {
        if (word == k.name) return k.key;
    }
    if (word.size() >= 2 && word[0] == 'F') {
        int n = 0;
        for (char c : word.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
            if (n > 12) return std::nullopt;
        }
        if (word[1] == '0' || n < 1) return std::nullopt;
        if (n <= 10) return PcKey{0, static_cast<std::uint8_t>(scan::F1 + n - 1)};
        return PcKey{0, n == 11 ? scan::F11 : scan::F12};
    }
    for (const char* prefix : {"Ctrl+", "Alt+"}) {
        std::size_t len = std::strlen(prefix);
        if (word.size() != len + 1 || word.substr(0, len) != prefix) continue;
        char c = word[len];
        bool letter = std::isalpha(static_cast<unsigned char>(c));
        bool digit = std::isdigit(static_cast<unsigned char>(c));
        if (!letter && !digit) return std::nullopt;
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::optional<PcKey> k = usKeyForCharacter(lower);
        if (!k) return std::nullopt;
        // Ctrl+letter types 1..26; Alt combinations and Ctrl+digit type nothing.
        k->charCode = (prefix[0] == 'C' && letter) ? static_cast<std::uint8_t>(lower - 'a' + 1) : 0;
        return k;
    }
    return std::nullopt;
}

} // namespace tempora
