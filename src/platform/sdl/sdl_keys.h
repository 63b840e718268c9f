// The window's keys in PC keyboard codes.
//
// SDL reports a key press as a KEYDOWN and, right after it, a TEXTINPUT with what the key
// typed on the user's layout. The pairing joins the two into one SdlKeyPress; the
// translation turns a press into the (charCode, scanCode) pair the old PC would have put
// in its keyboard buffer. Both are pure, so they are tested without a display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/key_queue.h"

namespace tempora {

struct SdlKeyPress {
    SDL_Scancode scancode; // the key's position
    SDL_Keycode keycode;   // what the layout puts on that position, unshifted
    std::uint16_t mod;     // SDL_Keymod bits at the press
    bool repeat;
    char text[8];          // the paired text, UTF-8, empty when none came
};

// PC set-1 scan code of a key position (extended keys give their code without the E0
// prefix), or 0 for keys a PC keyboard does not have.
std::uint8_t pcScanCode(SDL_Scancode scancode);

// What the press queues, or nullopt for a modifier or lock key alone and for keys
// without a PC code.
std::optional<PcKey> translateKey(const SdlKeyPress& press);

// F11 and Alt+Enter switch full screen and are never passed to the program.
bool isFullScreenToggle(const SdlKeyPress& press);

// The window's other keys, never passed to the program either: F12 and Print Screen take
// a picture, Ctrl+S (the layout's S) saves the configuration as a lesson.
enum class WindowKey { None, Picture, SaveLesson, Pause };
WindowKey windowKeyOf(const SdlKeyPress& press);

// Holds a KEYDOWN until its TEXTINPUT arrives (or plainly does not).
struct KeyPairing {
    bool holding = false;
    SdlKeyPress held{};
};

// Feeds one event in queue order. Returns the press that is now complete, if any: the
// held one with its text, or the held one without text when another event follows it.
std::optional<SdlKeyPress> pairKeyEvent(KeyPairing& pairing, const SDL_Event& event);

// Called when the event queue has been drained: the text of a held press would have come
// with it, so the press is complete without.
std::optional<SdlKeyPress> flushKeyPairing(KeyPairing& pairing);

} // namespace tempora
