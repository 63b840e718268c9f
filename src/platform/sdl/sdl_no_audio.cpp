// Linked with SDL's static library only (cmake/sdl_static.cmake): the program never opens
// audio, yet SDL_Init's audio subsystem names every audio backend, and each backend brings
// its sound libraries into every start (PulseAudio, ALSA, PipeWire and what they load: a
// third of the shared objects). These entries stand in for SDL's own, in the layout of
// SDL 2.26 (the build checks the version and runs SDL's audio start with them), and
// report their backend missing, as SDL does for one it cannot open.
extern "C" {

struct TemporaAudioBootStrap {
    const char* name;
    const char* desc;
    int (*init)(void* impl);
    int demandOnly;
};

static int noAudioBackend(void*) { return 0; }

#define TEMPORA_NO_AUDIO(driver, shown)                                                                    \
    extern const TemporaAudioBootStrap driver##_bootstrap;                                                  \
    const TemporaAudioBootStrap driver##_bootstrap = {shown, "not linked into TEMPORA", noAudioBackend, 0};

TEMPORA_NO_AUDIO(PULSEAUDIO, "pulseaudio")
TEMPORA_NO_AUDIO(ALSA, "alsa")
TEMPORA_NO_AUDIO(PIPEWIRE, "pipewire")
TEMPORA_NO_AUDIO(SNDIO, "sndio")
TEMPORA_NO_AUDIO(DSP, "dsp")
TEMPORA_NO_AUDIO(DISKAUDIO, "disk")

} // extern "C"
