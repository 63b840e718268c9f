# SDL's static library without its audio backends, which the program never opens: each
# start then loads 29 shared objects instead of 53 (docs/performance.md). The backends are
# left out by stand-ins of SDL's own tables (src/platform/sdl/sdl_no_audio.cpp), in the
# layout of SDL 2.26: taken only for that version, and only when a program built with them
# lists and starts SDL's audio as SDL's own does. Otherwise, and with
# -DTEMPORA_STATIC_SDL=OFF, the shared library, as before. Under the sanitizers too: linked
# statically, SDL loads libdbus itself and unloads it at the end, and the leak check can no
# longer name the allocations libdbus keeps for the life of the process (tests/window/lsan.supp).
if(TEMPORA_SANITIZE)
  set(static_sdl_default OFF)
else()
  set(static_sdl_default ON)
endif()
option(TEMPORA_STATIC_SDL "Link SDL statically without its audio backends, where the check passes"
       ${static_sdl_default})
set(TEMPORA_SDL2_LINK PkgConfig::SDL2)
if(TEMPORA_STATIC_SDL)
  find_library(TEMPORA_SDL2_ARCHIVE NAMES libSDL2.a HINTS ${SDL2_LIBRARY_DIRS} ${SDL2_LIBDIR})
  set(why "")
  if(NOT SDL2_VERSION MATCHES "^2\\.26\\.")
    set(why "SDL ${SDL2_VERSION} is not the 2.26 whose tables sdl_no_audio.cpp copies")
  elseif(NOT TEMPORA_SDL2_ARCHIVE)
    set(why "no libSDL2.a")
  else()
    set(sdl_libraries ${SDL2_STATIC_LIBRARIES})
    list(REMOVE_ITEM sdl_libraries SDL2)
    file(READ ${CMAKE_SOURCE_DIR}/src/platform/sdl/sdl_no_audio.cpp stand_ins)
    file(WRITE ${CMAKE_BINARY_DIR}/sdl-static-check/check.cpp "${stand_ins}
#include <SDL.h>
#include <cstring>
// SDL lists the stand-ins by name and, started, tries each and finds no audio: their
// layout is SDL's.
int main() {
    const char* const ours[] = {\"pulseaudio\", \"alsa\", \"pipewire\"};
    int named = 0;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        for (const char* n : ours)
            if (std::strcmp(SDL_GetAudioDriver(i), n) == 0) ++named;
    if (named != 3) return 1;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, \"1\");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return 2;
    if (SDL_AudioInit(\"pulseaudio\") == 0) return 3;
    SDL_Quit();
    return 0;
}
")
    try_run(sdl_check_run sdl_check_built ${CMAKE_BINARY_DIR}/sdl-static-check
            ${CMAKE_BINARY_DIR}/sdl-static-check/check.cpp
            CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${SDL2_INCLUDE_DIRS}"
            COMPILE_DEFINITIONS ${SDL2_CFLAGS_OTHER}
            LINK_OPTIONS -Wl,--as-needed ${SDL2_STATIC_LDFLAGS_OTHER}
            LINK_LIBRARIES ${TEMPORA_SDL2_ARCHIVE} ${sdl_libraries}
            COMPILE_OUTPUT_VARIABLE sdl_check_output)
    file(WRITE ${CMAKE_BINARY_DIR}/sdl-static-check/build.log "${sdl_check_output}")
    if(NOT sdl_check_built)
      set(why "a program with the stand-ins does not build: sdl-static-check/build.log")
    elseif(NOT sdl_check_run EQUAL 0)
      set(why "SDL's audio does not start as its own with the stand-ins (check ${sdl_check_run})")
    endif()
  endif()
  if(why STREQUAL "")
    add_library(tempora_sdl2 INTERFACE)
    target_include_directories(tempora_sdl2 INTERFACE ${SDL2_INCLUDE_DIRS})
    target_compile_options(tempora_sdl2 INTERFACE ${SDL2_CFLAGS_OTHER})
    # In each program itself, so that they come before the library's own tables.
    target_sources(tempora_sdl2 INTERFACE ${CMAKE_SOURCE_DIR}/src/platform/sdl/sdl_no_audio.cpp)
    target_link_options(tempora_sdl2 INTERFACE -Wl,--as-needed ${SDL2_STATIC_LDFLAGS_OTHER})
    target_link_libraries(tempora_sdl2 INTERFACE ${TEMPORA_SDL2_ARCHIVE} ${sdl_libraries})
    set(TEMPORA_SDL2_LINK tempora_sdl2)
    message(STATUS "SDL ${SDL2_VERSION}: static, without its audio backends")
  else()
    message(STATUS "SDL ${SDL2_VERSION}: the shared library (${why})")
  endif()
endif()
