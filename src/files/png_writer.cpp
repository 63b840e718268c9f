// A PNG file (the signature, IHDR, PLTE and tRNS for a palette, IDAT, IEND) built in memory,
// its rows deflated by zlib as they come, then written whole.
#include "files/png_writer.h"

#include <zlib.h>

#include <vector>

#include "files/output_file.h"
#include "platform/framebuffer.h"
#include "platform/picture/picture_blocks.h"

namespace tempora {

namespace {

void putBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 255));
}

void putChunk(std::string& png, const char* type, const std::string& data) {
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png += type;
    png += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + start);
    putBigEndian(png, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(png.size() - start))));
}

// The pixel rows, each with its filter byte before it, as one zlib stream.
class RowDeflater {
public:
    RowDeflater() { ok_ = deflateInit(&z_, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~RowDeflater() {
        if (ok_) deflateEnd(&z_);
    }
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    void row(std::uint8_t filter, const std::uint8_t* bytes, std::size_t size) {
        put(&filter, 1, Z_NO_FLUSH);
        put(bytes, size, Z_NO_FLUSH);
    }
    // The stream, or "" when zlib failed (it runs out of memory only).
    std::string finish() {
        put(nullptr, 0, Z_FINISH);
        return ok_ ? std::move(out_) : std::string();
    }

private:
    void put(const std::uint8_t* bytes, std::size_t size, int flush) {
        if (!ok_) return;
        z_.next_in = const_cast<Bytef*>(bytes);
        z_.avail_in = static_cast<uInt>(size);
        for (;;) {
            Bytef buffer[16384];
            z_.next_out = buffer;
            z_.avail_out = sizeof buffer;
            const int r = deflate(&z_, flush);
            if (r == Z_STREAM_ERROR) {
                ok_ = false;
                return;
            }
            out_.append(reinterpret_cast<const char*>(buffer), sizeof buffer - z_.avail_out);
            if (flush == Z_FINISH ? r == Z_STREAM_END : z_.avail_out != 0) return;
        }
    }

    z_stream z_{};
    bool ok_ = false;
    std::string out_;
};

std::string header(int width, int height, std::uint8_t colourType) {
    std::string h;
    putBigEndian(h, static_cast<std::uint32_t>(width));
    putBigEndian(h, static_cast<std::uint32_t>(height));
    h += static_cast<char>(8); // bits a sample
    h += static_cast<char>(colourType);
    h += std::string(3, '\0'); // deflate, adaptive filters, no interlace
    return h;
}

std::string png(const std::string& ihdr, const std::string& before, const std::string& idat) {
    if (idat.empty()) return {};
    std::string out = "\x89PNG\r\n\x1a\n";
    putChunk(out, "IHDR", ihdr);
    out += before;
    putChunk(out, "IDAT", idat);
    putChunk(out, "IEND", "");
    return out;
}

constexpr std::uint8_t FilterNone = 0, FilterUp = 2;

} // namespace

bool writeScreenPng(const std::string& path, const ScreenPixels& pixels,
                    std::uint8_t backgroundColour, std::string& error, int scale) {
    std::uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = shownColour(i, backgroundColour);
    return writePalettePng(path, ScreenWidth, ScreenHeight, &pixels[0][0], palette, 16, -1, error,
                           scale);
}

bool writePalettePng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::uint32_t* palette, int paletteSize, int transparentIndex,
                     std::string& error, int scale) {
    std::string colours;
    for (int i = 0; i < paletteSize; ++i) {
        colours += static_cast<char>((palette[i] >> 16) & 255);
        colours += static_cast<char>((palette[i] >> 8) & 255);
        colours += static_cast<char>(palette[i] & 255);
    }
    std::string chunks;
    putChunk(chunks, "PLTE", colours);
    // Only the entries up to the transparent one need an alpha value; the rest are opaque.
    if (transparentIndex >= 0 && transparentIndex < paletteSize) {
        std::string alpha(static_cast<std::size_t>(transparentIndex), '\xff');
        alpha += '\0';
        putChunk(chunks, "tRNS", alpha);
    }
    // A row of blocks repeats: deflate finds it one row back.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width * scale));
    RowDeflater rows;
    for (int y = 0; y < height; ++y) {
        scaleRow(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width, scale, row.data());
        for (int k = 0; k < scale; ++k) rows.row(FilterNone, row.data(), row.size());
    }
    const std::string file = png(header(width * scale, height * scale, 3), chunks, rows.finish());
    if (file.empty()) {
        error = "cannot encode " + path;
        return false;
    }
    return writeWholeFile(path, file, error);
}

std::string encodeRgbPng(const std::uint8_t* rgb, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // Each row as its difference from the one above: the rows of a block are all zeros.
    std::vector<std::uint8_t> up(rowBytes);
    RowDeflater rows;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgb + rowBytes * static_cast<std::size_t>(y);
        if (y == 0) {
            rows.row(FilterNone, row, rowBytes);
            continue;
        }
        for (std::size_t i = 0; i < rowBytes; ++i) up[i] = static_cast<std::uint8_t>(row[i] - row[i - rowBytes]);
        rows.row(FilterUp, up.data(), rowBytes);
    }
    return png(header(width, height, 2), "", rows.finish());
}

} // namespace tempora
