// The program in an SDL2 window.
#include <iostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "command_line.h"
#include "lesson.h"
#include "platform/sdl/sdl_backend.h"

// Turns the command line into a ProgramDesc and hands it, with an SDL window backend, to
// runProgram, whose result becomes the exit status. Parsing comes first and may end the program by
// itself with 0 or 2; a lesson that cannot be read also ends it with 2, before the backend is
// made. Both steps fill the same desc: the speed option writes into it during parsing, and the
// lesson is attached afterwards.
int main(int argc, char** argv) {
    using namespace tempora;
    ProgramDesc desc;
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
                 // An empty string accepts the value; any other text says what was needed.
                 return parseSpeed(v, desc.speed) ? std::string()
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

    // Declared outside the if because desc holds only its address, which must stay valid until
    // runProgram returns.
    Lesson lesson;
    if (!operands.empty()) {
        std::vector<std::string> messages;
        const bool read = readLessonFile(operands[0], lesson, messages);
        for (const std::string& m : messages) std::cerr << "tempora: " << m << "\n";
        if (!read) return 2;
        desc.lesson = &lesson;
    }

    SdlBackend backend;
    return runProgram(backend, desc);
}
