// The message box's text and its process: SDL's box is as large as its text and stands
// centred on the screen, so a long text puts its lines and its button off the screen; on
// X, SDL shows it from a child process of its own, which must not outlive the program.
#pragma once

#include <string>
#include <vector>

struct SDL_Window;

namespace tempora {

// The lines as a box on a usable desktop of width x height pixels shows them whole: each
// wrapped at a blank to the columns that fit (continued rows indented), the first rows
// that fit, then "and N more" for the lines left out. Sized for a box font of up to 12 by
// 30 pixels, larger than the usual ones, so that it fits whatever font the box finds.
std::string messageBoxText(const std::vector<std::string>& lines, int width, int height);

// Shows SDL's simple message box (the flags of SDL_ShowSimpleMessageBox) and waits for it
// to be closed; a process it starts for the box ends when this one does, by a signal
// too. Called from the main thread.
bool showBoxEndedWithProgram(unsigned flags, const char* title, const char* text, SDL_Window* over);

} // namespace tempora
