// Measurements of the real window, run by bench/run.sh under a private X server.
//
//   window_bench launch MODE [ARGS]   starts "window_bench MODE ARGS" as a new process and
//                                     hands it its start time, for the start-up figures
//   window_bench startup [--renderer] runs the program; prints the time from process start
//                                     to the first presented frame, threads and peak memory
//   window_bench delay [REPEATS]      delayMs error for 100, 200, 1000 and 2000 ms
//   window_bench run [--renderer] [--no-wait]
//                                     the program as it is, for the processor figures
//   window_bench shot FILE.ppm        the program; every presented frame is also written
//                                     to FILE.ppm, to be compared with a screenshot
//   window_bench keys COUNT           a window that prints the first COUNT keys it gets as
//                                     "charCode scanCode", for the keyboard layout checks
//   window_bench pixels [LESSON]      the program, started with LESSON if given; when it
//                                     ends, prints the pixels its presents sent and the
//                                     pixels that changed between them, after the first
//                                     present: "sent N changed M"
//   window_bench frames [--no-wait]   the program; when it ends, prints every present as
//                                     "present NS HASH" (CLOCK_MONOTONIC, picture hash)
//                                     and the display's refresh rate, for key latency
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "app/program.h"
#include "bench_backend.h"
#include "launch_clock.h"
#include "lesson/lesson_text.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"

using namespace tempora;

namespace {

using bench::monotonicNs;

long statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    std::size_t n = std::strlen(name);
    while (std::getline(in, line)) {
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    }
    return -1;
}

BenchOptions parseOptions(int argc, char** argv, int first,
                          void (*presented)(void*, std::uint64_t) = nullptr) {
    BenchOptions o;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--renderer") == 0) o.renderer = true;
        if (std::strcmp(argv[i], "--no-wait") == 0) o.pollWaits = false;
    }
    o.presented = presented;
    return o;
}

// ---- startup ----------------------------------------------------------------------------

struct StartupFigures {
    std::int64_t t0 = 0;
    double firstPresentMs = -1;
    long threads = 0;
};
StartupFigures startup;

extern "C" void onAlarm(int) { raise(SIGTERM); }

void onFirstPresent(void*, std::uint64_t) {
    if (startup.firstPresentMs >= 0) return;
    startup.firstPresentMs = static_cast<double>(monotonicNs() - startup.t0) / 1e6;
    startup.threads = std::max(startup.threads, statusField("Threads"));
    alarm(1); // run a second more, idle, then end as a SIGTERM would
}

int runStartup(int argc, char** argv) {
    startup.t0 = bench::launchTimeNs();
    std::signal(SIGALRM, onAlarm);
    BenchBackend backend(parseOptions(argc, argv, 2, onFirstPresent));
    runProgram(backend);
    startup.threads = std::max(startup.threads, statusField("Threads"));
    std::printf("first_present_ms %.1f threads %ld vmhwm_kb %ld\n", startup.firstPresentMs,
                startup.threads, statusField("VmHWM"));
    return startup.firstPresentMs >= 0 ? 0 : 1;
}

// ---- delay ------------------------------------------------------------------------------

int runDelay(int argc, char** argv) {
    int repeats = argc > 2 ? std::atoi(argv[2]) : 10;
    SdlBackend backend;
    setBackend(&backend);
    if (startGraphics() != 0) {
        std::fprintf(stderr, "window_bench: no window\n");
        return 1;
    }
    setBackgroundColour(1);
    const std::uint16_t durations[] = {100, 200, 1000, 2000};
    int colour = 0;
    for (std::uint16_t ms : durations) {
        std::vector<double> errors;
        int n = ms >= 1000 ? std::max(3, repeats / 2) : repeats;
        for (int i = 0; i < n; ++i) {
            // As the animation does: draw, poll, then wait.
            setFill(SolidFill, 2 + (colour++ % 12));
            fillBar(100, 100, 540, 380);
            pollKey(keyEvent);
            auto start = std::chrono::steady_clock::now();
            delayMs(ms);
            auto end = std::chrono::steady_clock::now();
            double took = std::chrono::duration<double, std::milli>(end - start).count();
            errors.push_back(took - ms);
        }
        std::vector<double> absErrors;
        for (double e : errors) absErrors.push_back(e < 0 ? -e : e);
        std::sort(absErrors.begin(), absErrors.end());
        double median = absErrors[absErrors.size() / 2];
        if (absErrors.size() % 2 == 0) median = (median + absErrors[absErrors.size() / 2 - 1]) / 2;
        auto [early, late] = std::minmax_element(errors.begin(), errors.end());
        std::printf("delay %u runs %d median_ms %.4f max_ms %.4f earliest_ms %.4f latest_ms %.4f\n",
                    ms, n, median, absErrors.back(), *early, *late);
    }
    stopGraphics();
    setBackend(nullptr);
    return 0;
}

// ---- run and shot -----------------------------------------------------------------------

int runPlain(int argc, char** argv) {
    BenchBackend backend(parseOptions(argc, argv, 2));
    return runProgram(backend);
}

const char* shotPath = nullptr;

void writeShot(void*, std::uint64_t generation) {
    std::string tmp = std::string(shotPath) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", ScreenWidth, ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            std::uint8_t v = framebuffer.pixels[y][x];
            std::uint32_t rgb = shownColour(v, drawing.backgroundColour);
            unsigned char px[3] = {static_cast<unsigned char>(rgb >> 16),
                                   static_cast<unsigned char>(rgb >> 8),
                                   static_cast<unsigned char>(rgb)};
            std::fwrite(px, 1, 3, f);
        }
    }
    std::fclose(f);
    std::rename(tmp.c_str(), shotPath);
    std::printf("presented %llu\n", static_cast<unsigned long long>(generation));
    std::fflush(stdout);
}

int runShot(int argc, char** argv) {
    if (argc < 3) return 2;
    shotPath = argv[2];
    BenchBackend backend(parseOptions(argc, argv, 3, writeShot));
    return runProgram(backend);
}

int runKeys(int argc, char** argv) {
    int count = argc > 2 ? std::atoi(argv[2]) : 1;
    SdlBackend backend;
    setBackend(&backend);
    if (startGraphics() != 0) return 1;
    setBackgroundColour(1);
    std::printf("ready\n");
    std::fflush(stdout);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    try {
        while (count > 0 && std::chrono::steady_clock::now() < give_up) {
            pollKey(keyEvent);
            if (!keyEvent.kind) continue;
            std::printf("%d 0x%02X\n", keyEvent.charCode, keyEvent.scanCode);
            std::fflush(stdout);
            --count;
        }
    } catch (const ProgramStop&) {
    }
    stopGraphics();
    setBackend(nullptr);
    return count == 0 ? 0 : 1;
}

// ---- frames -----------------------------------------------------------------------------

struct FrameRecord {
    std::int64_t ns;
    std::size_t hash;
};
std::vector<FrameRecord> frames;
int refreshHz = -1;

std::size_t pictureHash() {
    std::string_view pixels(reinterpret_cast<const char*>(framebuffer.pixels),
                            sizeof framebuffer.pixels);
    return std::hash<std::string_view>{}(pixels) ^ drawing.backgroundColour;
}

void recordFrame(void*, std::uint64_t) {
    std::int64_t t = monotonicNs(); // first: the hash is our cost, not the program's
    if (refreshHz < 0) {
        SDL_DisplayMode mode{};
        refreshHz = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    }
    frames.push_back({t, pictureHash()});
}

int runFrames(int argc, char** argv) {
    frames.reserve(1 << 16);
    BenchBackend backend(parseOptions(argc, argv, 2, recordFrame));
    runProgram(backend);
    std::printf("refresh_hz %d\n", refreshHz);
    for (const FrameRecord& f : frames)
        std::printf("present %lld %zx\n", static_cast<long long>(f.ns), f.hash);
    return frames.empty() ? 1 : 0;
}

// ---- pixels -----------------------------------------------------------------------------

struct PixelCount {
    long sent = 0, changed = 0, presents = 0;
    std::uint8_t last[ScreenHeight][ScreenWidth];
    std::uint8_t lastBackground = 0;
    long pending = 0; // sent by the present under way
};
PixelCount pixelCount;

void countSent(void*, const ScreenRect* rects, int count) {
    long n = 0;
    if (count < 0) n = long{ScreenWidth} * ScreenHeight;
    for (int i = 0; i < count; ++i) n += long{rects[i].x2 - rects[i].x1 + 1} * (rects[i].y2 - rects[i].y1 + 1);
    pixelCount.pending = n;
}

void countChanged(void*, std::uint64_t) {
    PixelCount& c = pixelCount;
    if (c.presents > 0) {
        long changed = 0;
        if (drawing.backgroundColour != c.lastBackground) {
            changed = long{ScreenWidth} * ScreenHeight;
        } else {
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 0; x < ScreenWidth; ++x) changed += framebuffer.pixels[y][x] != c.last[y][x];
        }
        c.changed += changed;
        c.sent += c.pending;
    }
    std::memcpy(c.last, framebuffer.pixels, sizeof c.last);
    c.lastBackground = drawing.backgroundColour;
    ++c.presents;
}

int runPixels(int argc, char** argv) {
    BenchOptions options = parseOptions(argc, argv, 2, countChanged);
    options.sent = countSent;
    Lesson lesson;
    ProgramDesc desc;
    if (argc > 2 && argv[2][0] != '-') {
        std::string error;
        std::vector<std::string> warnings;
        if (!readLessonFile(argv[2], lesson, error, warnings)) {
            std::fprintf(stderr, "window_bench: %s\n", error.c_str());
            return 2;
        }
        desc.lesson = &lesson;
    }
    BenchBackend backend(std::move(options));
    runProgram(backend, desc);
    std::printf("sent %ld changed %ld presents %ld\n", pixelCount.sent, pixelCount.changed, pixelCount.presents);
    return pixelCount.presents > 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "launch" && argc > 2) return bench::launchAgain(argc, argv);
    if (mode == "startup") return runStartup(argc, argv);
    if (mode == "delay") return runDelay(argc, argv);
    if (mode == "run") return runPlain(argc, argv);
    if (mode == "shot") return runShot(argc, argv);
    if (mode == "keys") return runKeys(argc, argv);
    if (mode == "frames") return runFrames(argc, argv);
    if (mode == "pixels") return runPixels(argc, argv);
    std::fprintf(stderr, "usage: window_bench launch|startup|delay|run|shot|keys|frames|pixels ...\n");
    return 2;
}
