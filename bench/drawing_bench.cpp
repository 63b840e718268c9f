// Micro-benchmarks of the drawing operations and of painting a frame into the window.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "app/program.h"
#include "platform/picture/canvas_scaler.h"
#include "platform/framebuffer.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

using namespace tempora;

namespace {

void freshScreen() {
    resetGraphicsState();
    setBackgroundColour(1);
}

void BM_FillBarFullScreen(benchmark::State& state) {
    freshScreen();
    int colour = 0;
    for (auto _ : state) {
        setFill(SolidFill, colour++ & 15);
        fillBar(0, 0, 639, 479);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillBarFullScreen);

void BM_FillBarPanel(benchmark::State& state) {
    freshScreen();
    for (auto _ : state) {
        fillBar(50, 100, 600, 400); // the dialog panel
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillBarPanel);

void BM_DrawText80(benchmark::State& state) {
    freshScreen();
    const char* line = "F2-comenzi/stare  F3-selectie procese F4-prioritati  F5-mod de lucru F1-help";
    for (auto _ : state) {
        drawText(0, 470, line);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawText80);

void BM_PaintEllipse(benchmark::State& state) {
    freshScreen();
    int r = static_cast<int>(state.range(0));
    for (auto _ : state) {
        paintEllipse(320, 240, r * 2, r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintEllipse)->Arg(20)->Arg(60)->Arg(200);

void BM_DrawLineWide(benchmark::State& state) {
    freshScreen();
    setLineWidth(3);
    for (auto _ : state) {
        drawLine(10, 30, 630, 450);
        benchmark::ClobberMemory();
    }
    setLineWidth(1);
}
BENCHMARK(BM_DrawLineWide);

// The whole program headless, from start-up to its first idle poll: the main screen.
void BM_MainScreen(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessBackend backend(std::vector<HeadlessStep>{}, 0);
        runProgram(backend);
        benchmark::DoNotOptimize(framebuffer.pixels[479][639]);
    }
    setBackend(nullptr);
}
BENCHMARK(BM_MainScreen);

// The software path's share of a present: the scaling loop, at scales 1, 2 and 3.
void BM_PaintFramebuffer(benchmark::State& state) {
    int scale = static_cast<int>(state.range(0));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640 * scale, 480 * scale, 32,
                                                    SDL_PIXELFORMAT_RGB888);
    freshScreen();
    for (auto _ : state) {
        paintFramebuffer(s);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(s);
}
BENCHMARK(BM_PaintFramebuffer)->Arg(1)->Arg(2)->Arg(3);

// The same into a window of a projector's or a laptop's screen: the picture as large as fits,
// its blends included (scale 1.67 and 1.6).
void BM_PaintFramebufferInto(benchmark::State& state) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(state.range(0)),
                                                    static_cast<int>(state.range(1)), 32, SDL_PIXELFORMAT_RGB888);
    freshScreen();
    for (auto _ : state) {
        paintFramebuffer(s);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(s);
}
BENCHMARK(BM_PaintFramebufferInto)->Args({1280, 800})->Args({1366, 768});

// The page's canvas painted whole (natively: the page runs the same code compiled to
// WebAssembly), at the bench page's size (scale 2.08) and a projector's (1.67, the frame
// of a 1280x800 window less its bar).
void BM_PaintCanvas(benchmark::State& state) {
    CanvasScaler scaler;
    scaler.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::uint32_t> picture(640 * 480);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = 0xff000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8);
    const ScreenRect all = scaler.reach({0, 0, 639, 479});
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(scaler.width()) * static_cast<std::size_t>(scaler.height()));
    for (auto _ : state) {
        scaler.paint(picture.data(), all, all.y1, all.y2, canvas.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintCanvas)->Args({1333, 1000})->Args({976, 732});

} // namespace

BENCHMARK_MAIN();
