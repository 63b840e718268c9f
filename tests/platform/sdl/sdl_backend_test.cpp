// The window program where there is no display: SDL's invisible drivers do not count as
// one, so the program reports the graphics error on stderr and ends with 0.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/program.h"
#include "platform/sdl/sdl_backend.h"

namespace tempora::test {
namespace {

TEST(SdlBackendWithoutDisplay, InvisibleDriversGiveTheGraphicsError) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SDL_setenv("SDL_VIDEODRIVER", driver, 1);
        SdlBackend backend;
        testing::internal::CaptureStderr();
        int code = runProgram(backend);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1) << driver << ": a failed start is not a success";
        EXPECT_EQ(err, "Graphics error:Graphics hardware not detected\n") << driver;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << driver << ": SDL left running";
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace tempora::test
