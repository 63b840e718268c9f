// Compares a screenshot of the window with the frame the program presented:
//   compare_shot FRAME.ppm WINDOW.ppm
// FRAME is 640x480; WINDOW is the window's inside. The picture must be FRAME as large as
// fits, crisp, centred, and everything around it black (tests/support/scaled_picture.h;
// the floors' whole scales are that too). Prints the picture's size and the number of
// differing pixels; exit 0 only when there are none.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/scaled_picture.h"

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

bool readPpm(const char* path, Image& img) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> img.w >> img.h >> maxval;
    if (!in || magic != "P6" || maxval != 255 || img.w <= 0 || img.h <= 0) return false;
    in.get();
    img.rgb.resize(static_cast<std::size_t>(img.w) * img.h * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return static_cast<std::size_t>(in.gcount()) == img.rgb.size();
}

unsigned pixel(const Image& img, int x, int y) {
    const unsigned char* p = &img.rgb[(static_cast<std::size_t>(y) * img.w + x) * 3];
    return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
}

} // namespace

int main(int argc, char** argv) {
    Image frame, window;
    if (argc != 3 || !readPpm(argv[1], frame) || !readPpm(argv[2], window) || frame.w != 640 ||
        frame.h != 480) {
        std::fprintf(stderr, "usage: compare_shot FRAME.ppm WINDOW.ppm (binary PPM)\n");
        return 2;
    }
    std::vector<std::uint32_t> expected(640 * 480), shown(static_cast<std::size_t>(window.w) * window.h);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) expected[static_cast<std::size_t>(y) * 640 + x] = pixel(frame, x, y);
    for (int y = 0; y < window.h; ++y)
        for (int x = 0; x < window.w; ++x) shown[static_cast<std::size_t>(y) * window.w + x] = pixel(window, x, y);
    const tempora::test::ExpectedFit fit = tempora::test::expectedFit(window.w, window.h, false);
    const tempora::test::ScaledComparison c =
        tempora::test::compareScaled(expected.data(), shown.data(), window.w, window.h, false);
    if (c.differences) std::printf("%s\n", c.report.c_str());
    std::printf("window %dx%d picture %dx%d offset %d,%d differing_pixels %ld\n", window.w, window.h, fit.width,
                fit.height, fit.x, fit.y, c.differences);
    return c.differences == 0 ? 0 : 1;
}
