// What a window of some size must show of a 640x480 picture: the picture where the window
// places it (fitPicture, never below 640x480), scaled by the one scaler the page's canvas
// uses too, black around it; compared pixel by pixel, with a readable report of what
// differs. Header only over the platform library: the headless and the real-window tests
// both use it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/picture/canvas_scaler.h"
#include "platform/picture/picture_fit.h"

namespace tempora::test {

struct ExpectedFit {
    int x = 0, y = 0, width = 640, height = 480;
};

inline ExpectedFit expectedFit(int width, int height, bool wholePixels) {
    const PictureFit f = fitPicture(std::max(width, 640), std::max(height, 480), wholePixels);
    return {f.x, f.y, f.width, f.height};
}

// picture: 640 x 480 colours 0xRRGGBB. The window of width x height as it must be.
inline std::vector<std::uint32_t> expectedWindow(const std::uint32_t* picture, int width, int height,
                                                 bool wholePixels) {
    const ExpectedFit f = expectedFit(width, height, wholePixels);
    CanvasScaler scaler;
    scaler.resize(f.width, f.height);
    const ScreenRect r = scaler.reach({0, 0, 639, 479});
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
    scaler.paint(picture, r, r.y1, r.y2, scaled.data());
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < f.height && f.y + y < height; ++y)
        for (int x = 0; x < f.width && f.x + x < width; ++x)
            window[static_cast<std::size_t>(f.y + y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(f.x + x)] =
                scaled[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) + static_cast<std::size_t>(x)] &
                0xFFFFFFu;
    return window;
}

struct ScaledComparison {
    long differences = 0; // window pixels wrong
    std::string report;   // where, the first few
};

inline std::string hexColour(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
    return text;
}

// expected: 640 x 480 colours 0xRRGGBB; shown: width x height. A channel may differ by
// tolerance (a screen of fewer bits a channel rounds the blends its own way).
inline ScaledComparison compareScaled(const std::uint32_t* expected, const std::uint32_t* shown, int width,
                                      int height, bool wholePixels, int tolerance = 0) {
    ScaledComparison c;
    const ExpectedFit f = expectedFit(width, height, wholePixels);
    const std::vector<std::uint32_t> want = expectedWindow(expected, width, height, wholePixels);
    std::ostringstream samples;
    int sampleCount = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            const std::uint32_t got = shown[i] & 0xFFFFFFu, w = want[i];
            bool ok = true;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = static_cast<int>((got >> shift) & 255) - static_cast<int>((w >> shift) & 255);
                if (d < -tolerance || d > tolerance) ok = false;
            }
            if (ok) continue;
            ++c.differences;
            const bool inside = x >= f.x && y >= f.y && x < f.x + f.width && y < f.y + f.height;
            if (inside) {
                minX = std::min(minX, x - f.x), minY = std::min(minY, y - f.y);
                maxX = std::max(maxX, x - f.x), maxY = std::max(maxY, y - f.y);
            }
            if (sampleCount < 5) {
                ++sampleCount;
                samples << "\n    window (" << x << "," << y << ")" << (inside ? "" : " (border)") << ": shows "
                        << hexColour(got) << ", expected " << hexColour(w);
            }
        }
    }
    if (c.differences > 0) {
        std::ostringstream out;
        out << "window " << width << "x" << height << ", picture " << f.width << "x" << f.height << " at ("
            << f.x << "," << f.y << "): " << c.differences << " window pixels differ";
        if (maxX >= 0)
            out << "; in the scaled picture from (" << minX << "," << minY << ") to (" << maxX << "," << maxY << ")";
        out << samples.str();
        c.report = out.str();
    }
    return c;
}

} // namespace tempora::test
