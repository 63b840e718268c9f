/*
 * Turns the stream of shown pictures into GIF frames through giflib, writing to an OutputFile. A
 * picture's delay is known only when the next one arrives, so startGifRecording and showGifPicture
 * keep the latest picture pending, and writePending turns it into a frame once its end time is
 * given. finishGifRecording writes the last one, closes the GIF and commits the file;
 * abandonGifRecording closes and discards it. The first failure stays in rec.error, which stops
 * further frames and makes finishGifRecording discard the file.
 */
#include "export/gif_writer.h"

#include <gif_lib.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/framebuffer.h"

namespace tempora {

namespace {

constexpr int PixelCount = ScreenWidth * ScreenHeight;
constexpr int MaxDelay = 65535; // the field has 16 bits

struct Rect {
    int x1, y1, x2, y2; // inclusive; empty when x1 > x2
};

// giflib's write callback. A return smaller than size is how giflib learns that the write failed,
// so a saved errno gives 0.
int writeBytes(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* out = static_cast<OutputFile*>(gif->UserData);
    writeOutput(*out, bytes, static_cast<std::size_t>(size));
    return out->savedErrno == 0 ? size : 0;
}

// Keeps the first failure only. The errno of the output file is preferred, because giflib's own
// code for a failed write doesn't say why it failed.
void fail(GifRecorder& rec, int gifError) {
    if (!rec.error.empty()) return;
    int err = rec.out.savedErrno;
    const char* reason = err != 0 ? std::strerror(err) : GifErrorString(gifError);
    rec.error = cannotWrite(rec.out.path, reason ? reason : "GIF error");
}

void failIfError(GifRecorder& rec, int result) {
    if (result == GIF_ERROR) fail(rec, rec.gif->Error);
}

// The caller frees the map. GifMakeMapObject accepts only a power of two as the count, which 16
// is.
ColorMapObject* paletteWithBackground(std::uint8_t background) {
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
        std::uint32_t rgb = shownColour(i, background);
        colours[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                      static_cast<GifByteType>(rgb)};
    }
    return GifMakeMapObject(16, colours);
}

Rect changedRect(const std::uint8_t* a, const std::uint8_t* b) {
    // Starts inside out, so the first differing row sets all four sides, and equal pictures leave
    // x1 > x2, the empty rectangle.
    Rect r{ScreenWidth, ScreenHeight, -1, -1};
    for (int y = 0; y < ScreenHeight; ++y) {
        const std::uint8_t* ra = a + y * ScreenWidth;
        const std::uint8_t* rb = b + y * ScreenWidth;
        if (std::memcmp(ra, rb, ScreenWidth) == 0) continue;
        int x1 = 0;
        // Needs no bound: memcmp has found a difference in this row, so both scans stop at one.
        while (ra[x1] == rb[x1])
            ++x1;
        int x2 = ScreenWidth - 1;
        while (ra[x2] == rb[x2])
            --x2;
        if (x1 < r.x1) r.x1 = x1;
        if (x2 > r.x2) r.x2 = x2;
        if (y < r.y1) r.y1 = y;
        r.y2 = y;
    }
    return r;
}

// One frame: the rectangle of picture at its place, shown for delay hundredths.
void writeFrame(GifRecorder& rec, const std::uint8_t* picture, std::uint8_t background, Rect r,
                int delay) {
    if (!rec.error.empty()) return;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    std::size_t length = EGifGCBToExtension(&control, extension);
    failIfError(rec, EGifPutExtension(rec.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                      extension));
    if (!rec.error.empty()) return;

    // A null map means the global palette applies; only a background other than the recording's
    // first needs its own.
    ColorMapObject* local =
        background == rec.globalBackground ? nullptr : paletteWithBackground(background);
    int s = rec.scale;
    int width = r.x2 - r.x1 + 1;
    failIfError(rec, EGifPutImageDesc(rec.gif, r.x1 * s, r.y1 * s, width * s, (r.y2 - r.y1 + 1) * s,
                                      false, local));
    GifFreeMapObject(local);
    std::vector<GifByteType> line(static_cast<std::size_t>(width * s));
    // Each row is widened once and written s times, giving s x s blocks.
    for (int y = r.y1; y <= r.y2 && rec.error.empty(); ++y) {
        scaleRow(picture + y * ScreenWidth + r.x1, width, s, line.data());
        for (int k = 0; k < s && rec.error.empty(); ++k)
            failIfError(rec, EGifPutLine(rec.gif, line.data(), width * s));
    }
    ++rec.framesWritten;
}

// Writes the waiting picture, shown until endMs; a short one is left out unless it is
// the last.
void writePending(GifRecorder& rec, std::uint64_t endMs, bool last) {
    // Measured from the start of the recording, not from the last frame. At speed 1, changes at
    // 33, 66 and 99 ms round to 3, 7 and 10, giving delays of 3, 4 and 3.
    double elapsedCs = static_cast<double>(endMs - rec.startMs) / rec.speed / 10.0;
    auto targetCs = static_cast<std::uint64_t>(std::llround(elapsedCs));
    // The subtraction is unsigned, so a target behind writtenCs must become 0 rather than wrap.
    std::uint64_t delay = targetCs > rec.writtenCs ? targetCs - rec.writtenCs : 0;
    // Returns before writtenCs and shown change, so the next picture inherits this time and is
    // compared with what the viewer really sees.
    if (!last && delay < static_cast<std::uint64_t>(MinFrameDelay)) return;

    Rect r{0, 0, ScreenWidth - 1, ScreenHeight - 1};
    // A new background recolours entry 0 wherever it was drawn, so then, as for the first frame,
    // the whole picture is written.
    if (rec.anyWritten && rec.pendingBackground == rec.shownBackground) {
        r = changedRect(rec.pending.data(), rec.shown.data());
        if (r.x1 > r.x2) r = {0, 0, 0, 0}; // changed and changed back: one pixel as it was
    }
    // A delay of 70000 becomes a frame of 65535 and a one-pixel frame of 4465.
    int first = static_cast<int>(delay < MaxDelay ? delay : MaxDelay);
    writeFrame(rec, rec.pending.data(), rec.pendingBackground, r, first);
    // Longer than one delay can say: the same pixel again until the time is used up.
    for (std::uint64_t left = delay - static_cast<std::uint64_t>(first); left > 0;) {
        int d = static_cast<int>(left < MaxDelay ? left : MaxDelay);
        writeFrame(rec, rec.pending.data(), rec.pendingBackground, {0, 0, 0, 0}, d);
        left -= static_cast<std::uint64_t>(d);
    }
    rec.writtenCs += delay;
    rec.shown = rec.pending;
    rec.shownBackground = rec.pendingBackground;
    rec.anyWritten = true;
}

void closeGif(GifRecorder& rec) {
    if (!rec.gif) return;
    int gifError = 0;
    // The error comes back through gifError because EGifCloseFile frees the GifFileType.
    if (EGifCloseFile(rec.gif, &gifError) == GIF_ERROR) fail(rec, gifError);
    rec.gif = nullptr;
}

} // namespace

GifRecorder::~GifRecorder() {
    abandonGifRecording(*this);
}

bool startGifRecording(GifRecorder& rec, const std::string& path, int scale, double speed,
                       const std::uint8_t* pixels, std::uint8_t background,
                       std::uint64_t generation, std::uint64_t timeMs, std::string& error) {
    abandonGifRecording(rec);
    if (!openOutputFile(rec.out, path, error)) return false;
    // Cleared after the abandon above, which may itself record a failure; a leftover error would
    // block every frame.
    rec.error.clear();
    int gifError = 0;
    // giflib keeps the address of rec.out, so rec must stay where it is while recording.
    rec.gif = EGifOpen(&rec.out, writeBytes, &gifError);
    if (!rec.gif) {
        fail(rec, gifError);
        error = rec.error;
        discardOutputFile(rec.out);
        return false;
    }
    rec.scale = scale;
    rec.speed = speed;
    rec.globalBackground = background;
    rec.startMs = timeMs;
    rec.writtenCs = 0;
    rec.framesWritten = 0;
    rec.anyWritten = false;
    // Gives pending its full size, which the memcmp and memcpy in showGifPicture rely on.
    rec.pending.assign(pixels, pixels + PixelCount);
    rec.pendingBackground = background;
    rec.pendingMs = timeMs;
    rec.pendingGeneration = generation;

    // Must come before the screen descriptor, which writes the version; extensions need GIF89a.
    EGifSetGifVersion(rec.gif, true);
    ColorMapObject* palette = paletteWithBackground(background);
    failIfError(
        rec, EGifPutScreenDesc(rec.gif, ScreenWidth * scale, ScreenHeight * scale, 8, 0, palette));
    GifFreeMapObject(palette);
    // Played in a loop, as a slide or a web page shows it.
    static const GifByteType Netscape[] = "NETSCAPE2.0";
    static const GifByteType LoopForever[] = {1, 0, 0};
    if (rec.error.empty())
        failIfError(rec, EGifPutExtensionLeader(rec.gif, APPLICATION_EXT_FUNC_CODE));
    if (rec.error.empty()) failIfError(rec, EGifPutExtensionBlock(rec.gif, 11, Netscape));
    if (rec.error.empty()) failIfError(rec, EGifPutExtensionBlock(rec.gif, 3, LoopForever));
    if (rec.error.empty()) failIfError(rec, EGifPutExtensionTrailer(rec.gif));
    if (!rec.error.empty()) {
        error = rec.error;
        abandonGifRecording(rec);
        return false;
    }
    return true;
}

void showGifPicture(GifRecorder& rec, const std::uint8_t* pixels, std::uint8_t background,
                    std::uint64_t generation, std::uint64_t timeMs) {
    if (!rec.gif || generation == rec.pendingGeneration) return;
    // Noted even if the pixels prove equal, so the same generation isn't compared again; the
    // pending picture then just lasts longer.
    rec.pendingGeneration = generation;
    if (background == rec.pendingBackground &&
        std::memcmp(pixels, rec.pending.data(), PixelCount) == 0)
        return;
    // A picture replaced at the same moment was never seen.
    if (timeMs > rec.pendingMs) writePending(rec, timeMs, false);
    std::memcpy(rec.pending.data(), pixels, PixelCount);
    rec.pendingBackground = background;
    rec.pendingMs = timeMs;
}

bool finishGifRecording(GifRecorder& rec, std::uint64_t timeMs, std::string& error) {
    if (!rec.gif) {
        error = "no recording";
        return false;
    }
    // The end never falls before the pending picture's start, and as the last it is written even
    // with delay 0.
    writePending(rec, timeMs < rec.pendingMs ? rec.pendingMs : timeMs, true);
    // Closing still writes the GIF's end through rec.out, so it precedes both the error check and
    // the commit.
    closeGif(rec);
    if (!rec.error.empty()) {
        error = rec.error;
        discardOutputFile(rec.out);
        return false;
    }
    return commitOutputFile(rec.out, error);
}

void abandonGifRecording(GifRecorder& rec) {
    closeGif(rec);
    discardOutputFile(rec.out);
}

} // namespace tempora
