// Recordings: every picture the program shows becomes a frame of an animated GIF, shown
// for the time until the next change, so the GIF plays at the program's pace.
//
// The 16-colour palette is the global colour table (entry 0 the background colour, as in
// shots); a frame holds only the rectangle that changed since the frame before and is
// left in place (no disposal). Delays are hundredths of a second: each frame's delay is
// the rounded end time minus the delays written so far, so the rounding never adds up.
// A frame that would be shown for less than MinFrameDelay is left out (browsers show
// such frames for a tenth of a second); its time goes to the next frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "platform/picture/picture_blocks.h"

struct GifFileType;

namespace tempora {

constexpr int MinFrameDelay = 2; // hundredths of a second

struct GifRecorder {
    OutputFile out;
    GifFileType* gif = nullptr;
    int scale = 1;
    double speed = 1; // the GIF plays this many times faster than the program's time
    std::uint8_t globalBackground = 0;
    std::uint64_t startMs = 0;
    std::uint64_t writtenCs = 0; // delays written so far
    int framesWritten = 0;
    std::string error; // the first failure, reported by finishGifRecording

    // The picture waiting for its delay, shown from pendingMs on.
    std::vector<std::uint8_t> pending;
    std::uint8_t pendingBackground = 0;
    std::uint64_t pendingMs = 0;
    std::uint64_t pendingGeneration = 0;
    // What a viewer shows after the frames written so far.
    std::vector<std::uint8_t> shown;
    std::uint8_t shownBackground = 0;
    bool anyWritten = false;

    GifRecorder() = default;
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;
    ~GifRecorder();
};

// Starts a recording at path with the picture shown now, each pixel scale x scale. pixels:
// ScreenHeight rows of ScreenWidth values 0..15; generation: the framebuffer's count of changes. On
// failure: "cannot write PATH: reason".
bool startGifRecording(GifRecorder& rec, const std::string& path, int scale, double speed,
                       const std::uint8_t* pixels, std::uint8_t background,
                       std::uint64_t generation, std::uint64_t timeMs, std::string& error);

// The picture the program shows from timeMs on (times never go back). Cheap when the
// generation has not moved.
void showGifPicture(GifRecorder& rec, const std::uint8_t* pixels, std::uint8_t background,
                    std::uint64_t generation, std::uint64_t timeMs);

// Ends the recording at timeMs and puts the file in place.
bool finishGifRecording(GifRecorder& rec, std::uint64_t timeMs, std::string& error);

// Ends the recording without a file (the temporary one is removed).
void abandonGifRecording(GifRecorder& rec);

inline bool gifRecording(const GifRecorder& rec) {
    return rec.gif != nullptr;
}

} // namespace tempora
