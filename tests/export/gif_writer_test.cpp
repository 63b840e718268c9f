// The GIF writer on its own: frames, delays, rectangles, palette, scale and failures,
// read back with giflib as a viewer would show them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <gif_lib.h>

#include "export/gif_writer.h"
#include "platform/framebuffer.h"
#include "support/picture_files.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

// Picture k: the blank screen with a 10x10 square at (10k, 10k) in a colour of its own;
// picture 0 is blank.
Screen picture(int k, std::uint8_t background = 1) {
    Screen s{};
    s.backgroundColour = background;
    // The k > 0 in the condition is what leaves picture 0 blank; without it a square would appear
    // at the origin. There is no clipping, so the square has to fit the 480 rows: k may go up to
    // 47.
    for (int y = 10 * k; k > 0 && y < 10 * k + 10; ++y)
        for (int x = 10 * k; x < 10 * k + 10; ++x)
            s.pixels[y][x] = static_cast<std::uint8_t>(k % 15 + 1);
    return s;
}

// One step of a recording. The times are on the caller's clock and need not begin at 0; the first
// entry also sets the start.
struct Shown {
    std::uint64_t timeMs;
    int picture;
};

// Records the pictures at their times and ends at endMs; the movie as read back.
GifMovie record(const fs::path& file, const std::vector<Shown>& shown, std::uint64_t endMs,
                double speed = 1, int scale = 1) {
    GifRecorder rec;
    std::string error;
    std::uint64_t generation = 1;
    Screen first = picture(shown.front().picture);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a movie. After a failure it goes on to the read, so callers check the movie
    // themselves.
    EXPECT_TRUE(startGifRecording(rec, file.string(), scale, speed, &first.pixels[0][0],
                                  first.backgroundColour, generation, shown.front().timeMs, error))
        << error;
    // The first picture is handed over a second time at its own start time, and the expected frame
    // lists leave no room for an extra frame from that.
    for (const Shown& s : shown) {
        Screen p = picture(s.picture);
        // The generation goes up even when the picture is the same, so the unchanged-picture case
        // has to come out right on the pixels, not on an equal number.
        showGifPicture(rec, &p.pixels[0][0], p.backgroundColour, ++generation, s.timeMs);
    }
    EXPECT_TRUE(finishGifRecording(rec, endMs, error)) << error;
    return readGif(file.string());
}

TEST(GifWriter, FramesLastUntilTheNextChangeAndTheirDelaysAddUp) {
    struct Case {
        const char* name;
        std::vector<Shown> shown;
        std::uint64_t endMs;
        double speed;
        // Each delay is the difference of two rounded times, not a rounded difference: 1333 and
        // 2667 ms become 133 and 267, giving 134, and 4000 ms gives 133 more. A picture left out
        // gives its start to the next one: picture 2, shown at 505 ms, begins at 50, not 51. A
        // delay holds at most 65535, so 70000 is split into 65535 and 4465.
        std::vector<int> delays;   // hundredths, frame by frame
        // Must be as long as delays, since only that length is checked before both are indexed. A
        // picture split over two frames is listed twice.
        std::vector<int> pictures; // what each frame shows
    } cases[] = {
        {"the rounding is carried",
         {{0, 0}, {1000, 1}, {1333, 2}, {2667, 3}},
         4000,
         1,
         {100, 33, 134, 133},
         {0, 1, 2, 3}},
        {"a recording started late counts from its start",
         {{5000, 0}, {6000, 1}},
         6255,
         1,
         {100, 26},
         {0, 1}},
        {"speed 2 plays twice as fast", {{0, 0}, {1000, 1}}, 3000, 2, {50, 100}, {0, 1}},
        {"speed 0.5 plays at half speed", {{0, 0}, {1000, 1}}, 1500, 0.5, {200, 100}, {0, 1}},
        {"a picture shown under 20 ms is left out, its time goes on",
         {{0, 0}, {500, 1}, {505, 2}},
         1000,
         1,
         {50, 50},
         {0, 2}},
        {"a picture replaced at the same moment was never seen",
         {{0, 0}, {700, 1}, {700, 2}},
         1000,
         1,
         {70, 30},
         {0, 2}},
        {"changed and changed back at once",
         {{0, 0}, {300, 1}, {300, 0}},
         1000,
         1,
         {30, 70},
         {0, 0}},
        {"an unchanged picture makes no frame",
         {{0, 1}, {400, 1}, {800, 2}},
         1000,
         1,
         {80, 20},
         {1, 2}},
        {"the last frame stays even when short", {{0, 0}, {1000, 1}}, 1005, 1, {100, 1}, {0, 1}},
        {"longer than one delay can say", {{0, 0}}, 700000, 1, {65535, 4465}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        GifMovie movie = record(dir.path / "a.gif", c.shown, c.endMs, c.speed);
        ASSERT_TRUE(movie.ok) << movie.error;
        ASSERT_EQ(movie.frames.size(), c.delays.size());
        for (std::size_t k = 0; k < movie.frames.size(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            EXPECT_EQ(movie.frames[k].delayCs, c.delays[k]);
            EXPECT_EQ(
                firstDifference(movie.frames[k].picture, screenColours(picture(c.pictures[k]))),
                "");
        }
        // The length counts from the first picture and is rounded once: 6255 - 5000 = 1255 ms is
        // 125.5 hundredths, so 126, which the delays 100 and 26 must add up to.
        double lengthMs = static_cast<double>(c.endMs - c.shown.front().timeMs) / c.speed;
        EXPECT_EQ(movie.totalCs, static_cast<std::uint64_t>(std::llround(lengthMs / 10)));
    }
}

TEST(GifWriter, OnlyTheChangedRectangleOverTheLastFrameWithThePaletteOnce) {
    TempDir dir;
    GifMovie movie = record(dir.path / "a.gif", {{0, 0}, {100, 3}, {200, 5}}, 300);
    ASSERT_TRUE(movie.ok) << movie.error;
    EXPECT_EQ(movie.width, ScreenWidth);
    EXPECT_EQ(movie.height, ScreenHeight);
    EXPECT_EQ(movie.globalColours, 16);
    EXPECT_TRUE(movie.loops);
    ASSERT_EQ(movie.frames.size(), 3u);
    // The last rectangle covers both squares, 30 to 39 and 50 to 59, because the old one has to be
    // painted over as well as the new one drawn.
    struct {
        int left, top, width, height;
    } rects[] = {{0, 0, 640, 480}, {30, 30, 10, 10}, {30, 30, 30, 30}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const GifFrame& f = movie.frames[k];
        EXPECT_EQ(f.rect.left, rects[k].left);
        EXPECT_EQ(f.rect.top, rects[k].top);
        EXPECT_EQ(f.rect.width, rects[k].width);
        EXPECT_EQ(f.rect.height, rects[k].height);
        // A partial frame relies on the earlier one staying on the screen; any other disposal
        // would lose what lies outside its rectangle.
        EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
        EXPECT_FALSE(f.localPalette);
    }
}

TEST(GifWriter, AnotherBackgroundColourRedrawsTheScreenWithItsOwnPalette) {
    TempDir dir;
    fs::path file = dir.path / "a.gif";
    GifRecorder rec;
    std::string error;
    // The pixels are identical and only the background differs, so comparing pixel values alone
    // would find nothing to redraw.
    Screen a = picture(2, 1), b = picture(2, 4);
    ASSERT_TRUE(startGifRecording(rec, file.string(), 1, 1, &a.pixels[0][0], 1, 1, 0, error));
    showGifPicture(rec, &b.pixels[0][0], 4, 2, 500);
    ASSERT_TRUE(finishGifRecording(rec, 1000, error)) << error;
    GifMovie movie = readGif(file.string());
    ASSERT_EQ(movie.frames.size(), 2u);
    EXPECT_TRUE(movie.frames[1].localPalette);
    EXPECT_EQ(movie.frames[1].rect.width, ScreenWidth);
    EXPECT_EQ(firstDifference(movie.frames[0].picture, screenColours(a)), "");
    EXPECT_EQ(firstDifference(movie.frames[1].picture, screenColours(b)), "");
}

TEST(GifWriter, ScaledFramesRepeatEveryPixel) {
    for (int scale : {2, 3, 8}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        TempDir dir;
        GifMovie movie = record(dir.path / "a.gif", {{0, 0}, {100, 4}}, 200, 1, scale);
        ASSERT_TRUE(movie.ok) << movie.error;
        EXPECT_EQ(movie.width, ScreenWidth * scale);
        EXPECT_EQ(movie.height, ScreenHeight * scale);
        ASSERT_EQ(movie.frames.size(), 2u);
        // Both offset and size are multiplied: at scale 3 the square at 40 of width 10 becomes 120
        // and 30.
        EXPECT_EQ(movie.frames[1].rect.left, 40 * scale);
        EXPECT_EQ(movie.frames[1].rect.width, 10 * scale);
        EXPECT_EQ(firstDifference(movie.frames[1].picture, screenColours(picture(4), scale)), "");
    }
}

TEST(GifWriter, WrittenWholeOrNotAtAll) {
    TempDir dir;
    Screen a = picture(1);
    std::string error;
    {
        GifRecorder rec;
        fs::path missing = dir.path / "no-such-folder" / "a.gif";
        EXPECT_FALSE(
            startGifRecording(rec, missing.string(), 1, 1, &a.pixels[0][0], 1, 1, 0, error));
        // The reason is the system's own text for a missing folder, after the path as the caller
        // gave it.
        EXPECT_EQ(error, "cannot write " + missing.string() + ": No such file or directory");
    }
    fs::path file = dir.path / "a.gif";
    {
        GifRecorder rec;
        ASSERT_TRUE(startGifRecording(rec, file.string(), 1, 1, &a.pixels[0][0], 1, 1, 0, error));
        showGifPicture(rec, &a.pixels[0][0], 1, 2, 100);
        // Has to be checked before the recording is abandoned, while the recorder still has its
        // output open.
        EXPECT_FALSE(fs::exists(file)) << "only under a temporary name while recording";
        abandonGifRecording(rec);
    }
    // This also covers the failed start above, which must not have created the missing folder.
    EXPECT_TRUE(fs::is_empty(dir.path)) << "an abandoned recording leaves nothing";
    {
        GifRecorder rec;
        ASSERT_TRUE(startGifRecording(rec, file.string(), 1, 1, &a.pixels[0][0], 1, 1, 0, error));
        ASSERT_TRUE(finishGifRecording(rec, 100, error)) << error;
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        EXPECT_EQ(entry.path().filename(), "a.gif");
        ++files;
    }
    // The loop alone would pass on an empty folder; the count shows that the finished file is
    // there, and the name check that no temporary one remains.
    EXPECT_EQ(files, 1);
}

} // namespace
} // namespace tempora::test
