// The window shows, pixel for pixel, what the headless program shows for the same keys,
// as large as the window fits (support/scaled_picture.h), and shows it whole again after what a desktop does to
// a window: resizing it, minimising and restoring it, covering and uncovering it.
#include <algorithm>

#include "window_fixture.h"

namespace tempora {
namespace {

struct KeysCase {
    const char* name;
    std::vector<std::string> keys;
    int settleMs; // virtual time the headless program runs on after the keys
};

const KeysCase screens[] = {
    {"StartUp", {}, 0},
    {"OpenMenu", {"F2"}, 0},
    {"MenuRowMovedThenNextMenu", {"F3", "Down", "Down", "Right"}, 0},
    {"DialogWithTypedDigit", {"F2", "Enter", "3"}, 0},
    {"HelpPage", {"F1", "Enter"}, 0},
    {"AutomaticRunAtItsEnd", automaticRunKeys, 6000},
};

class WindowScreens : public WindowTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(WindowScreens, ShowTheHeadlessPicture) {
    const KeysCase& c = GetParam();
    ASSERT_EQ("", startServer());
    ASSERT_EQ("", launch());
    ASSERT_EQ("", type(c.keys));
    EXPECT_EQ("", showsHeadless(joined(c.keys), "after-keys", c.settleMs));
    EXPECT_TRUE(isRunning(program));
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowScreens, ::testing::ValuesIn(screens),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Screens of other depths ---------------------------------------------------------

// At depth 30 SDL has no window surface of the screen's own format and converts from one
// it knows; at depth 16 the screen shows the palette with 5 and 6 bits a channel.
struct DepthCase {
    const char* name;
    int depth;
    KeysCase screen;
};

const DepthCase depths[] = {
    {"Depth30StartUp", 30, screens[0]},
    {"Depth30DialogWithTypedDigit", 30, screens[3]},
    {"Depth16StartUp", 16, screens[0]},
    {"Depth16MenuRowMovedThenNextMenu", 16, screens[2]},
};

class WindowDepths : public WindowTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(WindowDepths, ShowTheHeadlessPicture) {
    const DepthCase& c = GetParam();
    ASSERT_EQ("", startServer(1280, 1024, c.depth));
    ASSERT_EQ("", launch());
    ASSERT_EQ("", type(c.screen.keys));
    EXPECT_EQ("", showsHeadless(joined(c.screen.keys), "after-keys", c.screen.settleMs));
    EXPECT_TRUE(isRunning(program));
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowDepths, ::testing::ValuesIn(depths),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Size at start --------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    int screenWidth, screenHeight;
    bool wholePixels;
    int windowWidth, windowHeight;
};

// No window manager runs, so the whole screen is the usable desktop.
const ScaleCase scales[] = {
    {"ScreenSmallerThanTwice", 1024, 768, true, 640, 480},
    {"BarelyTooShortForTwice", 1400, 959, true, 640, 480},
    {"RoomForTwice", 1280, 1024, true, 1280, 960},
    {"ExactlyThreeTimes", 1920, 1440, true, 1920, 1440},
    {"WideScreenLimitedByHeight", 2560, 1440, true, 1920, 1440},
    // As large as fits.
    {"AsLargeAsFitsSmallerThanTwice", 1024, 768, false, 1024, 768},
    {"AsLargeAsFitsBarelyTooShortForTwice", 1400, 959, false, 1279, 959},
    {"AsLargeAsFitsRoomForTwice", 1280, 1024, false, 1280, 960},
    {"AsLargeAsFitsProjector", 1280, 800, false, 1067, 800},
    {"AsLargeAsFitsWideScreen", 2560, 1440, false, 1920, 1440},
};

class WindowScale : public WindowTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WindowScale, IsTheLargestThatFitsTheScreen) {
    const ScaleCase& c = GetParam();
    if (c.wholePixels) programArguments = {"--whole-pixels"};
    ASSERT_EQ("", startServer(c.screenWidth, c.screenHeight));
    ASSERT_EQ("", launch());
    WindowGeometry g = windowGeometry(server, window);
    EXPECT_EQ(c.windowWidth, g.width);
    EXPECT_EQ(c.windowHeight, g.height);
    EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= c.screenWidth && g.y + g.height <= c.screenHeight)
        << "window at (" << g.x << "," << g.y << ") is not inside the screen";
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowScale, ::testing::ValuesIn(scales),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Window events --------------------------------------------------------------------

enum class Event { ResizeLarger, ResizeToOddSize, ResizeAndMove, MinimiseAndRestore, CoverPart, CoverWhole };

struct EventCase {
    const char* name;
    Event event;
    bool duringRun; // while an automatic Run animates, else on an open menu
};

const EventCase events[] = {
    {"ResizedLarger", Event::ResizeLarger, false},
    {"ResizedToAnOddSize", Event::ResizeToOddSize, false},
    {"ResizedAndMoved", Event::ResizeAndMove, false},
    {"MinimisedAndRestored", Event::MinimiseAndRestore, false},
    {"PartlyCoveredAndUncovered", Event::CoverPart, false},
    {"WhollyCoveredAndUncovered", Event::CoverWhole, false},
    {"ResizedDuringARun", Event::ResizeToOddSize, true},
    {"MinimisedDuringARun", Event::MinimiseAndRestore, true},
    {"CoveredDuringARun", Event::CoverPart, true},
};

bool containsColour(const Picture& p, std::uint32_t rgb) {
    return std::find(p.rgb.begin(), p.rgb.end(), rgb) != p.rgb.end();
}

class WindowEvents : public WindowTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(WindowEvents, LeaveThePictureWhole) {
    const EventCase& c = GetParam();
    constexpr int ScreenWidth = 1600, ScreenHeight = 1200;
    ASSERT_EQ("", startServer(ScreenWidth, ScreenHeight));
    ASSERT_EQ("", launch());
    std::vector<std::string> before = c.duringRun ? automaticRunKeys : std::vector<std::string>{"F2"};
    std::string error;
    std::vector<Picture> expected = headless(joined(before), c.duringRun ? 6000 : 0, error);
    ASSERT_EQ("", error);
    ASSERT_EQ("", type(before));
    if (c.duringRun) sleepMs(300);
    else ASSERT_EQ("", shows(expected, "before"));

    // On an idle screen the program is held stopped while the event ends, to show that the
    // server alone does not bring the picture back: the program must paint it again.
    bool holdProgram = !c.duringRun;
    WindowGeometry g = windowGeometry(server, window);
    XWindow cover = 0;
    auto endEvent = [&] {
        if (holdProgram) pauseProgram(program);
        switch (c.event) {
        case Event::ResizeLarger: moveResizeWindow(server, window, 0, 0, 1500, 1100); break;
        case Event::ResizeToOddSize: moveResizeWindow(server, window, 3, 5, 1279, 959); break;
        case Event::ResizeAndMove: moveResizeWindow(server, window, 200, 100, 1300, 1000); break;
        case Event::MinimiseAndRestore:
            EXPECT_FALSE(windowGeometry(server, window).viewable);
            restoreWindow(server, window);
            focusWindow(server, window);
            break;
        case Event::CoverPart:
        case Event::CoverWhole: uncoverArea(server, cover); break;
        }
        if (holdProgram) {
            EXPECT_NE("", pictureDifference(expected[0], grabWindow(server, window)))
                << "the picture came back while the program was stopped";
            resumeProgram(program);
        }
    };
    switch (c.event) {
    case Event::MinimiseAndRestore: minimiseWindow(server, window); break;
    case Event::CoverPart: cover = coverArea(server, g.x + 100, g.y + 150, g.width / 2, g.height / 3); break;
    case Event::CoverWhole: cover = coverArea(server, g.x, g.y, g.width, g.height); break;
    default: break;
    }
    if (cover) {
        EXPECT_TRUE(containsColour(grabWindow(server, window), 0xFF00FF))
            << "the covering window does not show over the program's window";
    }
    // A minimised or covered window stays so for a while; a Run goes on meanwhile.
    sleepMs(c.duringRun ? 4000 : 300);
    endEvent();
    EXPECT_EQ("", shows(expected, "after-event"));

    // The program still answers keys and presents at the new size.
    std::vector<std::string> next = c.duringRun ? std::vector<std::string>{"Esc"} : std::vector<std::string>{"Down"};
    ASSERT_EQ("", type(next));
    std::string script = joined(before) + (c.duringRun ? " wait 6000 " : " ") + joined(next);
    EXPECT_EQ("", showsHeadless(script, "after-next-key"));
}

INSTANTIATE_TEST_SUITE_P(Desktop, WindowEvents, ::testing::ValuesIn(events),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tempora
