// The window's keys: what a press on a real keyboard queues, for several layouts, and how
// SDL's KEYDOWN and TEXTINPUT events are joined into one press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_keys.h"
#include "platform/us_keys.h"
#include "script/script_language.h"
#include "support/key_check.h"

namespace tempora::test {
namespace {

// Checks how a key press becomes the character and scan code of a PC keyboard. Hand-made presses
// go through translateKey, which takes the scan code from the key's position and the character
// from the typed text, or from the layout's key code where no text came. Further tests compare its
// results with keyForWord and check pcScanCode, isFullScreenToggle and windowKeyOf. The pairing
// tests start from raw SDL events: pairKeyEvent holds a key down in a KeyPairing until its text or
// another key event completes the press, so flushKeyPairing has to be called at the end for a
// press still held.
constexpr std::uint16_t None = KMOD_NONE, Shift = KMOD_LSHIFT, Ctrl = KMOD_LCTRL,
                        Alt = KMOD_LALT, Num = KMOD_NUM, Caps = KMOD_CAPS;

// Builds a press as if its text had already been joined to it; an empty text stands for a key that
// typed nothing.
SdlKeyPress press(SDL_Scancode s, SDL_Keycode k, std::uint16_t mod, const char* text) {
    SdlKeyPress p{s, k, mod, false, {}};
    // strncpy writes no ending zero when it reaches its limit, so the last byte is left out of the
    // limit and keeps the zero that the empty braces put there.
    std::strncpy(p.text, text, sizeof p.text - 1);
    return p;
}

// One press and the key it must give. The modifiers hold lock states as well as held keys, since
// NumLock decides what the keypad means and CapsLock the case of a letter. A charCode of -1 means
// no key at all, which differs from 0: that is a queued key without a character, such as F1 with 0
// and 0x3B.
struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode; // as the layout reports it
    std::uint16_t mod;
    const char* text;    // the TEXTINPUT that follows, "" for none
    int charCode;        // -1: queues nothing
    int scanCode;
};

// The key code is that of the unshifted key, so Shift+1 has '1' here and its '!' comes from the
// text. Ctrl with a letter gives the letter's place in the alphabet, counted by the layout's
// letter: QWERTZ Ctrl+z is 26 although its scan code is 0x15. With Alt the character is 0 even if
// text came, and so it is for text outside ASCII. Without text, CapsLock and Shift cancel each
// other, so c stays 'c'.
const KeyCase keyCases[] = {
    // US layout: the keys the program tests.
    {"c", SDL_SCANCODE_C, 'c', None, "c", 'c', 0x2E},
    {"Shift+s", SDL_SCANCODE_S, 's', Shift, "S", 'S', 0x1F},
    {"CapsLock p", SDL_SCANCODE_P, 'p', Caps, "P", 'P', 0x19},
    {"m", SDL_SCANCODE_M, 'm', None, "m", 'm', 0x32},
    {"Shift+h", SDL_SCANCODE_H, 'h', Shift, "H", 'H', 0x23},
    {"digit 5", SDL_SCANCODE_5, '5', None, "5", '5', 0x06},
    {"digit 0", SDL_SCANCODE_0, '0', None, "0", '0', 0x0B},
    {"Shift+1", SDL_SCANCODE_1, '1', Shift, "!", '!', 0x02},
    {"comma", SDL_SCANCODE_COMMA, ',', None, ",", ',', 0x33},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, None, "", 13, 0x1C},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, Num, "", 13, 0x1C},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, None, "", 27, 0x01},
    {"Space", SDL_SCANCODE_SPACE, ' ', None, " ", 32, 0x39},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, None, "", 8, 0x0E},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, None, "", 9, 0x0F},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, Shift, "", 0, 0x0F},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, None, "", 0, 0x3B},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, None, "", 0, 0x3F},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, None, "", 0, 0x44},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, None, "", 0, 0x58},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, None, "", 0, 0x48},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, None, "", 0, 0x50},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, None, "", 0, 0x4B},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, Num, "", 0, 0x4D},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, None, "", 0, 0x47},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, None, "", 0, 0x51},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, None, "", 0, 0x53},

    // Control and Alt.
    {"Ctrl+c", SDL_SCANCODE_C, 'c', Ctrl, "", 3, 0x2E},
    {"Ctrl+Shift+a", SDL_SCANCODE_A, 'a', Ctrl | Shift, "", 1, 0x1E},
    {"Ctrl+z", SDL_SCANCODE_Z, 'z', KMOD_RCTRL, "", 26, 0x2C},
    {"Ctrl+3", SDL_SCANCODE_3, '3', Ctrl, "", 0, 0x04},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, Ctrl, "", 13, 0x1C},
    {"Alt+c", SDL_SCANCODE_C, 'c', Alt, "c", 0, 0x2E},
    {"right Alt+x", SDL_SCANCODE_X, 'x', KMOD_RALT, "x", 0, 0x2D},
    {"Alt+5", SDL_SCANCODE_5, '5', Alt, "5", 0, 0x06},
    {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, Alt, "", 0, 0x3E},
    {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, None, "", 0, 0x45},
    {"Ctrl+Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, Ctrl, "", 0, 0x46},

    // Keypad: digits with NumLock on and Shift up, cursor keys otherwise.
    {"NumLock keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, Num, "8", '8', 0x48},
    {"keypad 8 as Up", SDL_SCANCODE_KP_8, SDLK_KP_8, None, "", 0, 0x48},
    {"Shift+NumLock keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, Num | Shift, "", 0, 0x48},
    {"NumLock keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, Num, "0", '0', 0x52},
    {"keypad 5 without NumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, None, "", 0, 0x4C},
    {"NumLock keypad 2", SDL_SCANCODE_KP_2, SDLK_KP_2, Num, "2", '2', 0x50},
    {"NumLock keypad point", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, Num, ".", '.', 0x53},
    {"German keypad comma", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, Num, ",", ',', 0x53},
    {"keypad Del", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, None, "", 0, 0x53},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, None, "-", '-', 0x4A},
    {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, Num, "+", '+', 0x4E},
    {"keypad star", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, None, "*", '*', 0x37},
    {"keypad slash", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, Num, "/", '/', 0x35},

    // French AZERTY: letters and digits are where the user sees them.
    {"AZERTY a (US q)", SDL_SCANCODE_Q, 'a', None, "a", 'a', 0x10},
    {"AZERTY m (US ;)", SDL_SCANCODE_SEMICOLON, 'm', None, "m", 'm', 0x27},
    {"AZERTY Shift+M", SDL_SCANCODE_SEMICOLON, 'm', Shift, "M", 'M', 0x27},
    {"AZERTY & (US 1)", SDL_SCANCODE_1, '&', None, "&", '&', 0x02},
    {"AZERTY Shift+1", SDL_SCANCODE_1, '&', Shift, "1", '1', 0x02},
    {"AZERTY Shift+5", SDL_SCANCODE_5, '(', Shift, "5", '5', 0x06},
    {"AZERTY e-acute is not ASCII", SDL_SCANCODE_2, 0xE9, None, "\xC3\xA9", 0, 0x03},
    {"AZERTY Ctrl+a", SDL_SCANCODE_Q, 'a', Ctrl, "", 1, 0x10},
    {"AZERTY comma (US m)", SDL_SCANCODE_M, ',', None, ",", ',', 0x32},

    // German QWERTZ.
    {"QWERTZ z (US y)", SDL_SCANCODE_Y, 'z', None, "z", 'z', 0x15},
    {"QWERTZ Shift+y (US z)", SDL_SCANCODE_Z, 'y', Shift, "Y", 'Y', 0x2C},
    {"QWERTZ Ctrl+z", SDL_SCANCODE_Y, 'z', Ctrl, "", 26, 0x15},
    {"QWERTZ Shift+7", SDL_SCANCODE_7, '7', Shift, "/", '/', 0x08},
    {"QWERTZ ISO key <", SDL_SCANCODE_NONUSBACKSLASH, '<', None, "<", '<', 0x56},

    // No text came: letters and plain digits still come from the layout's key code.
    {"no text, letter", SDL_SCANCODE_Q, 'a', None, "", 'a', 0x10},
    {"no text, Shift+letter", SDL_SCANCODE_Q, 'a', Shift, "", 'A', 0x10},
    {"no text, CapsLock+Shift+letter", SDL_SCANCODE_C, 'c', Caps | Shift, "", 'c', 0x2E},
    {"no text, digit", SDL_SCANCODE_4, '4', None, "", '4', 0x05},
    {"dead key", SDL_SCANCODE_LEFTBRACKET, '[', None, "", 0, 0x1A},

    // Keys alone that only change other keys.
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, Shift, "", -1, 0},
    {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, "", -1, 0},
    {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, Alt, "", -1, 0},
    {"AltGr", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, "", -1, 0},
    {"Windows key", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, "", -1, 0},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, Caps, "", -1, 0},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, Num, "", -1, 0},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, None, "", -1, 0},
    {"a key no PC has", SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, None, "", -1, 0},
};

TEST(SdlKeyTranslation, KeysGiveTheirPcCodes) {
    for (const KeyCase& c : keyCases) {
        std::optional<PcKey> got = translateKey(press(c.scancode, c.keycode, c.mod, c.text));
        expectKey(got, c.charCode, c.scanCode, c.what);
    }
}

// The window and the script driver must agree: on a US layout every printable character
// gives what the script word for it gives.
TEST(SdlKeyTranslation, UsLayoutAgreesWithTheScriptWords) {
    // The two characters of a key on a US layout, the unshifted one first. The first also serves
    // as the key code, because SDL reports key codes without Shift applied.
    struct UsKey {
        SDL_Scancode scancode;
        const char* plainAndShifted;
    };
    const UsKey usKeys[] = {
        {SDL_SCANCODE_GRAVE, "`~"},      {SDL_SCANCODE_MINUS, "-_"},
        {SDL_SCANCODE_EQUALS, "=+"},     {SDL_SCANCODE_LEFTBRACKET, "[{"},
        {SDL_SCANCODE_RIGHTBRACKET, "]}"}, {SDL_SCANCODE_BACKSLASH, "\\|"},
        {SDL_SCANCODE_SEMICOLON, ";:"},  {SDL_SCANCODE_APOSTROPHE, "'\""},
        {SDL_SCANCODE_COMMA, ",<"},      {SDL_SCANCODE_PERIOD, ".>"},
        {SDL_SCANCODE_SLASH, "/?"},      {SDL_SCANCODE_1, "1!"},
        {SDL_SCANCODE_2, "2@"},          {SDL_SCANCODE_3, "3#"},
        {SDL_SCANCODE_4, "4$"},          {SDL_SCANCODE_5, "5%"},
        {SDL_SCANCODE_6, "6^"},          {SDL_SCANCODE_7, "7&"},
        {SDL_SCANCODE_8, "8*"},          {SDL_SCANCODE_9, "9("},
        {SDL_SCANCODE_0, "0)"},
    };
    std::vector<UsKey> all(std::begin(usKeys), std::end(usKeys));
    // UsKey keeps only a pointer, so these strings must live as long as the vector is used. Static
    // storage starts as zero, which leaves the third byte as the end of each string.
    static char letters[26][3];
    for (int i = 0; i < 26; ++i) {
        letters[i][0] = static_cast<char>('a' + i);
        letters[i][1] = static_cast<char>('A' + i);
        // SDL numbers the letter scancodes in a row from A, so i = 2 gives SDL_SCANCODE_C with
        // "cC".
        all.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), letters[i]});
    }
    for (const UsKey& k : all) {
        // The first pass is plain, the second has Shift. For "1!" the second pass sends key code
        // '1', Shift and the text "!", and the result must equal that of the script word "!". Text
        // and modifier have to change together, as they do on a real keyboard.
        for (int shifted = 0; shifted < 2; ++shifted) {
            char c = k.plainAndShifted[shifted];
            char text[2] = {c, 0};
            std::optional<PcKey> window = translateKey(
                press(k.scancode, k.plainAndShifted[0], shifted ? Shift : None, text));
            std::optional<PcKey> script = keyForWord(std::string(1, c));
            expectSameKey(window, script, std::string(1, c));
        }
    }
    // Here the text stays empty, so the result must come from the key code and the modifiers
    // alone. The words "Ctrl+m" and "Ctrl+M" differ in the press only by the added Shift.
    struct Combination {
        const char* word;
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        std::uint16_t mod;
    } combinations[] = {
        {"Ctrl+m", SDL_SCANCODE_M, 'm', Ctrl}, {"Ctrl+M", SDL_SCANCODE_M, 'm', Ctrl | Shift},
        {"Alt+h", SDL_SCANCODE_H, 'h', Alt},   {"Ctrl+7", SDL_SCANCODE_7, '7', Ctrl},
        {"Alt+0", SDL_SCANCODE_0, '0', Alt},
    };
    for (const Combination& c : combinations) {
        std::optional<PcKey> window = translateKey(press(c.scancode, c.keycode, c.mod, ""));
        std::optional<PcKey> script = keyForWord(c.word);
        expectSameKey(window, script, c.word);
    }
}

// A code other than 0 does not mean that the key queues something: CapsLock and NumLock lie in the
// ranges below and must have a code, yet translateKey gives no key for them.
TEST(SdlKeyTranslation, EveryKeyOfAPcKeyboardHasACode) {
    // Two SDL keys share a code only where a PC keyboard has the key twice.
    const SDL_Scancode twins[][2] = {
        {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}, {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8},
        {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4},       {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0},
        {SDL_SCANCODE_SLASH, SDL_SCANCODE_KP_DIVIDE}, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
    };
    // Up and keypad 8 both give 0x48, for example, so the scan code alone cannot tell twins apart.
    for (auto& t : twins) EXPECT_EQ(pcScanCode(t[0]), pcScanCode(t[1])) << SDL_GetScancodeName(t[0]);
    // Unlike the two Ctrl keys among the twins, the two Shift keys must stay distinguishable.
    EXPECT_NE(pcScanCode(SDL_SCANCODE_LSHIFT), pcScanCode(SDL_SCANCODE_RSHIFT));
    // SDL's scancodes run on from A to F12 through the digits, Enter, the punctuation keys and
    // CapsLock, so one loop reaches them.
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_F12; ++s) {
        EXPECT_NE(pcScanCode(static_cast<SDL_Scancode>(s)), 0) << "scancode " << s;
    }
    // The second run takes in the cursor block, NumLock and the keypad. Print Screen, ScrollLock
    // and Pause lie between the two runs and are not checked here.
    for (int s = SDL_SCANCODE_INSERT; s <= SDL_SCANCODE_KP_PERIOD; ++s) {
        EXPECT_NE(pcScanCode(static_cast<SDL_Scancode>(s)), 0) << "scancode " << s;
    }
}

// F11 toggles with or without Shift, Enter and keypad Enter with either Alt key. Enter without Alt
// must not toggle, because it is an ordinary key that translateKey turns into 13 with 0x1C.
TEST(SdlKeyTranslation, FullScreenKeys) {
    struct Case {
        SdlKeyPress p;
        bool toggles;
    } cases[] = {
        {press(SDL_SCANCODE_F11, SDLK_F11, None, ""), true},
        {press(SDL_SCANCODE_F11, SDLK_F11, Shift, ""), true},
        {press(SDL_SCANCODE_RETURN, SDLK_RETURN, Alt, ""), true},
        {press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, ""), true},
        {press(SDL_SCANCODE_RETURN, SDLK_RETURN, None, ""), false},
        {press(SDL_SCANCODE_RETURN, SDLK_RETURN, Ctrl, ""), false},
        {press(SDL_SCANCODE_F10, SDLK_F10, None, ""), false},
        {press(SDL_SCANCODE_F12, SDLK_F12, Alt, ""), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isFullScreenToggle(c.p), c.toggles) << SDL_GetScancodeName(c.p.scancode)
                                                      << " mod " << c.p.mod;
    }
}

// F12, Print Screen and Ctrl with the layout's S are the window's; everything else,
// Ctrl+S with Alt and the S of a layout that puts it elsewhere included, is not.
TEST(SdlKeyTranslation, WindowActionKeys) {
    // The key code decides about S, not the position: SDLK_s on the semicolon's scancode saves,
    // SDLK_o on that of S does not. F12 counts with Shift too, but F9 with Shift does not.
    // translateKey has keys for F12 and Pause as well, so getting a key from it does not mean that
    // the press is not the window's.
    struct Case {
        SdlKeyPress p;
        WindowKey key;
    } cases[] = {
        {press(SDL_SCANCODE_F12, SDLK_F12, None, ""), WindowKey::Picture},
        {press(SDL_SCANCODE_F12, SDLK_F12, Shift, ""), WindowKey::Picture},
        {press(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, None, ""), WindowKey::Picture},
        {press(SDL_SCANCODE_S, SDLK_s, Ctrl, ""), WindowKey::SaveLesson},
        {press(SDL_SCANCODE_S, SDLK_s, KMOD_RCTRL | Shift, ""), WindowKey::SaveLesson},
        {press(SDL_SCANCODE_SEMICOLON, SDLK_s, Ctrl, ""), WindowKey::SaveLesson}, // Dvorak's S
        {press(SDL_SCANCODE_S, SDLK_o, Ctrl, ""), WindowKey::None},              // Dvorak: O there
        {press(SDL_SCANCODE_S, SDLK_s, Ctrl | Alt, ""), WindowKey::None},
        {press(SDL_SCANCODE_S, SDLK_s, None, "s"), WindowKey::None},
        {press(SDL_SCANCODE_F11, SDLK_F11, None, ""), WindowKey::None},
        {press(SDL_SCANCODE_F9, SDLK_F9, None, ""), WindowKey::Pause},
        {press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, None, ""), WindowKey::Pause},
        {press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, Ctrl, ""), WindowKey::None}, // Ctrl+Break: the program's
        {press(SDL_SCANCODE_F9, SDLK_F9, Shift, ""), WindowKey::None},
        {press(SDL_SCANCODE_C, SDLK_c, Ctrl, ""), WindowKey::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowKeyOf(c.p), c.key) << SDL_GetScancodeName(c.p.scancode) << " mod " << c.p.mod;
    }
}

// ---- Pairing ---------------------------------------------------------------------------

SDL_Event keyDown(SDL_Scancode s, SDL_Keycode k, std::uint16_t mod = None, bool repeat = false) {
    // SDL stores the modifiers in each key event, so a shifted key needs Shift in its own event;
    // an earlier key down of Shift does not supply it.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = s;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event keyUp(SDL_Scancode s, SDL_Keycode k) {
    // Starting from a key down keeps scancode and key code in the same form as the press. Type and
    // state both have to change, and the modifiers stay None.
    SDL_Event e = keyDown(s, k);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

SDL_Event textInput(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // One byte of the buffer stays free for the ending zero, which memcpy does not copy.
    std::size_t n = std::min(std::strlen(text), sizeof e.text.text - 1); // SDL cuts long text
    std::memcpy(e.text.text, text, n);
    return e;
}

// Stands for events that are neither keys nor text and may arrive between a key down and its text.
SDL_Event otherEvent() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    return e;
}

// Feeds the events as one drained batch and returns what the presses queue, as
// "char/scan" items.
std::vector<std::string> queued(const std::vector<SDL_Event>& events) {
    // Each call has its own pairing, so a press held in one case cannot leak into the next.
    KeyPairing pairing;
    std::vector<std::string> out;
    auto take = [&](const std::optional<SdlKeyPress>& p) {
        if (!p) return;
        // A completed press may still queue nothing: Shift alone is paired like any other key, but
        // translateKey gives no key for it.
        std::optional<PcKey> k = translateKey(*p);
        if (k) out.push_back(std::to_string(k->charCode) + "/" + std::to_string(k->scanCode));
    };
    // An event may complete the press held before it. With F2 and then p, the key down of p gives
    // out F2, and the text "p" then gives out p, so the order of typing is kept.
    for (const SDL_Event& e : events) take(pairKeyEvent(pairing, e));
    // Without this the last press would be lost when neither text nor another key event follows
    // it, as with Esc at the end of a batch.
    take(flushKeyPairing(pairing));
    return out;
}

TEST(SdlKeyPairing, TextIsJoinedToTheKeyThatTypedIt) {
    using V = std::vector<std::string>;
    // Expected items are decimal: "49/2" is '1' with scan code 0x02. In the AZERTY case the key
    // down of 1 completes the Shift press, which queues nothing, and the text "1" then overrides
    // the key code '&'. In the last case the key up completes the press without text, so 'a' comes
    // from the key code and the late "z" finds no press to join.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        V expected;
    } cases[] = {
        {"AZERTY Shift+1 types 1",
         {keyDown(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, Shift), keyDown(SDL_SCANCODE_1, '&', Shift),
          textInput("1"), keyUp(SDL_SCANCODE_1, '&'), keyUp(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         V{"49/2"}},
        {"two letters typed ahead",
         {keyDown(SDL_SCANCODE_C, 'c'), textInput("c"), keyDown(SDL_SCANCODE_S, 's'),
          textInput("s")},
         V{"99/46", "115/31"}},
        {"a key without text before a key with text",
         {keyDown(SDL_SCANCODE_F2, SDLK_F2), keyDown(SDL_SCANCODE_P, 'p'), textInput("p")},
         V{"0/60", "112/25"}},
        {"the last key of a batch without text",
         {keyDown(SDL_SCANCODE_C, 'c'), textInput("c"), keyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
         V{"99/46", "27/1"}},
        {"auto-repeat queues every press",
         {keyDown(SDL_SCANCODE_DOWN, SDLK_DOWN), keyDown(SDL_SCANCODE_DOWN, SDLK_DOWN, None, true),
          keyDown(SDL_SCANCODE_DOWN, SDLK_DOWN, None, true)},
         V{"0/80", "0/80", "0/80"}},
        {"repeated letter with its text",
         {keyDown(SDL_SCANCODE_M, 'm'), textInput("m"), keyDown(SDL_SCANCODE_M, 'm', None, true),
          textInput("m")},
         V{"109/50", "109/50"}},
        {"Alt+letter text is dropped",
         {keyDown(SDL_SCANCODE_C, 'c', Alt), textInput("c"), keyUp(SDL_SCANCODE_C, 'c')},
         V{"0/46"}},
        {"text of no key press is ignored", {textInput("x"), otherEvent()}, V{}},
        {"other events between key and text do not part them",
         {keyDown(SDL_SCANCODE_Q, 'a'), otherEvent(), textInput("a")},
         V{"97/16"}},
        {"key up completes the press", {keyDown(SDL_SCANCODE_Q, 'a'), keyUp(SDL_SCANCODE_Q, 'a'),
                                        textInput("z")},
         V{"97/16"}},
    };
    for (const Case& c : cases) EXPECT_EQ(queued(c.events), c.expected) << c.what;
}

// The text has 46 characters; textInput shortens it to what an SDL event holds, and the result
// must then fit the press's own buffer.
TEST(SdlKeyPairing, LongTextIsKeptWithoutOverrun) {
    KeyPairing pairing;
    // A key down gives nothing at once, because its text may still follow.
    EXPECT_FALSE(pairKeyEvent(pairing, keyDown(SDL_SCANCODE_A, 'a')).has_value());
    std::optional<SdlKeyPress> p =
        pairKeyEvent(pairing, textInput("a very long composed text from an input method"));
    ASSERT_TRUE(p.has_value());
    // strnlen stops at the buffer's size, so a smaller result proves that the ending zero lies
    // inside.
    EXPECT_LT(strnlen(p->text, sizeof p->text), sizeof p->text);
    // The key code 'a' must not stand in here: it replaces missing text, not text that is too long
    // to be one character.
    EXPECT_EQ(translateKey(*p)->charCode, 0); // not one ASCII character
    // The text already gave the press out, so nothing may be left that would queue it a second
    // time.
    EXPECT_FALSE(flushKeyPairing(pairing).has_value());
}

} // namespace
} // namespace tempora::test
