// The dialog panel and its digit field as the user sees them: the panel and its texts,
// the blinking cursor, the digit echoed in white, keys that are refused, and the blue
// area the panel leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_scripts.h"
#include "support/scenario.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

constexpr int Panel = 4, White = 15, Blue = 0;
constexpr int PanelLeft = 50, PanelTop = 100; // panel coordinates start here on screen

// What the digit field at panel position (x, y) shows: ' ' nothing, '_' the cursor, a
// character drawn in white, or '?' for anything else.
char fieldShows(const Screen& s, int x, int y) {
    x += PanelLeft;
    y += PanelTop;
    if (isFilled(s, x, y, x + 10, y + 10, Panel)) return ' ';
    const bool marginsClear = isFilled(s, x + 8, y, x + 10, y + 10, Panel) &&
                              isFilled(s, x, y + 9, x + 10, y + 10, Panel);
    if (!marginsClear) return '?';
    if (textAt(s, x, y + 1, 1, White) == "_" && isFilled(s, x, y, x + 7, y, Panel)) return '_';
    if (isFilled(s, x, y + 8, x + 7, y + 8, Panel)) {
        std::string c = textAt(s, x, y, 1, White);
        if (c != " ") return c[0];
    }
    return '?';
}

::testing::AssertionResult panelText(const Screen& s, int x, int y, std::string_view text) {
    return hasText(s, x + PanelLeft, y + PanelTop, text, White);
}

// The rows of the panel between y1 and y2 (panel coordinates) inside the inner frame.
::testing::AssertionResult panelRowsEmpty(const Screen& s, int y1, int y2) {
    return isFilled(s, PanelLeft + 3, PanelTop + y1, PanelLeft + 522, PanelTop + y2, Panel);
}

// After a command the status line shows the F-key legend again instead of the ESC hint.
::testing::AssertionResult legendShown(const Screen& s) {
    ::testing::AssertionResult key = hasText(s, 10, 470, "F2", 4);
    if (!key) return key;
    return hasText(s, 26, 470, "-comenzi/stare ", Blue);
}

struct DialogCase {
    const char* name;
    int menu, row; // where it is chosen
    const char* prompt;
    const char* hint;
    int fieldX;
    const char* maximumLine; // nullptr: the dialog has no lines on the limits
};

const DialogCase dialogs[] = {
    {"number of cycles", 0, 0, "Numar de cicluri = ", "Numarul de cicluri minim este 1", 200,
     "Numarul maxim de cicluri este 5"},
    {"quanta per cycle", 0, 1, "Numar de cuante pe ciclu = ", "Numarul de cuante minim este 1",
     250, "Numarul maxim de cuante este 9"},
    {"state of process 1", 1, 0, "SELECTIE PROCES1 = ", "0 - Repaus  1 - Gata de executie ", 200,
     nullptr},
    {"state of process 10", 1, 9, "SELECTIE PROCES10 = ", "0 - Repaus  1 - Gata de executie ",
     200, nullptr},
    {"priority of process 6", 2, 0, "PRIORITATE PROCES6 = ", "Prioritatea poate fi 0 sau 1 ", 200,
     nullptr},
    {"priority of process 10", 2, 4, "PRIORITATE PROCES10 = ", "Prioritatea poate fi 0 sau 1 ",
     200, nullptr},
};

// Shot and state once the main loop is waiting again; a key that ends a dialog without a
// digit leaves it only after one more blink of the cursor.
constexpr const char* settle = " wait 5000 shot closed.png state s.json";

std::string opening(const DialogCase& d) { return RunScript{}.choose(d.menu, d.row).text; }

TEST(DialogPanel, EachDialogShowsItsTextsAndField) {
    for (const DialogCase& d : dialogs) {
        Scenario sc = runScenario(opening(d) + " wait 50 shot open.png");
        ASSERT_EQ(sc.result.status, 0) << d.name << ": " << sc.result.message;
        const Screen& s = sc.shot("open.png");
        EXPECT_TRUE(panelText(s, 20, 100, d.prompt)) << d.name;
        EXPECT_TRUE(panelText(s, 20, 150, d.hint)) << d.name;
        EXPECT_EQ(fieldShows(s, d.fieldX, 100), '_') << d.name;
        if (d.maximumLine) {
            EXPECT_TRUE(panelText(s, 20, 180, d.maximumLine)) << d.name;
            EXPECT_TRUE(panelText(s, 20, 250,
                                  "(Numarul de cicluri)*(Numarul de cuante pe ciclu)<=15"))
                << d.name;
        } else {
            EXPECT_TRUE(panelRowsEmpty(s, 170, 290)) << d.name;
        }
        // Nothing but the texts and the field: above the prompt the panel is empty.
        EXPECT_TRUE(panelRowsEmpty(s, 3, 99)) << d.name;
    }
}

TEST(DialogPanel, FramesFillAndTheStripBesideIt) {
    Scenario sc = runScenario("F2 Enter wait 50 shot open.png");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    const Screen& s = sc.shot("open.png");
    struct Frame {
        int x1, y1, x2, y2;
    };
    for (Frame f : {Frame{50, 100, 575, 400}, Frame{52, 102, 573, 398}}) {
        EXPECT_TRUE(isFilled(s, f.x1, f.y1, f.x2, f.y1, White)) << "top " << f.y1;
        EXPECT_TRUE(isFilled(s, f.x1, f.y2, f.x2, f.y2, White)) << "bottom " << f.y2;
        EXPECT_TRUE(isFilled(s, f.x1, f.y1, f.x1, f.y2, White)) << "left " << f.x1;
        EXPECT_TRUE(isFilled(s, f.x2, f.y1, f.x2, f.y2, White)) << "right " << f.x2;
    }
    EXPECT_TRUE(isFilled(s, 51, 101, 574, 101, Panel)); // between the frames
    EXPECT_TRUE(isFilled(s, 51, 101, 51, 399, Panel));
    EXPECT_TRUE(isFilled(s, 576, 100, 600, 400, Blue)); // inside the viewport, not the panel
}

TEST(DigitField, TheCursorIsShown200MsAndHidden100Ms) {
    // The keys come at 10 ms, when the main loop is surely waiting; the dialog opens then.
    Scenario probe = runScenario("wait 10 F2 Enter state open.json");
    ASSERT_EQ(probe.state("open.json").timeMs, 10u) << "the dialog should open at once";

    std::string script = "wait 10 F2 Enter";
    const int Step = 20, From = 20, To = 1600;
    for (int t = From; t <= To; t += Step)
        script += " wait " + std::to_string(t == From ? t - 10 : Step) + " shot t" +
                  std::to_string(t) + ".png";
    Scenario sc = runScenario(script);
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;

    std::string seen; // one character per shot
    for (int t = From; t <= To; t += Step)
        seen += fieldShows(sc.shot("t" + std::to_string(t) + ".png"), 200, 100);
    ASSERT_EQ(seen.find_first_not_of("_ "), std::string::npos) << seen;
    EXPECT_EQ(seen[0], '_') << "the first pass shows the cursor: " << seen;

    // Whole runs between the first and the last change: 200 ms shown, 100 ms hidden.
    std::vector<std::pair<char, int>> runs;
    for (char c : seen) {
        if (runs.empty() || runs.back().first != c) runs.push_back({c, 0});
        ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 8u) << seen;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        const int ms = runs[i].second * Step;
        if (runs[i].first == '_')
            EXPECT_NEAR(ms, 200, Step) << "run " << i << " of " << seen;
        else
            EXPECT_NEAR(ms, 100, Step) << "run " << i << " of " << seen;
    }
}

TEST(DigitField, ADigitInRangeIsEchoedInWhiteAndStaysWithoutBlinking) {
    Scenario sc = runScenario("F2 Enter 3 state typed.json shot a.png wait 150 shot b.png "
                              "wait 150 shot c.png wait 150 shot d.png");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        EXPECT_EQ(fieldShows(sc.shot(name), 200, 100), '3') << name;
    const State& st = sc.state("typed.json");
    EXPECT_EQ(st.dialog.typedDigit, '3');
    EXPECT_EQ(st.drawing.drawColour, White) << "the echo leaves the drawing colour white";
}

TEST(DigitField, WhatTheFieldShowsAfterEachKey) {
    // The keys go into the number-of-cycles dialog (1..5) or the state dialog (0..1).
    const struct {
        const char* name;
        int menu, row, fieldX;
        const char* keys;
        char shown;      // what the field shows then, '_' standing for the blinking cursor
        int typedDigit;  // the digit held, 0 for none
    } cases[] = {
        {"in range", 0, 0, 200, "5", '5', '5'},
        {"the second digit replaces the first", 0, 0, 200, "2 4", '4', '4'},
        {"0 is below the range", 0, 0, 200, "0", '_', 0},
        {"6 is above it", 0, 0, 200, "6", '_', 0},
        {"9 is above it", 0, 0, 200, "9", '_', 0},
        {"a letter", 0, 0, 200, "x", '_', 0},
        {"Space", 0, 0, 200, "Space", '_', 0},
        {"a letter discards the digit", 0, 0, 200, "3 x", '_', 0},
        {"an arrow discards the digit", 0, 0, 200, "3 Up", '_', 0},
        {"a function key discards the digit", 0, 0, 200, "3 F3", '_', 0},
        {"a digit out of range discards the digit", 0, 0, 200, "3 7", '_', 0},
        {"0 where the range starts at 0", 1, 2, 200, "0", '0', '0'},
        {"1 in the state dialog", 1, 2, 200, "1", '1', '1'},
        {"2 in the state dialog", 1, 2, 200, "2", '_', 0},
    };
    for (const auto& c : cases) {
        RunScript s;
        s.choose(c.menu, c.row).keys(c.keys);
        // A refused key takes one blank pass, after which the digit is gone. Two shots
        // 100 ms apart: one of them falls in a pass with the cursor.
        Scenario sc =
            runScenario(s.text + " wait 300 state typed.json shot a.png wait 100 shot b.png");
        ASSERT_EQ(sc.result.status, 0) << c.name << ": " << sc.result.message;
        const char a = fieldShows(sc.shot("a.png"), c.fieldX, 100);
        const char b = fieldShows(sc.shot("b.png"), c.fieldX, 100);
        if (c.shown == '_') {
            EXPECT_TRUE((a == '_' || a == ' ') && (b == '_' || b == ' ') && (a == '_' || b == '_'))
                << c.name << ": shown '" << a << "' and '" << b << "'";
        } else {
            EXPECT_EQ(a, c.shown) << c.name;
            EXPECT_EQ(b, c.shown) << c.name;
        }
        EXPECT_EQ(sc.state("typed.json").dialog.typedDigit, c.typedDigit) << c.name;
    }
}

TEST(DigitField, RefusedKeysNeverShowWhileTheCursorBlinks) {
    // A stream of refused keys typed over a second: the field only ever blinks.
    std::string keys = "F2 Enter";
    const char* refused[] = {"0", "6", "7", "8", "9", "a", "Z", "Space", "Tab", "Left", "F1", ","};
    int t = 0;
    for (const char* key : refused) {
        t += 90;
        keys += " wait 90 " + std::string(key) + " shot k" + std::to_string(t) + ".png";
    }
    Scenario sc = runScenario(keys + " Enter state end.json");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    std::string seen;
    for (const auto& [name, screen] : sc.shots) seen += fieldShows(screen, 200, 100);
    EXPECT_EQ(seen.find_first_not_of("_ "), std::string::npos) << seen;
    EXPECT_NE(seen.find('_'), std::string::npos) << seen;
    EXPECT_EQ(sc.state("end.json").model.cycleCount, 1);
}

TEST(DialogPanel, EnterAndEscCloseTheDialogWithOrWithoutADigit) {
    const char* endings[] = {"Enter", "Esc", "4 Enter", "4 Esc", "4 x Esc"};
    for (const DialogCase& d : dialogs) {
        for (const char* ending : endings) {
            Scenario sc = runScenario(opening(d) + " " + ending + settle);
            ASSERT_EQ(sc.result.status, 0) << d.name << ", " << ending << ": " << sc.result.message;
            const State& st = sc.state("s.json");
            EXPECT_EQ(st.menu.activeMenu, -1) << d.name << ", " << ending;
            EXPECT_EQ(st.dialog.typedDigit, 0) << d.name << ", " << ending;
            EXPECT_TRUE(isFilled(sc.shot("closed.png"), 50, 100, 600, 400, Blue))
                << d.name << ", " << ending;
            EXPECT_TRUE(legendShown(sc.shot("closed.png"))) << d.name << ", " << ending;
        }
    }
}

TEST(DialogPanel, EveryOverlayOfTheCommandsLeavesTheAreaBlue) {
    const struct {
        const char* name;
        std::string keys;
    } cases[] = {
        {"base process message", RunScript{}.choose(1, 4).keys("wait 2100").text},
        {"activation editor", RunScript{}.choose(0, 4).keys("2 Enter").text},
        {"quantum editor", RunScript{}.choose(0, 5).keys("1 Enter").text},
        {"quantum editor with a correction", RunScript{}.choose(0, 5).keys("Esc wait 3000").text},
        {"quantum editor refusing an empty cycle",
         RunScript{}.choose(0, 4).keys("Esc").choose(0, 5).keys("wait 3000").text},
    };
    for (const auto& c : cases) {
        Scenario sc = runScenario(c.keys + settle);
        ASSERT_EQ(sc.result.status, 0) << c.name << ": " << sc.result.message;
        EXPECT_EQ(sc.state("s.json").menu.activeMenu, -1) << c.name;
        EXPECT_TRUE(isFilled(sc.shot("closed.png"), 50, 100, 600, 400, Blue)) << c.name;
        EXPECT_TRUE(legendShown(sc.shot("closed.png"))) << c.name;
    }
}

} // namespace
} // namespace tempora::test
