// STUB: replaced by the SDL2 window backend.
