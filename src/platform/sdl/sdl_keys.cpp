#include "sdl_keys.h"

#include <cstring>

#include "platform/key_codes.h"

namespace tempora {

namespace {

// The table is read one way only, from SDL position to PC code, so several rows may share a pc
// value. If an sdl value stood in two rows, the first would win.
struct ScanCodeEntry {
    SDL_Scancode sdl;
    std::uint8_t pc;
};

// Every key of a PC keyboard by position. Keys that exist twice (the two Ctrl, the two
// Enter, the grey and the keypad cursor keys) share their code, as the E0 prefix is not
// part of what the program sees.
constexpr ScanCodeEntry scanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},       {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},            {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},            {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},            {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},            {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},            {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},       {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},          {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},            {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},            {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},            {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},            {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},            {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_KP_ENTER, 0x1C},     {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_RCTRL, 0x1D},        {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},            {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},            {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},            {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},            {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},        {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},            {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},            {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},            {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},            {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},       {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},  {SDL_SCANCODE_PRINTSCREEN, 0x37},
    {SDL_SCANCODE_LALT, 0x38},         {SDL_SCANCODE_RALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},        {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},           {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},           {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},           {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},           {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},           {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_PAUSE, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},   {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_HOME, 0x47},         {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_UP, 0x48},           {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_PAGEUP, 0x49},       {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},         {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},         {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_RIGHT, 0x4D},        {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},         {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},         {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},         {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},         {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_SYSREQ, 0x54},       {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},          {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_EQUALS, 0x59},    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},         {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_POWER, 0x5E},        {SDL_SCANCODE_SLEEP, 0x5F},
    {SDL_SCANCODE_F13, 0x64},          {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},          {SDL_SCANCODE_F16, 0x67},
    {SDL_SCANCODE_F17, 0x68},          {SDL_SCANCODE_F18, 0x69},
    {SDL_SCANCODE_F19, 0x6A},          {SDL_SCANCODE_F20, 0x6B},
    {SDL_SCANCODE_F21, 0x6C},          {SDL_SCANCODE_F22, 0x6D},
    {SDL_SCANCODE_F23, 0x6E},          {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_F24, 0x76},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_COMMA, 0x7E},
};

// Shift, Ctrl, Alt, the Windows keys and the three locks change other keys; pressed
// alone they put nothing in a PC's keyboard buffer.
bool isModifierKey(SDL_Scancode s) {
    // The test is on SDL positions, not PC codes, because NumLock and Pause share 0x45 and Pause
    // must still get through.
    switch (s) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:  case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:   case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:   case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
        return true;
    default:
        return false;
    }
}

// The keypad keys that type a digit or the decimal point only with NumLock on.
char numLockCharacter(SDL_Scancode s) {
    // The result doubles as a condition in translateKey: 0 means not such a key, while the digit
    // '0' is 48 and still counts as true.
    switch (s) {
    case SDL_SCANCODE_KP_0: return '0';
    case SDL_SCANCODE_KP_1: return '1';
    case SDL_SCANCODE_KP_2: return '2';
    case SDL_SCANCODE_KP_3: return '3';
    case SDL_SCANCODE_KP_4: return '4';
    case SDL_SCANCODE_KP_5: return '5';
    case SDL_SCANCODE_KP_6: return '6';
    case SDL_SCANCODE_KP_7: return '7';
    case SDL_SCANCODE_KP_8: return '8';
    case SDL_SCANCODE_KP_9: return '9';
    case SDL_SCANCODE_KP_PERIOD: return '.';
    default: return 0;
    }
}

// Keys whose character is the same on every layout and with Shift or Ctrl.
char fixedCharacter(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return charcode::Enter;
    case SDL_SCANCODE_ESCAPE: return charcode::Esc;
    case SDL_SCANCODE_BACKSPACE: return charcode::Backspace;
    case SDL_SCANCODE_TAB: return charcode::Tab;
    case SDL_SCANCODE_SPACE: return charcode::Space;
    case SDL_SCANCODE_KP_DIVIDE: return '/';
    case SDL_SCANCODE_KP_MULTIPLY: return '*';
    case SDL_SCANCODE_KP_MINUS: return '-';
    case SDL_SCANCODE_KP_PLUS: return '+';
    case SDL_SCANCODE_KP_EQUALS: return '=';
    default: return 0;
    }
}

// The paired text as one ASCII character: 0 when none came, -1 when it is not ASCII.
int pairedCharacter(const SdlKeyPress& p) {
    // One printable ASCII byte passes, so "a" gives 97. A UTF-8 "é" is the two bytes C3 A9, so
    // text[1] is not 0 and the result is -1. The difference between 0 and -1 matters to
    // translateKey, which falls back to the key code only for 0.
    if (p.text[0] == 0) return 0;
    auto c = static_cast<unsigned char>(p.text[0]);
    if (p.text[1] != 0 || c < 32 || c > 126) return -1;
    return c;
}

std::uint8_t toCode(int c) { return static_cast<std::uint8_t>(c); }

} // namespace

// A linear search; 0 can stand for "not found" because no row has that code.
std::uint8_t pcScanCode(SDL_Scancode scancode) {
    for (const ScanCodeEntry& e : scanCodes) {
        if (e.sdl == scancode) return e.pc;
    }
    return 0;
}

// Each rule returns as soon as it applies, so the order of the tests is the priority of the rules:
// Pause, Alt, back-tab, fixed characters, keypad digits, Ctrl, typed text and last the layout's
// key code.
std::optional<PcKey> translateKey(const SdlKeyPress& p) {
    std::uint8_t scan = pcScanCode(p.scancode);
    if (scan == 0 || isModifierKey(p.scancode)) return std::nullopt;
    bool ctrl = (p.mod & KMOD_CTRL) != 0;
    bool alt = (p.mod & KMOD_ALT) != 0;
    bool shift = (p.mod & KMOD_SHIFT) != 0;
    bool caps = (p.mod & KMOD_CAPS) != 0;
    bool numLock = (p.mod & KMOD_NUM) != 0;

    // Stands before the Alt test so that Ctrl decides the code even with Alt down. With Ctrl,
    // Pause gives 0x46, the code Scroll Lock has in the table.
    if (p.scancode == SDL_SCANCODE_PAUSE) return PcKey{0, toCode(ctrl ? 0x46 : 0x45)};
    // With Alt the scan code alone names the key: Alt+A gives character 0 and 0x1E, whatever text
    // came.
    if (alt) return PcKey{0, scan};
    // Shift+Tab is the back-tab: no character.
    if (p.scancode == SDL_SCANCODE_TAB && shift) return PcKey{0, scan};
    if (char c = fixedCharacter(p.scancode)) {
        // Looking at the character is enough to know a keypad key, since fixedCharacter returns
        // these signs for no other. Keypad plus gives '+' with 0x4E, and with Ctrl 0 with 0x4E.
        bool keypadSign = c == '/' || c == '*' || c == '-' || c == '+' || c == '=';
        return PcKey{toCode(ctrl && keypadSign ? 0 : c), scan};
    }
    if (char c = numLockCharacter(p.scancode)) {
        // Without NumLock, or with Shift or Ctrl, the key acts as its cursor key: keypad 7 gives 0
        // with 0x47, the same pair as Home.
        if (!numLock || shift || ctrl) return PcKey{0, scan};
        // The decimal key types what the layout puts there ('.' or ',').
        int typed = pairedCharacter(p);
        // Only the decimal key looks at the text: a typed ',' gives ',' with 0x53, and no text or
        // a non-ASCII one leaves '.'.
        return PcKey{toCode(c == '.' && typed > 0 ? typed : c), scan};
    }
    if (ctrl) {
        // Ctrl+letter names the letter as the layout has it; the rest types nothing.
        bool letter = p.keycode >= 'a' && p.keycode <= 'z';
        // The letters a to z become 1 to 26: Ctrl+C is 'c' - 'a' + 1 = 3.
        return PcKey{toCode(letter ? p.keycode - 'a' + 1 : 0), scan};
    }
    int typed = pairedCharacter(p);
    if (typed > 0) return PcKey{toCode(typed), scan};
    // Text outside ASCII must not reach the fallback below, which could report a letter the user
    // did not type.
    if (typed < 0) return PcKey{0, scan};
    // No text came (text input off, or a dead key): letters and plain digits are still
    // known from the layout's key code; anything else would be a guess.
    if (p.keycode >= 'a' && p.keycode <= 'z') {
        // Shift and Caps Lock cancel each other, so a capital comes only when exactly one is on:
        // 'q' is 113 - 97 + 65 = 81, 'Q'.
        int c = (shift != caps) ? p.keycode - 'a' + 'A' : p.keycode;
        return PcKey{toCode(c), scan};
    }
    // Shift is left out because the sign above a digit differs between layouts.
    if (p.keycode >= '0' && p.keycode <= '9' && !shift) return PcKey{toCode(p.keycode), scan};
    // Function and cursor keys without text end here too: F1 gives 0 with 0x3B.
    return PcKey{0, scan};
}

// Auto-repeat is not looked at here; the caller must skip repeats, or a held key would switch back
// and forth.
bool isFullScreenToggle(const SdlKeyPress& p) {
    if (p.scancode == SDL_SCANCODE_F11) return true;
    bool enter = p.scancode == SDL_SCANCODE_RETURN || p.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (p.mod & KMOD_ALT) != 0;
}

WindowKey windowKeyOf(const SdlKeyPress& p) {
    if (p.scancode == SDL_SCANCODE_F12 || p.scancode == SDL_SCANCODE_PRINTSCREEN) return WindowKey::Picture;
    bool ctrlOnly = (p.mod & KMOD_CTRL) != 0 && (p.mod & (KMOD_ALT | KMOD_GUI)) == 0;
    if (ctrlOnly && p.keycode == SDLK_s) return WindowKey::SaveLesson;
    // The program uses no key past F5, and an old PC's Pause key held what ran. With Ctrl,
    // Pause is Break, the program's ordinary key.
    const bool plain = (p.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_SHIFT)) == 0;
    if (plain && (p.scancode == SDL_SCANCODE_PAUSE || p.scancode == SDL_SCANCODE_F9)) return WindowKey::Pause;
    return WindowKey::None;
}

std::optional<SdlKeyPress> pairKeyEvent(KeyPairing& pairing, const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: {
        // The earlier press must be taken out before held is overwritten, or it would be lost.
        // With A and then B down and no text between them, B's KEYDOWN returns A and B is held.
        std::optional<SdlKeyPress> done = flushKeyPairing(pairing);
        // The empty braces zero the whole text, which is how a press without text is recognised
        // later.
        pairing.held = SdlKeyPress{event.key.keysym.scancode, event.key.keysym.sym,
                                   event.key.keysym.mod, event.key.repeat != 0, {}};
        pairing.holding = true;
        return done;
    }
    case SDL_TEXTINPUT: {
        if (!pairing.holding) return std::nullopt; // text of no key press (an input method)
        std::size_t n = strnlen(event.text.text, sizeof event.text.text);
        // Longer text is cut to 7 bytes to leave room for the final zero. A character split by the
        // cut does no harm, as pairedCharacter refuses anything longer than one byte.
        if (n >= sizeof pairing.held.text) n = sizeof pairing.held.text - 1;
        std::memcpy(pairing.held.text, event.text.text, n);
        pairing.held.text[n] = 0;
        // This ends the hold, so a second TEXTINPUT after the same KEYDOWN finds nothing held and
        // is dropped.
        return flushKeyPairing(pairing);
    }
    // The release of any key completes the held press; the release itself yields nothing.
    case SDL_KEYUP:
        return flushKeyPairing(pairing);
    // Other events leave the held press alone, so a mouse or window event between a KEYDOWN and
    // its text does not part them.
    default:
        return std::nullopt;
    }
}

std::optional<SdlKeyPress> flushKeyPairing(KeyPairing& pairing) {
    if (!pairing.holding) return std::nullopt;
    // Clearing the flag makes sure a press is handed out once; held keeps its old contents until
    // the next KEYDOWN replaces them.
    pairing.holding = false;
    return pairing.held;
}

} // namespace tempora
