// The program in an SDL2 window.
#include <iostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "command_line.h"
#include "lesson.h"
#include "platform/sdl/sdl_backend.h"

namespace {

void startUpDone(void* lesson) {
    tempora::applyLesson(*static_cast<const tempora::Lesson*>(lesson));
}

} // namespace

int main(int argc, char** argv) {
    using namespace tempora;
    double speed = 1;
    CommandLine cl{
        "tempora",
        "[LESSON]",
        "TEMPORA, a teaching simulator of a cyclic real-time scheduler, in a window.\n"
        "With LESSON, it starts with the configuration of that lesson file.",
        {
            {"speed", 0, "X", "a number from 0.25 to 16",
             "divide every delay by X (0.25 to 16, default 1):\nthe Run's pacing, the blinks, "
             "the messages, the cursor",
             [&](const std::string& v) {
                 return parseSpeed(v, speed) ? std::string()
                                                     : std::string("a number from 0.25 to 16");
             }},
        },
        0,
        1,
        "lesson",
        "Keys:\n"
        "  F2 or c                 menu Comenzi: sizes, displays, editors, Run, Exit\n"
        "  F3 or s, F4 or p        menus Selectie procese and Prioritati\n"
        "  F5 or m, F1 or h        menus Mod de lucru and Help\n"
        "  Up, Down, Enter, Esc    choose a row, run it, close what is open\n"
        "  Space                   start a Run; in manual mode, the next quantum\n"
        "  F11, Alt+Enter          full screen on and off\n"
        "Closing the window ends the program.\n",
    };
    std::vector<std::string> operands;
    switch (parseCommandLine(cl, argc, argv, operands)) {
    case CommandLineOutcome::Exit0: return 0;
    case CommandLineOutcome::Exit2: return 2;
    case CommandLineOutcome::Run: break;
    }

    Lesson lesson;
    ProgramHooks hooks;
    if (!operands.empty()) {
        std::string error;
        std::vector<std::string> warnings;
        if (!readLessonFile(operands[0], lesson, error, warnings)) {
            std::cerr << "tempora: " << error << "\n";
            return 2;
        }
        for (const std::string& w : warnings) std::cerr << "tempora: " << w << "\n";
        hooks.context = &lesson;
        hooks.startUpDone = startUpDone;
    }

    SdlBackend backend;
    backend.setSpeed(speed);
    return runProgram(backend, hooks);
}
