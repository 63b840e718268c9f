#include "canvas_scaler.h"

#include <algorithm>
#include <cstring>

namespace tempora {

namespace {

std::uint32_t mix(std::uint32_t p, std::uint32_t q, int w) {
    const std::uint32_t v = 256 - static_cast<std::uint32_t>(w), u = static_cast<std::uint32_t>(w);
    const std::uint32_t r = ((p & 255) * v + (q & 255) * u + 128) >> 8;
    const std::uint32_t g = (((p >> 8) & 255) * v + ((q >> 8) & 255) * u + 128) >> 8;
    const std::uint32_t b = (((p >> 16) & 255) * v + ((q >> 16) & 255) * u + 128) >> 8;
    return 0xff000000u | (b << 16) | (g << 8) | r;
}

} // namespace

// Widened by k, canvas pixel j's centre falls at (2j+1)nk/2size - 1/2 widened pixels: between
// widened pixel t and t+1, with t+1's weight the fraction past t's centre. Exact in integers
// (the products outgrow 32 bits just above scale 1, where k is large).
CanvasScaler::Axis CanvasScaler::makeAxis(int n, int size) {
    std::int64_t k = 1;
    if (size > n) {
        if (size % n == 0) {
            k = size / n;
        } else {
            const std::int64_t up = (size + n - 1) / n;                          // ceil(s)
            const std::int64_t centred = (2 * size - n - 1) / (size - n);        // ceil(s / (s - 1))
            k = std::max(up, centred);
        }
    }
    Axis axis;
    axis.a.resize(static_cast<std::size_t>(size));
    axis.b.resize(static_cast<std::size_t>(size));
    axis.w.resize(static_cast<std::size_t>(size));
    const std::int64_t den = 2 * static_cast<std::int64_t>(size), last = n * k - 1;
    for (int j = 0; j < size; ++j) {
        const std::int64_t num = std::max<std::int64_t>(0, (2 * static_cast<std::int64_t>(j) + 1) * n * k - size);
        const std::int64_t t = std::min(last, num / den);
        // round((num - t den) 256 / den), halves up
        int weight = t == last ? 0 : static_cast<int>(((num - t * den) * 512 + den) / (2 * den));
        int a = static_cast<int>(t / k), b = static_cast<int>(std::min(last, t + 1) / k);
        if (a == b) weight = 0;
        if (weight == 256) {
            a = b;
            weight = 0;
        }
        if (weight == 0) b = a;
        const auto i = static_cast<std::size_t>(j);
        axis.a[i] = a;
        axis.b[i] = b;
        axis.w[i] = weight;
    }
    axis.first.assign(static_cast<std::size_t>(n), size);
    axis.last.assign(static_cast<std::size_t>(n), -1);
    for (int j = 0; j < size; ++j) {
        for (int x : {axis.a[static_cast<std::size_t>(j)], axis.b[static_cast<std::size_t>(j)]}) {
            auto& f = axis.first[static_cast<std::size_t>(x)];
            auto& l = axis.last[static_cast<std::size_t>(x)];
            f = std::min(f, j);
            l = std::max(l, j);
        }
    }
    return axis;
}

void CanvasScaler::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    columns_ = makeAxis(ScreenWidth, width);
    rows_ = makeAxis(ScreenHeight, height);
    width_ = width;
    height_ = height;
}

// Below scale 1 a picture pixel may be sampled by no canvas pixel: the reach is that of
// every pixel of the area, not only of its corners.
ScreenRect CanvasScaler::reach(const ScreenRect& area) const {
    if (width_ == 0) return {0, 0, -1, -1};
    const int x1 = std::clamp(area.x1, 0, ScreenWidth - 1), x2 = std::clamp(area.x2, 0, ScreenWidth - 1);
    const int y1 = std::clamp(area.y1, 0, ScreenHeight - 1), y2 = std::clamp(area.y2, 0, ScreenHeight - 1);
    if (x1 > x2 || y1 > y2) return {0, 0, -1, -1};
    ScreenRect r{width_, height_, -1, -1};
    for (int x = x1; x <= x2; ++x) {
        r.x1 = std::min(r.x1, columns_.first[static_cast<std::size_t>(x)]);
        r.x2 = std::max(r.x2, columns_.last[static_cast<std::size_t>(x)]);
    }
    for (int y = y1; y <= y2; ++y) {
        r.y1 = std::min(r.y1, rows_.first[static_cast<std::size_t>(y)]);
        r.y2 = std::max(r.y2, rows_.last[static_cast<std::size_t>(y)]);
    }
    if (r.x1 > r.x2 || r.y1 > r.y2) return {0, 0, -1, -1};
    return r;
}

void CanvasScaler::paint(const std::uint32_t* picture, const ScreenRect& rect, int y1, int y2,
                         std::uint32_t* out) const {
    const int x1 = std::max(0, rect.x1), x2 = std::min(width_ - 1, rect.x2);
    y1 = std::max(0, y1);
    y2 = std::min(height_ - 1, y2);
    if (x1 > x2 || y1 > y2) return;
    const auto stride = static_cast<std::size_t>(rect.x2 - rect.x1 + 1);
    std::uint32_t* row = out;
    for (int ty = y1; ty <= y2; ++ty, row += stride) {
        const auto r = static_cast<std::size_t>(ty);
        const int rw = rows_.w[r];
        std::uint32_t* o = row + (x1 - rect.x1);
        // A row like the one above it is a copy of it: most rows, at any scale above 1.
        if (ty > y1 && rows_.a[r - 1] == rows_.a[r] && rows_.b[r - 1] == rows_.b[r] && rows_.w[r - 1] == rw) {
            std::memcpy(o, o - stride, static_cast<std::size_t>(x2 - x1 + 1) * sizeof *o);
            continue;
        }
        const std::uint32_t* ra = picture + static_cast<std::size_t>(rows_.a[r]) * ScreenWidth;
        const std::uint32_t* rb = picture + static_cast<std::size_t>(rows_.b[r]) * ScreenWidth;
        const int strengthY = std::min(rw, 256 - rw);
        for (int tx = x1; tx <= x2; ++tx, ++o) {
            const auto c = static_cast<std::size_t>(tx);
            const int ca = columns_.a[c], cb = columns_.b[c], xw = columns_.w[c];
            if (rw == 0) {
                *o = xw == 0 ? (ra[ca] | 0xff000000u) : mix(ra[ca], ra[cb], xw);
            } else if (xw == 0) {
                *o = mix(ra[ca], rb[ca], rw);
            } else if (std::min(xw, 256 - xw) >= strengthY) {
                // At a corner only the stronger of the two blends: still two neighbours.
                const std::uint32_t* rr = rw < 128 ? ra : rb;
                *o = mix(rr[ca], rr[cb], xw);
            } else {
                const int cc = xw < 128 ? ca : cb;
                *o = mix(ra[cc], rb[cc], rw);
            }
        }
    }
}

} // namespace tempora
