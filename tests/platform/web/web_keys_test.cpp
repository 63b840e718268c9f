// The page's keys: what a keydown in a browser queues, for several layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_language.h"
#include "platform/web/web_keys.h"
#include "support/key_check.h"

namespace tempora::test {
namespace {

// AltGr has a bit of its own, apart from Ctrl and Alt, because browsers differ: the AltGr+q rows
// below pass it alone for Linux and together with Ctrl | Alt for Windows, and both must give '@'.
constexpr unsigned None = 0, Shift = webmod::Shift, Ctrl = webmod::Ctrl, Alt = webmod::Alt,
                   Meta = webmod::Meta, AltGr = webmod::AltGraph;

// One keydown as a browser reports it, with the character and scan code it must queue. The two
// halves come from different fields: the scan code follows the key's position, the character
// follows the layout. AZERTY a arrives as code KeyQ with key "a" and must give 'a' with 0x10, the
// place of the US q.
struct KeyCase {
    const char* what;
    const char* code; // KeyboardEvent.code: the key's position
    const char* key;  // KeyboardEvent.key: what the layout gives
    // CapsLock has no bit here: its effect shows only in key, so the "CapsLock p" row passes "P"
    // with None and still expects 'P'. A modifier pressed alone comes with its own bit already
    // set.
    unsigned modifiers;
    // 0 is not the same as -1: the key is queued without a character, and the program tells it by
    // its scan code, as F1 does with 0 and 0x3B.
    int charCode; // -1: queues nothing
    // Modifiers leave this unchanged: c, Ctrl+c and Alt+c all expect 0x2E. Keypad keys share the
    // code of their twins, so keypad 8 and the Up arrow both expect 0x48.
    int scanCode;
};

// Ctrl with a letter gives the letter's place in the alphabet, whatever its case: c gives 3, z
// gives 26, Ctrl+Shift+a gives 1. The letter is taken from key, not code, so QWERTZ Ctrl+z, which
// arrives as KeyY, still gives 26. Characters outside ASCII are written as their UTF-8 bytes and
// expect character 0 with the scan code kept, so such a key is still queued.
const KeyCase keyCases[] = {
    // US layout: the keys the program tests.
    {"c", "KeyC", "c", None, 'c', 0x2E},
    {"Shift+s", "KeyS", "S", Shift, 'S', 0x1F},
    {"CapsLock p", "KeyP", "P", None, 'P', 0x19},
    {"m", "KeyM", "m", None, 'm', 0x32},
    {"h", "KeyH", "h", None, 'h', 0x23},
    {"digit 5", "Digit5", "5", None, '5', 0x06},
    {"digit 0", "Digit0", "0", None, '0', 0x0B},
    {"Shift+1", "Digit1", "!", Shift, '!', 0x02},
    {"Enter", "Enter", "Enter", None, 13, 0x1C},
    {"keypad Enter", "NumpadEnter", "Enter", None, 13, 0x1C},
    {"Esc", "Escape", "Escape", None, 27, 0x01},
    {"Space", "Space", " ", None, 32, 0x39},
    {"Backspace", "Backspace", "Backspace", None, 8, 0x0E},
    {"Tab", "Tab", "Tab", None, 9, 0x0F},
    {"Shift+Tab", "Tab", "Tab", Shift, 0, 0x0F},
    {"F1", "F1", "F1", None, 0, 0x3B},
    {"F3", "F3", "F3", None, 0, 0x3D},
    {"F5", "F5", "F5", None, 0, 0x3F},
    {"F10", "F10", "F10", None, 0, 0x44},
    {"F12", "F12", "F12", None, 0, 0x58},
    {"Up", "ArrowUp", "ArrowUp", None, 0, 0x48},
    {"Down", "ArrowDown", "ArrowDown", None, 0, 0x50},
    {"Left", "ArrowLeft", "ArrowLeft", None, 0, 0x4B},
    {"Right", "ArrowRight", "ArrowRight", None, 0, 0x4D},
    {"Home", "Home", "Home", None, 0, 0x47},
    {"PgDn", "PageDown", "PageDown", None, 0, 0x51},
    {"Del", "Delete", "Delete", None, 0, 0x53},

    // Control and Alt.
    {"Ctrl+c", "KeyC", "c", Ctrl, 3, 0x2E},
    {"Ctrl+Shift+a", "KeyA", "A", Ctrl | Shift, 1, 0x1E},
    {"Ctrl+z", "KeyZ", "z", Ctrl, 26, 0x2C},
    {"Ctrl+3", "Digit3", "3", Ctrl, 0, 0x04},
    {"Ctrl+Enter", "Enter", "Enter", Ctrl, 13, 0x1C},
    {"Alt+c", "KeyC", "c", Alt, 0, 0x2E},
    {"Alt+5", "Digit5", "5", Alt, 0, 0x06},
    {"Alt+F4", "F4", "F4", Alt, 0, 0x3E},
    {"Pause", "Pause", "Pause", None, 0, 0x45},
    {"Ctrl+Break", "Pause", "Cancel", Ctrl, 0, 0x46},
    {"Command+c is the browser's", "KeyC", "c", Meta, -1, 0},

    // Keypad: the browser names a digit with NumLock on, a cursor key otherwise.
    {"NumLock keypad 8", "Numpad8", "8", None, '8', 0x48},
    {"keypad 8 as Up", "Numpad8", "ArrowUp", None, 0, 0x48},
    {"Shift+NumLock keypad 8", "Numpad8", "ArrowUp", Shift, 0, 0x48},
    {"NumLock keypad 0", "Numpad0", "0", None, '0', 0x52},
    {"keypad 5 without NumLock", "Numpad5", "Clear", None, 0, 0x4C},
    {"NumLock keypad point", "NumpadDecimal", ".", None, '.', 0x53},
    {"German keypad comma", "NumpadDecimal", ",", None, ',', 0x53},
    {"keypad Del", "NumpadDecimal", "Delete", None, 0, 0x53},
    {"keypad minus", "NumpadSubtract", "-", None, '-', 0x4A},
    {"keypad plus", "NumpadAdd", "+", None, '+', 0x4E},
    {"keypad star", "NumpadMultiply", "*", None, '*', 0x37},
    {"Ctrl+keypad slash", "NumpadDivide", "/", Ctrl, 0, 0x35},

    // French AZERTY: letters and digits are where the user sees them.
    {"AZERTY a (US q)", "KeyQ", "a", None, 'a', 0x10},
    {"AZERTY m (US ;)", "Semicolon", "m", None, 'm', 0x27},
    {"AZERTY Shift+M", "Semicolon", "M", Shift, 'M', 0x27},
    {"AZERTY & (US 1)", "Digit1", "&", None, '&', 0x02},
    {"AZERTY Shift+1", "Digit1", "1", Shift, '1', 0x02},
    {"AZERTY e-acute is not ASCII", "Digit2", "\xC3\xA9", None, 0, 0x03},
    {"AZERTY Ctrl+a", "KeyQ", "a", Ctrl, 1, 0x10},
    {"AZERTY dead circumflex", "BracketLeft", "Dead", None, 0, 0x1A},

    // German QWERTZ.
    {"QWERTZ z (US y)", "KeyY", "z", None, 'z', 0x15},
    {"QWERTZ Shift+y (US z)", "KeyZ", "Y", Shift, 'Y', 0x2C},
    {"QWERTZ Ctrl+z", "KeyY", "z", Ctrl, 26, 0x15},
    {"QWERTZ Shift+7", "Digit7", "/", Shift, '/', 0x08},
    {"QWERTZ ISO key <", "IntlBackslash", "<", None, '<', 0x56},
    {"QWERTZ AltGr+q on Linux", "KeyQ", "@", AltGr, '@', 0x10},
    {"QWERTZ AltGr+q on Windows (Ctrl+Alt too)", "KeyQ", "@", AltGr | Ctrl | Alt, '@', 0x10},
    {"Cyrillic letter is not ASCII", "KeyC", "\xD1\x81", None, 0, 0x2E},

    // Keys alone that only change other keys, and keys no PC has.
    {"left Shift", "ShiftLeft", "Shift", Shift, -1, 0},
    {"right Ctrl", "ControlRight", "Control", Ctrl, -1, 0},
    {"left Alt", "AltLeft", "Alt", Alt, -1, 0},
    {"AltGr", "AltRight", "AltGraph", AltGr, -1, 0},
    {"Windows key", "MetaLeft", "Meta", Meta, -1, 0},
    {"CapsLock", "CapsLock", "CapsLock", None, -1, 0},
    {"NumLock", "NumLock", "NumLock", None, -1, 0},
    {"ScrollLock", "ScrollLock", "ScrollLock", None, -1, 0},
    {"browser Back key", "BrowserBack", "BrowserBack", None, -1, 0},
    {"no code at all", "", "Unidentified", None, -1, 0},
};

TEST(WebKeyTranslation, KeysGiveTheirPcCodes) {
    for (const KeyCase& c : keyCases) {
        // The result is an optional since some keydowns queue nothing. It is handed on unopened,
        // so that a missing key is judged like any other result.
        std::optional<PcKey> got = translateWebKey(c.code, c.key, c.modifiers);
        expectKey(got, c.charCode, c.scanCode, c.what);
    }
}

// The page and the script driver must agree: on a US layout every printable character and
// every named key gives what the script word for it gives, so the browser tests can hold
// the canvas against tempora-script's pictures.
TEST(WebKeyTranslation, UsLayoutAgreesWithTheScriptWords) {
    // One key of the US layout. The struct holds bare pointers and owns no text, so whatever they
    // point to must live until the comparison loop is done.
    struct UsKey {
        const char* code;
        // Index 0 is the character without Shift, index 1 the one with it.
        const char* plainAndShifted;
    };
    // These 21 keys give 42 characters and the 26 letters added below give 52. Together they are
    // the 94 printable ASCII characters other than the space, which is among the named keys
    // further down.
    std::vector<UsKey> all = {
        {"Backquote", "`~"},    {"Minus", "-_"},    {"Equal", "=+"},    {"BracketLeft", "[{"},
        {"BracketRight", "]}"}, {"Backslash", "\\|"}, {"Semicolon", ";:"}, {"Quote", "'\""},
        {"Comma", ",<"},        {"Period", ".>"},   {"Slash", "/?"},    {"Digit1", "1!"},
        {"Digit2", "2@"},       {"Digit3", "3#"},   {"Digit4", "4$"},   {"Digit5", "5%"},
        {"Digit6", "6^"},       {"Digit7", "7&"},   {"Digit8", "8*"},   {"Digit9", "9("},
        {"Digit0", "0)"},
    };
    // Storage for the pointers kept in the list. Strings built as temporaries inside the loop
    // would be gone before the list is read.
    static std::string letterCodes[26];
    // Static storage starts as zeros, so the third character of each entry ends the string without
    // being written.
    static char letters[26][3];
    for (int i = 0; i < 26; ++i) {
        letterCodes[i] = std::string("Key") + static_cast<char>('A' + i);
        letters[i][0] = static_cast<char>('a' + i);
        letters[i][1] = static_cast<char>('A' + i);
        // The pointer is taken only after the string has its final value, since assigning to a
        // std::string may change where its text lies. For i = 2 the entry is "KeyC" with "cC".
        all.push_back({letterCodes[i].c_str(), letters[i]});
    }
    for (const UsKey& k : all) {
        // The counter serves both as index into the pair and as the choice of modifier: Digit1 is
        // tried as '1' with None, then as '!' with Shift.
        for (int shifted = 0; shifted < 2; ++shifted) {
            char c = k.plainAndShifted[shifted];
            std::optional<PcKey> page =
                translateWebKey(k.code, std::string(1, c), shifted ? Shift : None);
            // The script word is the bare character and says nothing of Shift, so the driver must
            // find the key from the character alone: '!' has to lead to the same scan code as the
            // page's Digit1, 0x02.
            std::optional<PcKey> script = keyForWord(std::string(1, c));
            // The two translations are held against each other, not against fixed numbers; the
            // table above pins those for the page's side.
            expectSameKey(page, script, std::string(1, c));
        }
    }
    // Keys whose script word is a name or carries a prefix. The word spells its modifiers out,
    // while the page gets them as bits: "Ctrl+7" stands against Digit7 with Ctrl. A capital after
    // the prefix counts as Shift on the page's side, so "Ctrl+M" is paired with Ctrl | Shift.
    struct Named {
        const char* word;
        const char* code;
        const char* key;
        unsigned modifiers;
    } named[] = {
        {"F1", "F1", "F1", None},          {"F2", "F2", "F2", None},
        {"F3", "F3", "F3", None},          {"F4", "F4", "F4", None},
        {"F5", "F5", "F5", None},          {"F12", "F12", "F12", None},
        {"Up", "ArrowUp", "ArrowUp", None}, {"Down", "ArrowDown", "ArrowDown", None},
        {"Left", "ArrowLeft", "ArrowLeft", None}, {"Right", "ArrowRight", "ArrowRight", None},
        {"Enter", "Enter", "Enter", None}, {"Esc", "Escape", "Escape", None},
        {"Space", "Space", " ", None},     {"Tab", "Tab", "Tab", None},
        {"Backspace", "Backspace", "Backspace", None}, {"Home", "Home", "Home", None},
        {"End", "End", "End", None},       {"PgUp", "PageUp", "PageUp", None},
        {"PgDn", "PageDown", "PageDown", None}, {"Ins", "Insert", "Insert", None},
        {"Del", "Delete", "Delete", None}, {"Ctrl+m", "KeyM", "m", Ctrl},
        {"Ctrl+M", "KeyM", "M", Ctrl | Shift}, {"Alt+h", "KeyH", "h", Alt},
        {"Ctrl+7", "Digit7", "7", Ctrl},   {"Alt+0", "Digit0", "0", Alt},
    };
    for (const Named& n : named) {
        std::optional<PcKey> page = translateWebKey(n.code, n.key, n.modifiers);
        std::optional<PcKey> script = keyForWord(n.word);
        expectSameKey(page, script, n.word);
    }
}

} // namespace
} // namespace tempora::test
