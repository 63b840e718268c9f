#include "web_keys.h"

#include "platform/key_codes.h"

namespace tempora {

namespace {

struct ScanCodeEntry {
    std::string_view code;
    std::uint8_t pc;
};

// Every key of a PC keyboard by position, under the names of KeyboardEvent.code. Keys that
// exist twice (the two Ctrl, the two Enter, the grey and the keypad cursor keys) share their
// code, as the E0 prefix is not part of what the program sees.
constexpr ScanCodeEntry scanCodes[] = {
    {"Escape", 0x01},        {"Digit1", 0x02},        {"Digit2", 0x03},
    {"Digit3", 0x04},        {"Digit4", 0x05},        {"Digit5", 0x06},
    {"Digit6", 0x07},        {"Digit7", 0x08},        {"Digit8", 0x09},
    {"Digit9", 0x0A},        {"Digit0", 0x0B},        {"Minus", 0x0C},
    {"Equal", 0x0D},         {"Backspace", 0x0E},     {"Tab", 0x0F},
    {"KeyQ", 0x10},          {"KeyW", 0x11},          {"KeyE", 0x12},
    {"KeyR", 0x13},          {"KeyT", 0x14},          {"KeyY", 0x15},
    {"KeyU", 0x16},          {"KeyI", 0x17},          {"KeyO", 0x18},
    {"KeyP", 0x19},          {"BracketLeft", 0x1A},   {"BracketRight", 0x1B},
    {"Enter", 0x1C},         {"NumpadEnter", 0x1C},   {"ControlLeft", 0x1D},
    {"ControlRight", 0x1D},  {"KeyA", 0x1E},          {"KeyS", 0x1F},
    {"KeyD", 0x20},          {"KeyF", 0x21},          {"KeyG", 0x22},
    {"KeyH", 0x23},          {"KeyJ", 0x24},          {"KeyK", 0x25},
    {"KeyL", 0x26},          {"Semicolon", 0x27},     {"Quote", 0x28},
    {"Backquote", 0x29},     {"ShiftLeft", 0x2A},     {"Backslash", 0x2B},
    {"KeyZ", 0x2C},          {"KeyX", 0x2D},          {"KeyC", 0x2E},
    {"KeyV", 0x2F},          {"KeyB", 0x30},          {"KeyN", 0x31},
    {"KeyM", 0x32},          {"Comma", 0x33},         {"Period", 0x34},
    {"Slash", 0x35},         {"NumpadDivide", 0x35},  {"ShiftRight", 0x36},
    {"NumpadMultiply", 0x37}, {"PrintScreen", 0x37},  {"AltLeft", 0x38},
    {"AltRight", 0x38},      {"Space", 0x39},         {"CapsLock", 0x3A},
    {"F1", 0x3B},            {"F2", 0x3C},            {"F3", 0x3D},
    {"F4", 0x3E},            {"F5", 0x3F},            {"F6", 0x40},
    {"F7", 0x41},            {"F8", 0x42},            {"F9", 0x43},
    {"F10", 0x44},           {"NumLock", 0x45},       {"Pause", 0x45},
    {"ScrollLock", 0x46},    {"Numpad7", 0x47},       {"Home", 0x47},
    {"Numpad8", 0x48},       {"ArrowUp", 0x48},       {"Numpad9", 0x49},
    {"PageUp", 0x49},        {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},
    {"ArrowLeft", 0x4B},     {"Numpad5", 0x4C},       {"Numpad6", 0x4D},
    {"ArrowRight", 0x4D},    {"NumpadAdd", 0x4E},     {"Numpad1", 0x4F},
    {"End", 0x4F},           {"Numpad2", 0x50},       {"ArrowDown", 0x50},
    {"Numpad3", 0x51},       {"PageDown", 0x51},      {"Numpad0", 0x52},
    {"Insert", 0x52},        {"NumpadDecimal", 0x53}, {"Delete", 0x53},
    {"IntlBackslash", 0x56}, {"F11", 0x57},           {"F12", 0x58},
    {"NumpadEqual", 0x59},   {"MetaLeft", 0x5B},      {"OSLeft", 0x5B},
    {"MetaRight", 0x5C},     {"OSRight", 0x5C},       {"ContextMenu", 0x5D},
    {"Power", 0x5E},         {"Sleep", 0x5F},         {"F13", 0x64},
    {"F14", 0x65},           {"F15", 0x66},           {"F16", 0x67},
    {"F17", 0x68},           {"F18", 0x69},           {"F19", 0x6A},
    {"F20", 0x6B},           {"F21", 0x6C},           {"F22", 0x6D},
    {"F23", 0x6E},           {"KanaMode", 0x70},      {"IntlRo", 0x73},
    {"F24", 0x76},           {"Convert", 0x79},       {"NonConvert", 0x7B},
    {"IntlYen", 0x7D},       {"NumpadComma", 0x7E},
};

// Shift, Ctrl, Alt, the Meta keys and the three locks change other keys; pressed alone
// they put nothing in a PC's keyboard buffer.
bool isModifierKey(std::string_view code) {
    constexpr std::string_view modifiers[] = {
        "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
        "MetaLeft",  "MetaRight",  "OSLeft",      "OSRight",      "CapsLock", "NumLock",
        "ScrollLock",
    };
    for (std::string_view m : modifiers) {
        if (code == m) return true;
    }
    return false;
}

// Keys whose character is the same on every layout and with Shift or Ctrl.
char fixedCharacter(std::string_view code) {
    struct Fixed {
        std::string_view code;
        char c;
    };
    constexpr Fixed fixed[] = {
        {"Enter", charcode::Enter}, {"NumpadEnter", charcode::Enter}, {"Escape", charcode::Esc},
        {"Backspace", charcode::Backspace}, {"Tab", charcode::Tab}, {"Space", charcode::Space},
        {"NumpadDivide", '/'},  {"NumpadMultiply", '*'}, {"NumpadSubtract", '-'},
        {"NumpadAdd", '+'},     {"NumpadEqual", '='},
    };
    for (const Fixed& f : fixed) {
        if (f.code == code) return f.c;
    }
    return 0;
}

// The digit of a keypad digit key ("Numpad0".."Numpad9"), '.' for its decimal key, else 0.
char keypadCharacter(std::string_view code) {
    if (code == "NumpadDecimal") return '.';
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return code[6];
    return 0;
}

// What key typed as one ASCII character: 0 for a named key ("F5", "Dead"), -1 when it is
// a character outside ASCII.
int typedCharacter(std::string_view key) {
    if (key.size() == 1) {
        auto c = static_cast<unsigned char>(key[0]);
        return c >= 32 && c <= 126 ? c : -1;
    }
    // A named key is plain ASCII letters; one character beyond ASCII is two to four bytes
    // of UTF-8, the first with its top bits set.
    if (!key.empty() && (static_cast<unsigned char>(key[0]) & 0xC0) == 0xC0) {
        std::size_t n = 1;
        while (n < key.size() && (static_cast<unsigned char>(key[n]) & 0xC0) == 0x80) ++n;
        if (n == key.size()) return -1;
    }
    return 0;
}

std::uint8_t toCode(int c) { return static_cast<std::uint8_t>(c); }

} // namespace

std::uint8_t pcScanCodeForWebCode(std::string_view code) {
    for (const ScanCodeEntry& e : scanCodes) {
        if (e.code == code) return e.pc;
    }
    return 0;
}

std::optional<PcKey> translateWebKey(std::string_view code, std::string_view key,
                                     unsigned modifiers) {
    std::uint8_t scan = pcScanCodeForWebCode(code);
    if (scan == 0 || isModifierKey(code)) return std::nullopt;
    if (modifiers & webmod::Meta) return std::nullopt;
    // AltGr types the layout's third character; Windows reports it as Ctrl+Alt as well.
    if (modifiers & webmod::AltGraph) modifiers &= ~(webmod::Ctrl | webmod::Alt);
    bool ctrl = (modifiers & webmod::Ctrl) != 0;
    bool alt = (modifiers & webmod::Alt) != 0;
    bool shift = (modifiers & webmod::Shift) != 0;

    // Ctrl+Pause is Break, which a PC reports under the ScrollLock position.
    if (code == "Pause") return PcKey{0, toCode(ctrl ? 0x46 : 0x45)};
    if (alt) return PcKey{0, scan};
    // Shift+Tab is the back-tab: no character.
    if (code == "Tab" && shift) return PcKey{0, scan};
    if (char c = fixedCharacter(code)) {
        bool keypadSign = c == '/' || c == '*' || c == '-' || c == '+' || c == '=';
        return PcKey{toCode(ctrl && keypadSign ? 0 : c), scan};
    }
    if (char c = keypadCharacter(code)) {
        // With NumLock off (or Shift held) the browser names the cursor key instead.
        int typed = typedCharacter(key);
        if (ctrl || shift || typed <= 0) return PcKey{0, scan};
        // The decimal key types what the layout puts there ('.' or ',').
        bool digit = c != '.';
        if (digit && typed != c) return PcKey{0, scan};
        return PcKey{toCode(typed), scan};
    }
    int typed = typedCharacter(key);
    if (ctrl) {
        // Ctrl+letter names the letter as the layout has it; the rest types nothing.
        int c = typed >= 'A' && typed <= 'Z' ? typed - 'A' + 'a' : typed;
        return PcKey{toCode(c >= 'a' && c <= 'z' ? c - 'a' + 1 : 0), scan};
    }
    return PcKey{toCode(typed > 0 ? typed : 0), scan};
}

} // namespace tempora
