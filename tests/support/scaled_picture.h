// What a window of some size must show of a 640x480 picture, checked pixel by pixel on
// its own terms (not with the scaler's code): the picture as large as fits, centred, black
// around it; a window pixel that covers one picture pixel shows exactly its colour, one
// that covers parts of two (or four at a corner) their average, to a few levels.
// Header only: the headless and the real-window tests both use it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace tempora::test {

struct ExpectedFit {
    int x = 0, y = 0, width = 640, height = 480;
};

// As large as fits (width 640 * s, height 480 * s, rounded), or the largest whole scale.
inline ExpectedFit expectedFit(int width, int height, bool wholePixels) {
    ExpectedFit f;
    if (wholePixels) {
        int s = std::max(1, std::min(width / 640, height / 480));
        f.width = 640 * s;
        f.height = 480 * s;
    } else {
        double s = std::min(width / 640.0, height / 480.0);
        f.width = static_cast<int>(640 * s + 0.5);
        f.height = static_cast<int>(480 * s + 0.5);
        if (f.width < 640 || f.height < 480) f.width = 640, f.height = 480;
    }
    f.x = std::max(0, (width - f.width) / 2);
    f.y = std::max(0, (height - f.height) / 2);
    return f;
}

// The picture pixels a window pixel covers along one axis, with the share of the second.
struct Cover {
    int first;
    int count;     // 1 or 2
    double second; // share of first + 1, 0..1
};

inline Cover coverOf(int t, int source, int shown) {
    double a = static_cast<double>(t) * source / shown, b = static_cast<double>(t + 1) * source / shown;
    int first = static_cast<int>(a);
    int last = std::min(source - 1, static_cast<int>(b - 1e-9));
    if (last <= first) return {first, 1, 0};
    return {first, 2, (b - last) / (b - a)};
}

struct ScaledComparison {
    long differences = 0;  // window pixels wrong
    long exactPixels = 0;  // window pixels that cover one picture pixel
    long blendedPixels = 0;
    std::string report;    // where, the first few
};

inline std::string hexColour(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
    return text;
}

// expected: 640 x 480 colours 0xRRGGBB; shown: width x height.
inline ScaledComparison compareScaled(const std::uint32_t* expected, const std::uint32_t* shown, int width,
                                      int height, bool wholePixels, int tolerance = 3) {
    ScaledComparison c;
    const ExpectedFit f = expectedFit(width, height, wholePixels);
    std::ostringstream samples;
    int sampleCount = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(x)] & 0xFFFFFFu;
            const bool inside = x >= f.x && y >= f.y && x < f.x + f.width && y < f.y + f.height;
            bool ok;
            std::uint32_t want = 0;
            int px = -1, py = -1;
            if (!inside) {
                ok = got == 0;
            } else {
                const Cover cx = coverOf(x - f.x, 640, f.width), cy = coverOf(y - f.y, 480, f.height);
                px = cx.first, py = cy.first;
                auto at = [&](int dx, int dy) {
                    return expected[static_cast<std::size_t>(cy.first + dy) * 640 + static_cast<std::size_t>(cx.first + dx)];
                };
                if (cx.count == 1 && cy.count == 1) {
                    ++c.exactPixels;
                    want = at(0, 0);
                    ok = got == want;
                } else {
                    ++c.blendedPixels;
                    ok = true;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        double v = 0;
                        for (int dy = 0; dy < cy.count; ++dy)
                            for (int dx = 0; dx < cx.count; ++dx) {
                                double wx = cx.count == 1 ? 1 : (dx ? cx.second : 1 - cx.second);
                                double wy = cy.count == 1 ? 1 : (dy ? cy.second : 1 - cy.second);
                                v += wx * wy * static_cast<double>((at(dx, dy) >> shift) & 255);
                            }
                        int channel = static_cast<int>((got >> shift) & 255);
                        if (channel < v - tolerance || channel > v + tolerance) ok = false;
                        want |= static_cast<std::uint32_t>(v + 0.5) << shift;
                    }
                }
            }
            if (ok) continue;
            ++c.differences;
            if (inside) {
                minX = std::min(minX, px), minY = std::min(minY, py);
                maxX = std::max(maxX, px), maxY = std::max(maxY, py);
            }
            if (sampleCount < 5) {
                ++sampleCount;
                samples << "\n    window (" << x << "," << y << ")";
                if (inside) samples << " = picture (" << px << "," << py << ")";
                else samples << " (border)";
                samples << ": shows " << hexColour(got) << ", expected " << hexColour(want);
            }
        }
    }
    if (c.differences > 0) {
        std::ostringstream out;
        out << "window " << width << "x" << height << ", picture " << f.width << "x" << f.height << " at ("
            << f.x << "," << f.y << "): " << c.differences << " window pixels differ";
        if (maxX >= 0) out << "; in the picture from (" << minX << "," << minY << ") to (" << maxX << "," << maxY << ")";
        out << samples.str();
        c.report = out.str();
    }
    return c;
}

} // namespace tempora::test
