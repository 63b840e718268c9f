#include "canvas_scaler.h"

#include <algorithm>
#include <cstring>

namespace tempora {

namespace {

// The low three bytes of p and q mixed, q's weight w/256; the high byte is left 0.
std::uint32_t mix(std::uint32_t p, std::uint32_t q, int w) {
    // Two neighbours of one colour, as most are: that colour, exactly as the sums give it.
    if (((p ^ q) & 0xffffffu) == 0) return p & 0xffffffu;
    const std::uint32_t v = 256 - static_cast<std::uint32_t>(w), u = static_cast<std::uint32_t>(w);
    const std::uint32_t r = ((p & 255) * v + (q & 255) * u + 128) >> 8;
    const std::uint32_t g = (((p >> 8) & 255) * v + ((q >> 8) & 255) * u + 128) >> 8;
    const std::uint32_t b = (((p >> 16) & 255) * v + ((q >> 16) & 255) * u + 128) >> 8;
    return (b << 16) | (g << 8) | r;
}

// A row of the page's picture: RGBA words.
struct WordRows {
    const std::uint32_t* picture;
    const std::uint32_t* row(int y) const { return picture + static_cast<std::size_t>(y) * ScreenWidth; }
};

// A row of the framebuffer, each value shown as its colour word.
struct ValueRow {
    const std::uint8_t* values;
    const std::uint32_t* colours;
    std::uint32_t operator[](int x) const { return colours[values[x] & 15]; }
};
struct ValueRows {
    const std::uint8_t (*pixels)[ScreenWidth];
    const std::uint32_t* colours;
    ValueRow row(int y) const { return {pixels[y], colours}; }
};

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
    if (size >= n && size % n == 0) axis.block = size / n;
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

namespace {

// Target columns x1..x2 where each picture pixel x is a block of k columns of colour at(x).
template <int K, class At>
void fillBlocks(const At& at, int k, int x1, int x2, std::uint32_t* o) {
    if (K) k = K;
    int x = x1 / k;
    const int lastX = x2 / k;
    // The first and the last block may be cut by the rectangle's edges.
    for (int tx = x1, end = std::min(x2 + 1, (x + 1) * k); tx < end; ++tx) *o++ = at(x);
    if (x == lastX) return;
    for (++x; x < lastX; ++x) {
        const std::uint32_t v = at(x);
        for (int i = 0; i < k; ++i) *o++ = v;
    }
    for (int tx = lastX * k; tx <= x2; ++tx) *o++ = at(lastX);
}

} // namespace

template <bool Blend, class Source>
void CanvasScaler::paintRows(const Source& source, std::uint32_t alpha, const ScreenRect& rect, int y1, int y2,
                             std::uint32_t* out, std::size_t stride) const {
    const int x1 = std::max(0, rect.x1), x2 = std::min(width_ - 1, rect.x2);
    y1 = std::max(0, y1);
    y2 = std::min(height_ - 1, y2);
    if (x1 > x2 || y1 > y2) return;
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
        const auto ra = source.row(rows_.a[r]);
        const auto rb = source.row(rows_.b[r]);
        const int strengthY = std::min(rw, 256 - rw);
        if (columns_.block) {
            // Whole columns: each picture pixel's colour a block's width at once.
            const auto& rr = rw < 128 ? ra : rb;
            auto at = [&](int x) { return rw == 0 || !Blend ? rr[x] | alpha : mix(ra[x], rb[x], rw) | alpha; };
            switch (columns_.block) { // the common scales unrolled
            case 1: fillBlocks<1>(at, 1, x1, x2, o); break;
            case 2: fillBlocks<2>(at, 2, x1, x2, o); break;
            case 3: fillBlocks<3>(at, 3, x1, x2, o); break;
            default: fillBlocks<0>(at, columns_.block, x1, x2, o); break;
            }
            continue;
        }
        for (int tx = x1; tx <= x2; ++tx, ++o) {
            const auto c = static_cast<std::size_t>(tx);
            const int ca = columns_.a[c], cb = columns_.b[c], xw = columns_.w[c];
            if (!Blend) {
                const auto& rr = rw < 128 ? ra : rb;
                *o = rr[xw < 128 ? ca : cb] | alpha;
            } else if (rw == 0) {
                *o = xw == 0 ? ra[ca] | alpha : mix(ra[ca], ra[cb], xw) | alpha;
            } else if (xw == 0) {
                *o = mix(ra[ca], rb[ca], rw) | alpha;
            } else if (std::min(xw, 256 - xw) >= strengthY) {
                // At a corner only the stronger of the two blends: still two neighbours.
                const auto& rr = rw < 128 ? ra : rb;
                *o = mix(rr[ca], rr[cb], xw) | alpha;
            } else {
                const int cc = xw < 128 ? ca : cb;
                *o = mix(ra[cc], rb[cc], rw) | alpha;
            }
        }
    }
}

void CanvasScaler::paint(const std::uint32_t* picture, const ScreenRect& rect, int y1, int y2,
                         std::uint32_t* out) const {
    const auto stride = static_cast<std::size_t>(std::max(0, rect.x2 - rect.x1 + 1));
    paintRows<true>(WordRows{picture}, 0xff000000u, rect, y1, y2, out, stride);
}

void CanvasScaler::paint(const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth], const std::uint32_t colours[16],
                         std::uint32_t alpha, const ScreenRect& rect, int y1, int y2, std::uint32_t* out,
                         std::size_t stride, bool blend) const {
    const ValueRows source{pixels, colours};
    if (blend) paintRows<true>(source, alpha, rect, y1, y2, out, stride);
    else paintRows<false>(source, alpha, rect, y1, y2, out, stride);
}

namespace {

std::uint32_t pack(std::uint32_t rgb, const PixelLayout& l) {
    const std::uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return ((r >> l.rLoss) << l.rShift) | ((g >> l.gLoss) << l.gShift) | ((b >> l.bLoss) << l.bShift);
}

// Four bytes a pixel, the three channels whole in the low three bytes: painted in place.
bool paintsInPlace(const PixelTarget& t) {
    const PixelLayout& l = t.layout;
    const int shifts = (1 << l.rShift) | (1 << l.gShift) | (1 << l.bShift);
    return l.bytesPerPixel == 4 && !l.indexed && l.rLoss == 0 && l.gLoss == 0 && l.bLoss == 0 &&
           shifts == ((1 << 0) | (1 << 8) | (1 << 16)) && (l.alpha & 0x00ffffffu) == 0 && t.pitch % 4 == 0;
}

constexpr int BandRows = 16; // rows painted at a time into the scratch words of other layouts

} // namespace

ScreenRect paintPicture(const CanvasScaler& scaler, const std::uint8_t (&pixels)[ScreenHeight][ScreenWidth],
                        const std::uint32_t colours[16], int left, int top, const ScreenRect& area,
                        const PixelTarget& target) {
    const ScreenRect none{0, 0, -1, -1};
    const PixelLayout& l = target.layout;
    if (l.bytesPerPixel < 1 || l.bytesPerPixel > 4) return none;
    ScreenRect r = scaler.reach(area);
    r.x1 = std::max(r.x1, -left);
    r.y1 = std::max(r.y1, -top);
    r.x2 = std::min(r.x2, target.width - 1 - left);
    r.y2 = std::min(r.y2, target.height - 1 - top);
    if (r.x1 > r.x2 || r.y1 > r.y2) return none;
    auto* base = static_cast<std::uint8_t*>(target.pixels);
    auto at = [&](int x, int y) {
        return base + static_cast<std::ptrdiff_t>(top + y) * target.pitch +
               static_cast<std::ptrdiff_t>(left + x) * l.bytesPerPixel;
    };

    std::uint32_t shown[16];
    if (paintsInPlace(target)) {
        for (int i = 0; i < 16; ++i) shown[i] = pack(colours[i], l);
        scaler.paint(pixels, shown, l.alpha, r, r.y1, r.y2, reinterpret_cast<std::uint32_t*>(at(r.x1, r.y1)),
                     static_cast<std::size_t>(target.pitch / 4));
    } else {
        // Painted a band at a time into words, then stored pixel by pixel: as 0xRRGGBB packed
        // into the layout, or, with a palette, as the pixel value's entry.
        for (int i = 0; i < 16; ++i) shown[i] = l.indexed ? static_cast<std::uint32_t>(i) : colours[i];
        const auto width = static_cast<std::size_t>(r.x2 - r.x1 + 1);
        const auto bpp = static_cast<std::size_t>(l.bytesPerPixel);
        std::vector<std::uint32_t> band(width * BandRows);
        for (int y = r.y1; y <= r.y2; y += BandRows) {
            const int last = std::min(r.y2, y + BandRows - 1);
            scaler.paint(pixels, shown, 0, r, y, last, band.data(), width, l.indexed == nullptr);
            for (int ty = y; ty <= last; ++ty) {
                const std::uint32_t* word = band.data() + static_cast<std::size_t>(ty - y) * width;
                std::uint8_t* o = at(r.x1, ty);
                for (std::size_t i = 0; i < width; ++i, o += bpp) {
                    const std::uint32_t v = l.indexed ? l.indexed[word[i] & 15] : pack(word[i], l) | l.alpha;
                    std::memcpy(o, &v, bpp); // little-endian
                }
            }
        }
    }
    return {left + r.x1, top + r.y1, left + r.x2, top + r.y2};
}

} // namespace tempora
