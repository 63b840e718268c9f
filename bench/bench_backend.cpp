/*
 * Hooks a presenter of its own into SdlBackend, so that an SDL renderer draws the picture when
 * options_.renderer is set. The constructor installs the hooks; openPresenter then makes the
 * renderer and texture that presentWhole draws with and closePresenter frees. Two further hooks
 * pass what was sent and presented to optional callbacks in the options.
 */
#include "bench_backend.h"

#include <SDL.h>

#include "platform/framebuffer.h"

namespace tempora {

namespace {

BenchBackend& backendOf(void* user_data) {
    return *static_cast<BenchBackend*>(user_data);
}

} // namespace

BenchBackend::BenchBackend(BenchOptions options) : options_(options) {
    SdlPresentHooks hooks;
    hooks.user_data = this;
    hooks.openPresenter = [](void* self, SDL_Window* window) { return backendOf(self).openPresenter(window); };
    hooks.presentWhole = [](void* self, SDL_Window*) { return backendOf(self).presentWhole(); };
    // Rebuilds only where a renderer is in use, so a run without one does not gain one here.
    hooks.renderDeviceReset = [](void* self, SDL_Window* window) {
        if (backendOf(self).renderer_) backendOf(self).createRenderer(window);
    };
    hooks.closePresenter = [](void* self) { backendOf(self).closePresenter(); };
    hooks.sent = [](void* self, const ScreenRect* rects, int count) {
        const BenchOptions& o = backendOf(self).options_;
        if (o.sent) o.sent(o.user_data, rects, count);
    };
    hooks.presented = [](void* self, std::uint64_t generation) {
        const BenchOptions& o = backendOf(self).options_;
        if (o.presented) o.presented(o.user_data, generation);
    };
    setPresentHooks(hooks);
}

// With pollWaits off, serviceWindow alone replaces the base class's step.
void BenchBackend::beforePoll(bool idle) {
    if (options_.pollWaits)
        SdlBackend::beforePoll(idle);
    else
        serviceWindow();
}

// Frees the old pair first, since SDL allows one renderer per window.
bool BenchBackend::createRenderer(SDL_Window* window) {
    closePresenter();
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) return false;
    SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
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

// False means no renderer was asked for. True also covers a missing texture or a failed lock,
// where the frame is skipped.
bool BenchBackend::presentWhole() {
    if (!options_.renderer) return false;
    if (!texture_) return true;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return true;
    std::uint32_t argb[16];
    for (int i = 0; i < 16; ++i) {
        std::uint32_t rgb = shownColour(i, drawing.backgroundColour);
        // Full alpha goes above the RGB value: 0x0000AA becomes 0xFF0000AA.
        argb[i] = 0xFF000000u | rgb;
    }
    for (int y = 0; y < ScreenHeight; ++y) {
        // pitch counts bytes and may exceed four times ScreenWidth, so the row is found through a
        // byte pointer.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < ScreenWidth; ++x)
            row[x] = argb[framebuffer.pixels[y][x] & 15];
    }
    SDL_UnlockTexture(texture_);
    // Clearing to black also covers the borders that whole-number scaling leaves around the
    // picture.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return true;
}

// The texture goes first, because destroying a renderer frees its textures too. The nulls make a
// second call harmless.
void BenchBackend::closePresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
}

} // namespace tempora
