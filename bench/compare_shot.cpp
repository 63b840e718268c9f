// Compares a screenshot of the window with the frame the program presented:
//   compare_shot FRAME.ppm WINDOW.ppm
// FRAME is 640x480; WINDOW is the window's inside. The picture must be FRAME at the
// largest integer scale that fits, centred, and everything around it black. Prints the
// scale and the number of differing pixels; exit 0 only when there are none.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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
    int scale = std::max(1, std::min(window.w / 640, window.h / 480));
    int ox = std::max(0, (window.w - 640 * scale) / 2);
    int oy = std::max(0, (window.h - 480 * scale) / 2);
    long differences = 0;
    for (int y = 0; y < window.h; ++y) {
        for (int x = 0; x < window.w; ++x) {
            int fx = (x - ox) / scale, fy = (y - oy) / scale;
            bool inside = x >= ox && y >= oy && fx < 640 && fy < 480;
            unsigned want = inside ? pixel(frame, fx, fy) : 0;
            unsigned got = pixel(window, x, y);
            if (got != want && ++differences <= 5)
                std::printf("  (%d,%d): %06x, expected %06x\n", x, y, got, want);
        }
    }
    std::printf("window %dx%d scale %d offset %d,%d differing_pixels %ld\n", window.w, window.h,
                scale, ox, oy, differences);
    return differences == 0 ? 0 : 1;
}
