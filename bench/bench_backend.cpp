/*
 * Draws the frame through an SDL renderer when options_.renderer is set, and otherwise declines so
 * that the window surface path does it. The constructor registers the object as its own present
 * hooks, which is how the base class reaches the private overrides.
 */
#include "bench_backend.h"

#include <SDL.h>

#include "platform/framebuffer.h"

namespace tempora {

BenchBackend::BenchBackend(BenchOptions options) : options_(std::move(options)) {
    setPresentHooks(this);
}

void BenchBackend::beforePoll(bool idle) {
    if (options_.pollWaits)
        SdlBackend::beforePoll(idle);
    else
        serviceWindow();
}

bool BenchBackend::createRenderer(SDL_Window* window) {
    // This also runs on a device reset, and SDL allows one renderer per window, so the old pair
    // goes first.
    closePresenter();
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) return false;
    SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
    // Whole scales only: a 1366x768 window shows the 640x480 picture at scale 1, a 1920x1080 one
    // at 2.
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
    return texture_ != nullptr;
}

bool BenchBackend::openPresenter(SDL_Window* window) {
    if (!options_.renderer) return true;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    return createRenderer(window);
}

bool BenchBackend::presentWhole(SDL_Window*) {
    if (!options_.renderer) return false;
    // True claims the present even when nothing can be drawn: the frame is skipped, not left to
    // the surface path.
    if (!texture_) return true;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return true;
    std::uint32_t argb[16];
    for (int i = 0; i < 16; ++i) {
        std::uint32_t rgb = shownColour(i, drawing.backgroundColour);
        argb[i] = 0xFF000000u | rgb;
    }
    for (int y = 0; y < ScreenHeight; ++y) {
        // pitch counts bytes and may exceed the row's width, so the offset is added before the
        // cast.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < ScreenWidth; ++x)
            row[x] = argb[framebuffer.pixels[y][x] & 15];
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return true;
}

void BenchBackend::renderDeviceReset(SDL_Window* window) {
    if (renderer_) createRenderer(window);
}

void BenchBackend::closePresenter() {
    // Destroying a renderer also frees its textures, so the texture must go first. The nulls let
    // this run again.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
}

void BenchBackend::sent(const ScreenRect* rects, int count) {
    // Calling an empty std::function throws, hence the test.
    if (options_.sent) options_.sent(rects, count);
}

void BenchBackend::presented(std::uint64_t generation) {
    if (options_.presented) options_.presented(generation);
}

} // namespace tempora
