// The window backend with the knobs only the measurements use: SDL's renderer in place of
// the window surface, a poll that never waits, and a call after every present.
#pragma once

#include <cstdint>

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
    void (*presented)(void* user_data, std::uint64_t generation) = nullptr;
    // Called by every present with the framebuffer rectangles it sent (count -1: whole).
    void (*sent)(void* user_data, const ScreenRect* rects, int count) = nullptr;
    void* user_data = nullptr;
};

class BenchBackend : public SdlBackend {
  public:
    explicit BenchBackend(BenchOptions options);

    void beforePoll(bool idle) override;

  private:
    bool openPresenter(SDL_Window* window);
    bool presentWhole();
    void closePresenter();
    bool createRenderer(SDL_Window* window);

    BenchOptions options_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

} // namespace tempora
