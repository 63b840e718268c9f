// The program in an SDL2 window.
#include "app/program.h"
#include "platform/sdl_backend.h"

int main() {
    tempora::SdlBackend backend;
    tempora::runProgram(backend);
    return 0;
}
