// The picture scaled to a window: fitPicture places it, scalePicture paints an area of it.
//
// Along an axis, target pixel t covers source pixels [t * S / T, (t + 1) * S / T) (S source
// pixels shown as T >= S). Averaging what it covers is what widening by the next whole
// multiple and reducing with a box filter gives, and as T >= S it covers one source pixel
// or parts of two. Rows are scaled along x once per source row and blended along y.
#include "picture_scaler.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tempora {

namespace {

std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    const std::uint32_t w = static_cast<std::uint32_t>(weight), v = 256 - w;
    std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return rb | g;
}

bool isPlainXrgb(const PixelLayout& l) {
    return l.bytesPerPixel == 4 && !l.indexed && l.rShift == 16 && l.gShift == 8 && l.bShift == 0 &&
           l.rLoss == 0 && l.gLoss == 0 && l.bLoss == 0 && l.alpha == 0;
}

std::uint32_t pack(std::uint32_t rgb, const PixelLayout& l) {
    std::uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return ((r >> l.rLoss) << l.rShift) | ((g >> l.gLoss) << l.gShift) | ((b >> l.bLoss) << l.bShift) | l.alpha;
}

// Target columns along a row: `count` columns of source pixel `from` alone (weight 0), or
// one column that blends it with from + 1.
struct Run {
    int from;
    int weight;
    int count;
};

// The scratch rows of one call.
struct Rows {
    std::vector<Run> across;
    std::vector<std::uint32_t> upper, lower, blended;
    int upperRow = -1, lowerRow = -1;
};

// Source row y scaled along x over the target columns of `across`: 0xRRGGBB, or the
// target's own values when it has a palette.
void scaleAcross(const Rows& rows, const std::uint8_t* src, const std::uint32_t colours[16],
                 const PixelLayout& l, std::uint32_t* out) {
    for (const Run& r : rows.across) {
        if (l.indexed) {
            const std::uint32_t v = l.indexed[src[r.from + (r.weight >= 128 ? 1 : 0)] & 15];
            for (int k = 0; k < r.count; ++k) *out++ = v;
        } else if (r.weight) {
            *out++ = blend(colours[src[r.from] & 15], colours[src[r.from + 1] & 15], r.weight);
        } else {
            const std::uint32_t v = colours[src[r.from] & 15];
            switch (r.count) { // the common block widths unrolled
            case 2: out[0] = out[1] = v; out += 2; break;
            case 1: *out++ = v; break;
            default: for (int k = 0; k < r.count; ++k) *out++ = v; break;
            }
        }
    }
}

const std::uint32_t* sourceRow(Rows& rows, const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth],
                               const std::uint32_t colours[16], const PixelLayout& l, int y) {
    if (rows.upperRow == y) return rows.upper.data();
    if (rows.lowerRow == y) return rows.lower.data();
    // Rows are asked for top to bottom: the older one is replaced.
    std::swap(rows.upper, rows.lower);
    std::swap(rows.upperRow, rows.lowerRow);
    rows.lowerRow = y;
    scaleAcross(rows, pixels[y], colours, l, rows.lower.data());
    return rows.lower.data();
}

void store(const std::uint32_t* rgb, std::size_t n, const PixelLayout& l, std::uint8_t* out) {
    if (isPlainXrgb(l)) {
        std::memcpy(out, rgb, n * 4);
        return;
    }
    const std::size_t bpp = static_cast<std::size_t>(l.bytesPerPixel);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t v = l.indexed ? rgb[i] : pack(rgb[i], l);
        std::memcpy(out + i * bpp, &v, bpp); // little-endian
    }
}

// Whole scales into 4-byte pixels, the common window: each source pixel written scale times
// straight into the target, the row then copied scale - 1 times.
template <int Scale>
void paintBlocks(const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth], const std::uint32_t packed[16],
                 int scale, int x1, int x2, int ty0, int ty1, int tx0, int tx1, std::uint8_t* base, int pitch,
                 int left) {
    const int s = Scale ? Scale : scale;
    const std::size_t n = static_cast<std::size_t>(tx1 - tx0 + 1);
    for (int t = ty0; t <= ty1;) {
        const int y = t / s;
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(t) * pitch) + left;
        std::uint32_t* out = row;
        // The first and last source pixels may be cut by the target's edge.
        int sx = x1;
        if (const int cut = tx0 - x1 * s; cut > 0) {
            for (int k = cut; k < s && out < row + n; ++k) *out++ = packed[pixels[y][x1] & 15];
            ++sx;
        }
        for (; sx <= x2 && out + s <= row + n; ++sx) {
            const std::uint32_t v = packed[pixels[y][sx] & 15];
            for (int k = 0; k < s; ++k) *out++ = v;
        }
        while (out < row + n) *out++ = packed[pixels[y][x2] & 15];
        const int last = std::min(ty1, (y + 1) * s - 1);
        for (int r = t + 1; r <= last; ++r)
            std::memcpy(base + static_cast<std::ptrdiff_t>(r) * pitch + static_cast<std::ptrdiff_t>(left) * 4, row,
                        n * 4);
        t = last + 1;
    }
}

} // namespace

PictureFit fitPicture(int width, int height, bool wholePixels) {
    PictureFit f;
    if (wholePixels) {
        int scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
        f.width = ScreenWidth * scale;
        f.height = ScreenHeight * scale;
    } else if (static_cast<long>(width) * ScreenHeight <= static_cast<long>(height) * ScreenWidth) {
        f.width = width; // the width limits it
        f.height = static_cast<int>((static_cast<long>(width) * ScreenHeight * 2 + ScreenWidth) / (2 * ScreenWidth));
    } else {
        f.height = height;
        f.width = static_cast<int>((static_cast<long>(height) * ScreenWidth * 2 + ScreenHeight) / (2 * ScreenHeight));
    }
    if (f.width < ScreenWidth || f.height < ScreenHeight) {
        f.width = ScreenWidth;
        f.height = ScreenHeight;
    }
    if (f.width % ScreenWidth == 0 && f.height == f.width / ScreenWidth * ScreenHeight)
        f.wholeScale = f.width / ScreenWidth;
    f.x = std::max(0, (width - f.width) / 2);
    f.y = std::max(0, (height - f.height) / 2);
    return f;
}

AxisSample axisSample(int t, int source, int shown) {
    const long start = static_cast<long>(t) * source, end = start + source;
    const int from = static_cast<int>(start / shown);
    const long boundary = static_cast<long>(from + 1) * shown;
    if (end <= boundary || from + 1 >= source) return {from, 0};
    const long over = end - boundary;
    const int weight = static_cast<int>((over * 256 + source / 2) / source);
    if (weight <= 0) return {from, 0};
    if (weight >= 256) return {from + 1, 0};
    return {from, weight};
}

ScreenRect scalePicture(const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth],
                        const std::uint32_t colours[16], const PictureFit& fit, const ScreenRect& area,
                        const PixelTarget& target) {
    const ScreenRect none{0, 0, -1, -1};
    const ScreenRect a{std::max(area.x1, 0), std::max(area.y1, 0), std::min(area.x2, ScreenWidth - 1),
                       std::min(area.y2, ScreenHeight - 1)};
    if (a.x1 > a.x2 || a.y1 > a.y2 || fit.width <= 0 || fit.height <= 0) return none;
    const PixelLayout& l = target.layout;
    if (l.bytesPerPixel < 1 || l.bytesPerPixel > 4) return none;
    // The target pixels whose cover meets the area.
    auto firstShown = [](int s, int source, int shown) { return static_cast<int>(static_cast<long>(s) * shown / source); };
    auto lastShown = [](int s, int source, int shown) {
        return static_cast<int>((static_cast<long>(s + 1) * shown + source - 1) / source) - 1;
    };
    int tx0 = firstShown(a.x1, ScreenWidth, fit.width), tx1 = lastShown(a.x2, ScreenWidth, fit.width);
    int ty0 = firstShown(a.y1, ScreenHeight, fit.height), ty1 = lastShown(a.y2, ScreenHeight, fit.height);
    tx0 = std::max(tx0, -fit.x);
    ty0 = std::max(ty0, -fit.y);
    tx1 = std::min(tx1, target.width - 1 - fit.x);
    ty1 = std::min(ty1, target.height - 1 - fit.y);
    if (tx0 > tx1 || ty0 > ty1) return none;

    if (fit.wholeScale && l.bytesPerPixel == 4 && !l.indexed) {
        std::uint32_t packed[16];
        for (int i = 0; i < 16; ++i) packed[i] = pack(colours[i], l);
        const int x1 = tx0 / fit.wholeScale, x2 = tx1 / fit.wholeScale;
        auto* origin = static_cast<std::uint8_t*>(target.pixels) + static_cast<std::ptrdiff_t>(fit.y) * target.pitch;
        switch (fit.wholeScale) {
        case 1: paintBlocks<1>(pixels, packed, 1, x1, x2, ty0, ty1, tx0, tx1, origin, target.pitch, fit.x + tx0); break;
        case 2: paintBlocks<2>(pixels, packed, 2, x1, x2, ty0, ty1, tx0, tx1, origin, target.pitch, fit.x + tx0); break;
        case 3: paintBlocks<3>(pixels, packed, 3, x1, x2, ty0, ty1, tx0, tx1, origin, target.pitch, fit.x + tx0); break;
        default:
            paintBlocks<0>(pixels, packed, fit.wholeScale, x1, x2, ty0, ty1, tx0, tx1, origin, target.pitch,
                           fit.x + tx0);
            break;
        }
        return {fit.x + tx0, fit.y + ty0, fit.x + tx1, fit.y + ty1};
    }

    const std::size_t n = static_cast<std::size_t>(tx1 - tx0 + 1);
    Rows rows;
    for (int t = tx0; t <= tx1; ++t) {
        const AxisSample a = axisSample(t, ScreenWidth, fit.width);
        if (!rows.across.empty() && a.weight == 0 && rows.across.back().weight == 0 &&
            rows.across.back().from == a.from)
            ++rows.across.back().count;
        else
            rows.across.push_back({a.from, a.weight, 1});
    }
    rows.upper.resize(n);
    rows.lower.resize(n);
    rows.blended.resize(n);

    auto* base = static_cast<std::uint8_t*>(target.pixels);
    const std::size_t left = static_cast<std::size_t>(fit.x + tx0) * static_cast<std::size_t>(l.bytesPerPixel);
    const std::size_t bytes = n * static_cast<std::size_t>(l.bytesPerPixel);
    AxisSample previous{-1, -1};
    std::uint8_t* previousRow = nullptr;
    for (int t = ty0; t <= ty1; ++t) {
        std::uint8_t* out = base + static_cast<std::ptrdiff_t>(fit.y + t) * target.pitch + left;
        const AxisSample s = axisSample(t, ScreenHeight, fit.height);
        if (previousRow && s.from == previous.from && s.weight == previous.weight) {
            std::memcpy(out, previousRow, bytes); // a row of the same block
        } else if (s.weight == 0) {
            store(sourceRow(rows, pixels, colours, l, s.from), n, l, out);
        } else {
            const std::uint32_t* upper = sourceRow(rows, pixels, colours, l, s.from);
            const std::uint32_t* lower = sourceRow(rows, pixels, colours, l, s.from + 1);
            if (l.indexed) {
                store(s.weight >= 128 ? lower : upper, n, l, out);
            } else {
                for (std::size_t i = 0; i < n; ++i) rows.blended[i] = blend(upper[i], lower[i], s.weight);
                store(rows.blended.data(), n, l, out);
            }
        }
        previous = s;
        previousRow = out;
    }
    return {fit.x + tx0, fit.y + ty0, fit.x + tx1, fit.y + ty1};
}

} // namespace tempora
