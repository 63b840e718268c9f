// tempora-make-icon DIR: the program's icon, drawn at build time in the program's own
// palette and font: the Run screen in small, a blue state ellipse with a white outline on
// the red panel, and the font's T inside. One 16x16 picture, each pixel repeated for the
// larger sizes so they stay as crisp as the screen; the SVG is the same pixels as squares.
// Writes DIR/hicolor/NxN/apps/tempora.png and DIR/hicolor/scalable/apps/tempora.svg.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/font.h"
#include "platform/framebuffer.h"
#include "files/output_file.h"
#include "files/png_writer.h"

namespace {

using namespace tempora;

constexpr int Grid = 16;
constexpr std::uint8_t Clear = 16; // the palette entry after the 16 colours: transparent
constexpr std::uint8_t Panel = 4;  // red, the Run screen's panel
constexpr std::uint8_t Ellipse = 1;
constexpr std::uint8_t Outline = 15;
constexpr std::uint8_t Letter = 14;
constexpr int Sizes[] = {16, 32, 48, 64, 128, 256};

using Picture = std::uint8_t[Grid][Grid];

// The picture without its letter: ' ' see-through, 'r' the panel, 'w' the outline, 'b'
// the ellipse.
constexpr const char* Art[Grid] = {
    " rrrrrrrrrrrrrr ",
    "rrrrrwwwwwwrrrrr",
    "rrrrwwwwwwwwrrrr",
    "rrrwwbbbbbbwwrrr",
    "rrwwbbbbbbbbwwrr",
    "rwwbbbbbbbbbbwwr",
    "rwwbbbbbbbbbbwwr",
    "rwwbbbbbbbbbbwwr",
    "rwwbbbbbbbbbbwwr",
    "rwwbbbbbbbbbbwwr",
    "rwwbbbbbbbbbbwwr",
    "rrwwbbbbbbbbwwrr",
    "rrrwwbbbbbbwwrrr",
    "rrrrwwwwwwwwrrrr",
    "rrrrrwwwwwwrrrrr",
    " rrrrrrrrrrrrrr ",
};

void drawIcon(Picture& p) {
    for (int y = 0; y < Grid; ++y) {
        for (int x = 0; x < Grid; ++x) {
            char c = Art[y][x];
            p[y][x] = c == 'r' ? Panel : c == 'w' ? Outline : c == 'b' ? Ellipse : Clear;
        }
    }
    // The T fills columns 0..5 and rows 0..6 of its cell: centred across, and a row low,
    // which balances its heavy bar.
    const std::uint8_t* rows = glyphRows('T');
    for (int r = 0; r < GlyphSize; ++r) {
        for (int c = 0; c < GlyphSize; ++c) {
            if (rows[r] & (0x80 >> c)) p[5 + r][5 + c] = Letter;
        }
    }
}

bool writePng(const Picture& p, int size, const std::filesystem::path& path) {
    std::uint32_t palette[17];
    for (int i = 0; i < 16; ++i) palette[i] = standardPalette[i];
    palette[Clear] = 0;
    // Written whole or not at all, so a failed build leaves no half icon.
    std::string error;
    if (!writePalettePng(path.string(), Grid, Grid, &p[0][0], palette, 17, Clear, error, size / Grid)) {
        std::cerr << "tempora-make-icon: " << error << "\n";
        return false;
    }
    return true;
}

bool writeSvg(const Picture& p, const std::filesystem::path& path) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
        << Grid << ' ' << Grid << "\" shape-rendering=\"crispEdges\">\n"
        << "<title>TEMPORA</title>\n";
    // One rectangle per run of a colour along a row.
    for (int y = 0; y < Grid; ++y) {
        for (int x = 0; x < Grid;) {
            int end = x;
            while (end < Grid && p[y][end] == p[y][x]) ++end;
            if (p[y][x] != Clear) {
                char fill[8];
                std::snprintf(fill, sizeof fill, "#%06X", static_cast<unsigned>(standardPalette[p[y][x]]));
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << fill << "\"/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    std::string error;
    if (!writeWholeFile(path.string(), out.str(), error)) {
        std::cerr << "tempora-make-icon: " << error << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tempora-make-icon DIR\n";
        return 2;
    }
    Picture picture;
    drawIcon(picture);
    std::filesystem::path root = std::filesystem::path(argv[1]) / "hicolor";
    std::error_code ec;
    for (int size : Sizes) {
        std::filesystem::path dir = root / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(dir, ec);
        if (!writePng(picture, size, dir / "tempora.png")) return 1;
    }
    std::filesystem::path dir = root / "scalable" / "apps";
    std::filesystem::create_directories(dir, ec);
    return writeSvg(picture, dir / "tempora.svg") ? 0 : 1;
}
