// Preloaded into the window program by the window tests in place of SDL's message box,
// which would wait for a click: writes what the program handed to it to the file named
// by TEMPORA_MESSAGE_BOX_SPY, one call after the other, and reports it shown.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int SDL_ShowSimpleMessageBox(std::uint32_t flags, const char* title, const char* message, void*) {
    const char* path = std::getenv("TEMPORA_MESSAGE_BOX_SPY");
    if (!path) return -1;
    std::FILE* f = std::fopen(path, "a");
    if (!f) return -1;
    std::fprintf(f, "flags %u\ntitle %s\n%s\n--\n", static_cast<unsigned>(flags), title ? title : "",
                 message ? message : "");
    std::fclose(f);
    return 0;
}
