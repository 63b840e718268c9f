// The window backend with the knobs only the measurements use: SDL's renderer in place of
// the window surface, a poll that never waits, and a call after every present.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/sdl/sdl_backend.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tempora {

struct BenchOptions {
    // An SDL renderer (OpenGL where there is one) scaling a streaming texture, to compare
    // with the software path the program uses.
    bool renderer = false;
    // Every poll returns at once, never yielding or waiting: what the waiting saves.
    bool pollWaits = true;
    // Called after every present with the framebuffer generation it showed.
    std::function<void(std::uint64_t generation)> presented;
    // Called by every present with the framebuffer rectangles it sent (count -1: whole).
    std::function<void(const ScreenRect* rects, int count)> sent;
};

class BenchBackend : public SdlBackend, private SdlPresentHooks {
  public:
    explicit BenchBackend(BenchOptions options);

    void beforePoll(bool idle) override;

  private:
    bool openPresenter(SDL_Window* window) override;
    bool presentWhole(SDL_Window* window) override;
    void renderDeviceReset(SDL_Window* window) override;
    void closePresenter() override;
    void presented(std::uint64_t generation) override;
    void sent(const ScreenRect* rects, int count) override;
    bool createRenderer(SDL_Window* window);

    BenchOptions options_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

} // namespace tempora
