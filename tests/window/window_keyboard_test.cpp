// Keys as the window gets them from a real keyboard: another layout puts the letters and
// digits where its user sees them, NumLock decides what the keypad types, and the full
// screen keys switch the window without ever reaching the program.
#include "window_fixture.h"

namespace tempora {
namespace {

enum class NumLock { Untouched, OnBeforeStart, On, Off };

struct KeyboardCase {
    const char* name;
    const char* layout; // empty: the server's US layout
    NumLock numLock;
    std::vector<std::string> windowKeys;
    std::string headlessWords; // the same keys as a US keyboard would type them
    bool blinking;             // the picture is a dialog whose cursor blinks
};

// Key positions by X key code (evdev): 47 is the US ';' key, where AZERTY has m; 58 the US
// m key, where AZERTY has ','; 12 the top-row 3 key.
const KeyboardCase keyboards[] = {
    {"FrenchMOpensModDeLucru", "fr", NumLock::Untouched, {"Keycode:47"}, "m", false},
    {"FrenchShiftMOpensModDeLucru", "fr", NumLock::Untouched, {"Shift+Keycode:47"}, "M", false},
    {"FrenchUsMKeyTypesAComma", "fr", NumLock::Untouched, {"F2", "Enter", "4", "Keycode:58"}, "F2 Enter 4 ,", true},
    {"FrenchShiftedTopRowTypesTheDigit", "fr", NumLock::Untouched, {"F2", "Enter", "Shift+Keycode:12"},
     "F2 Enter 3", false},
    {"FrenchUnshiftedTopRowTypesNoDigit", "fr", NumLock::Untouched, {"F2", "Enter", "4", "Keycode:12"},
     "F2 Enter 4 \"", true},
    {"GermanTopRowTypesTheDigit", "de", NumLock::Untouched, {"F2", "Enter", "Keycode:12"}, "F2 Enter 3", false},
    {"GermanNonAsciiCharacterIsNoDigit", "de", NumLock::Untouched, {"F2", "Enter", "4", "Shift+Keycode:12"},
     "F2 Enter 4 x", true},

    {"KeypadDigitWithNumLock", "", NumLock::On, {"F2", "Enter", "KP_3"}, "F2 Enter 3", false},
    {"KeypadDigitWithNumLockSetBeforeStart", "", NumLock::OnBeforeStart, {"F2", "Enter", "KP_3"}, "F2 Enter 3", false},
    {"KeypadWithoutNumLockIsACursorKey", "", NumLock::Off, {"F2", "Enter", "4", "KP_3"}, "F2 Enter 4 PgDn", true},
    {"ShiftedKeypadDigitIsACursorKey", "", NumLock::On, {"F2", "Enter", "4", "Shift+KP_3"}, "F2 Enter 4 PgDn", true},
    // The pull-down reads the key's position, which NumLock does not change.
    {"KeypadDownMovesTheMenuWithoutNumLock", "", NumLock::Off, {"F2", "KP_2", "KP_2"}, "F2 Down Down", false},
    {"KeypadDownMovesTheMenuWithNumLock", "", NumLock::On, {"F2", "KP_2", "KP_2"}, "F2 Down Down", false},

    // Any key that reached the dialog would take the typed digit away.
    {"ModifierAndLockKeysAloneTypeNothing", "", NumLock::Untouched,
     {"F2", "Enter", "3", "Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Super_L", "Caps_Lock",
      "Caps_Lock", "Num_Lock", "Num_Lock", "Scroll_Lock", "Scroll_Lock"},
     "F2 Enter 3", false},
};

class WindowKeyboard : public WindowTest, public ::testing::WithParamInterface<KeyboardCase> {};

TEST_P(WindowKeyboard, TypesWhatTheUserSees) {
    const KeyboardCase& c = GetParam();
    ASSERT_EQ("", startServer());
    if (*c.layout) {
        ASSERT_EQ("", setKeyboardLayout(server, c.layout));
    }
    if (c.numLock == NumLock::OnBeforeStart) {
        ASSERT_TRUE(setNumLock(server, true));
    }
    ASSERT_EQ("", launch());
    if (c.numLock == NumLock::On || c.numLock == NumLock::Off) {
        bool on = c.numLock == NumLock::On;
        ASSERT_EQ(on, setNumLock(server, on)) << "the NumLock indicator does not follow";
    }
    ASSERT_EQ("", type(c.windowKeys));
    EXPECT_EQ("", c.blinking ? showsHeadlessPhases(c.headlessWords, "after-keys")
                             : showsHeadless(c.headlessWords, "after-keys"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowKeyboard, ::testing::ValuesIn(keyboards),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Full screen ----------------------------------------------------------------------

struct FullScreenCase {
    const char* name;
    std::vector<std::string> keys;
    bool fullScreen; // after the keys
};

const FullScreenCase fullScreens[] = {
    {"F11", {"F11"}, true},
    {"F11Twice", {"F11", "F11"}, false},
    {"AltEnter", {"Alt+Enter"}, true},
    {"AltEnterTwice", {"Alt+Enter", "Alt+Enter"}, false},
    {"F11ThenAltEnter", {"F11", "Alt+Enter"}, false},
    {"KeypadAltEnter", {"Alt+KP_Enter"}, true},
};

// In a dialog showing a typed digit: any key that reached the program would take the digit
// away, and Enter would end the dialog.
const std::vector<std::string> dialogWithDigit = {"F2", "Enter", "3"};

class WindowFullScreen : public WindowTest, public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(WindowFullScreen, KeysSwitchTheWindowAndNeverReachTheProgram) {
    const FullScreenCase& c = GetParam();
    constexpr int ScreenWidth = 1280, ScreenHeight = 1024;
    ASSERT_EQ("", startServer(ScreenWidth, ScreenHeight));
    ASSERT_EQ("", startWindowManager(server));
    ASSERT_EQ("", launch());
    WindowGeometry windowed = windowGeometry(server, window);
    ASSERT_EQ("", type(dialogWithDigit));
    ASSERT_EQ("", showsHeadless(joined(dialogWithDigit), "dialog"));

    ASSERT_EQ("", type(c.keys));
    pauseMs(server, 300);
    WindowGeometry g = windowGeometry(server, window);
    if (c.fullScreen) {
        EXPECT_EQ(ScreenWidth, g.width);
        EXPECT_EQ(ScreenHeight, g.height);
    } else {
        EXPECT_EQ(windowed.width, g.width);
        EXPECT_EQ(windowed.height, g.height);
    }
    EXPECT_EQ("", showsHeadless(joined(dialogWithDigit), "after-keys"));
    ASSERT_EQ("", type({"Enter"}));
    EXPECT_EQ("", showsHeadless(joined(dialogWithDigit) + " Enter", "after-enter"));
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowFullScreen, ::testing::ValuesIn(fullScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// With no window manager to grant it, full screen cannot happen; the picture must stay
// whole all the same, in its place.
TEST_F(WindowTest, FullScreenKeysWithoutAWindowManagerLeaveThePictureWhole) {
    ASSERT_EQ("", startServer(1280, 1024));
    ASSERT_EQ("", launch());
    ASSERT_EQ("", type(dialogWithDigit));
    ASSERT_EQ("", type({"F11", "F11"}));
    EXPECT_EQ("", showsHeadless(joined(dialogWithDigit), "after-keys"));
}

} // namespace
} // namespace tempora
