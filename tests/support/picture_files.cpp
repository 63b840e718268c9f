/*
 * Reads pictures and XML files back into values a test can compare, with giflib and the PNG reader
 * in the process and rsvg-convert and xmllint as shell commands. An SVG is first rendered to a PNG
 * and then takes the PNG path. Failures come back as values, not exceptions: a movie with ok
 * false, an image of width 0 or a text. The helpers that run a tool leave its output beside the
 * input file, under the same name with a suffix added.
 */
#include "picture_files.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/framebuffer.h"
#include "png_reader.h"

namespace tempora::test {

// Moves on while the next frame has already started: with starts 0, 10 and 30, t 29 gives the
// second frame and t 30 the third. A time past the end stays on the last frame, even if the movie
// loops. There must be at least one frame.
const GifFrame& GifMovie::at(std::uint64_t t) const {
    std::size_t k = 0;
    while (k + 1 < frames.size() && frames[k + 1].startCs <= t)
        ++k;
    return frames[k];
}

GifMovie readGif(const std::string& path) {
    GifMovie movie;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        movie.error = "cannot open " + path + ": " + GifErrorString(error);
        return movie;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        // The reason has to be read before the close, which frees gif.
        movie.error = std::string("cannot decode: ") + GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return movie;
    }
    movie.width = gif->SWidth;
    movie.height = gif->SHeight;
    movie.globalColours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    // giflib keeps here the extensions that follow the last image and stores those before an image
    // with that image, so the loop block is looked for in both places.
    for (int k = 0; k < gif->ExtensionBlockCount; ++k) {
        const ExtensionBlock& b = gif->ExtensionBlocks[k];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
            movie.loops = true;
    }
    RgbImage canvas;
    canvas.width = movie.width;
    canvas.height = movie.height;
    // The canvas starts black, so a pixel that no frame draws stays black in the pictures.
    canvas.rgb.assign(static_cast<std::size_t>(movie.width) * movie.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        // This call matters even for a frame without a control block: it then sets the transparent
        // index to -1, while the zeroed struct would make index 0 transparent.
        DGifSavedExtensionToGCB(gif, i, &control);
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                int cx = d.Left + x, cy = d.Top + y;
                // A frame can reach past the movie's own size, and those pixels have no place in
                // the canvas.
                if (cx >= movie.width || cy >= movie.height) continue;
                GifByteType index = image.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor) continue;
                // The remainder keeps an index inside the palette: with 4 colours, index 6 reads
                // entry 2.
                const GifColorType& c = map->Colors[index % map->ColorCount];
                canvas.rgb[static_cast<std::size_t>(cy) * movie.width + cx] =
                    (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
            }
        }
        for (int k = 0; k < image.ExtensionBlockCount; ++k) {
            const ExtensionBlock& b = image.ExtensionBlocks[k];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
                movie.loops = true;
        }
        // The canvas is copied, not moved, because the next frame is drawn over it.
        movie.frames.push_back({canvas,
                                {d.Left, d.Top, d.Width, d.Height},
                                control.DelayTime,
                                movie.totalCs,
                                control.DisposalMode,
                                d.ColorMap != nullptr});
        // Added after the frame is stored, so its start leaves out its own delay: delays 10, 20
        // and 5 give starts 0, 10 and 30.
        movie.totalCs += static_cast<std::uint64_t>(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    movie.ok = !movie.frames.empty();
    if (!movie.ok) movie.error = "no frames";
    return movie;
}

RgbImage readPng(const std::string& path) {
    PngPicture picture;
    std::string error;
    RgbImage out;
    if (readPngFile(path, picture, error)) out = {picture.width, picture.height, std::move(picture.rgb)};
    return out;
}

RgbImage screenColours(const Screen& s, int scale) {
    RgbImage out;
    out.width = ScreenWidth * scale;
    out.height = ScreenHeight * scale;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Whole-number division repeats pixels: at scale 2, columns 6 and 7 both come from
            // screen column 3.
            int p = s.pixels[y / scale][x / scale];
            out.rgb[static_cast<std::size_t>(y) * out.width + x] =
                shownColour(p, s.backgroundColour);
        }
    return out;
}

std::string firstDifference(const RgbImage& a, const RgbImage& b) {
    std::ostringstream out;
    if (a.width != b.width || a.height != b.height) {
        out << "sizes differ: " << a.width << "x" << a.height << " and " << b.width << "x"
            << b.height;
        return out.str();
    }
    long differing = 0;
    int fx = -1, fy = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                // The scan goes row by row, so the first difference is the topmost one, and the
                // leftmost in its row.
                if (differing++ == 0) fx = x, fy = y;
            }
    if (differing == 0) return "";
    // std::hex stays in force once set, so the decimal count and coordinates come before it.
    out << differing << " pixels differ, the first at (" << fx << "," << fy << "): " << std::hex
        << a.at(fx, fy) << " and " << b.at(fx, fy);
    return out.str();
}

} // namespace tempora::test

namespace tempora::test {

namespace {

// Within single quotes the shell takes everything literally except the quote itself, so each quote
// closes the string, adds an escaped quote and opens it again.
std::string quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

bool runCommand(const std::string& commandLine) {
    // Any other value is a failure, including a command the shell cannot find or a shell that does
    // not start.
    return std::system(commandLine.c_str()) == 0;
}

RgbImage renderSvg(const std::string& svgPath) {
    std::string png = svgPath + ".png";
    if (!runCommand("rsvg-convert -o " + quoted(png) + " " + quoted(svgPath))) return {};
    return readPng(png);
}

// A file that cannot be opened gives an empty text.
static std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string xmlQuery(const std::string& path, const std::string& xpath) {
    std::string out = path + ".xpath";
    // Standard error is dropped and any failing exit gives "", so a bad query or a missing file
    // looks the same as an empty result.
    if (!runCommand("xmllint --xpath " + quoted(xpath) + " " + quoted(path) + " >" + quoted(out) +
                    " 2>/dev/null"))
        return "";
    std::string text = readText(out);
    // Removes one newline at most; any before it stay part of the result.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string xmlProblems(const std::string& path) {
    std::string log = path + ".xmllint";
    // --noout keeps the document itself from being printed, and the messages on standard error go
    // to the log.
    if (runCommand("xmllint --noout " + quoted(path) + " 2>" + quoted(log))) return "";
    return "xmllint: " + readText(log);
}

} // namespace tempora::test
