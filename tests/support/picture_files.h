// Reading back the pictures the script driver writes, as a viewer would show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace tempora::test {

// Colours as 0xRRGGBB, row by row.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

struct GifRect {
    int left, top, width, height;
};

struct GifFrame {
    RgbImage picture;      // the whole canvas once this frame is drawn
    GifRect rect;          // the part this frame draws
    int delayCs;           // how long it stays
    std::uint64_t startCs; // the sum of the delays before it
    int disposal;          // the frame's disposal mode
    bool localPalette;
};

struct GifMovie {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    int globalColours = 0; // entries of the global colour table
    bool loops = false;    // has the NETSCAPE2.0 loop block
    std::vector<GifFrame> frames;
    std::uint64_t totalCs = 0;

    // The frame a viewer shows at t hundredths after the start.
    const GifFrame& at(std::uint64_t t) const;
};

// Decodes with giflib, drawing every frame over the one before (no disposal).
GifMovie readGif(const std::string& path);

// Any PNG as colours; width 0 when it cannot be read.
RgbImage readPng(const std::string& path);

// A shot as its colours (pixel value 0 shows the background colour), each pixel scale x scale.
RgbImage screenColours(const Screen& s, int scale = 1);

// "" when equal, else where the first difference is.
std::string firstDifference(const RgbImage& a, const RgbImage& b);

} // namespace tempora::test

namespace tempora::test {

// Runs a command line built by a test (its own paths only); true when it exits 0.
bool runCommand(const std::string& commandLine);

// The SVG file rendered by rsvg-convert at its own size; width 0 when that failed.
RgbImage renderSvg(const std::string& svgPath);

// xmllint's verdict on the file as XML: "" when well-formed, else its messages.
std::string xmlProblems(const std::string& path);

// What xmllint's XPath query over the file prints ("" for an empty result).
std::string xmlQuery(const std::string& path, const std::string& xpath);

} // namespace tempora::test
