// tempora-script: the program headless, driven by a key script; and, without a script,
// the two things a teacher asks of lessons alone: exam variants and a comparison.
//
//   tempora-script [OPTION]... SCRIPT                      run the script
//   tempora-script --variants N [--seed S] --lesson FILE  N exam variants of the lesson
//   tempora-script --compare BEFORE NOW NAME.svg           two lessons' Runs compared
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "lesson/lesson_text.h"
#include "platform/picture/picture_blocks.h"
#include "schedule/comparison.h"
#include "schedule/forecast.h"
#include "script/script_driver.h"
#include "script/script_language.h"
#include "script/variants.h"
#include "text/command_line.h"
#include "text/printable.h"

namespace {

using namespace tempora;

// Turns the command line into one ScriptArguments through a table of option handlers, then takes
// one of three ways: write exam variants, compare two lessons, or run a key script. Contradictory
// options and wrong operand counts are turned away before a lesson or script is opened. The two
// lesson-only ways have their own functions, while the script way stays in main, which hands
// runScript a reader over an open descriptor and the collected options. Failures found here go
// through one helper that prints a line and yields status 2; a script's own status is passed on as
// it comes.
const char* const ScriptWordsHelp =
    "SCRIPT is a file, or - for standard input: words separated by blanks or line\n"
    "ends; # starts a comment to the end of the line.\n"
    "\n"
    "Script words:\n"
    "  KEY                     type that key as on a US layout: F1..F12, Up, Down,\n"
    "                          Left, Right, Enter, Esc, Space, Tab, Backspace, Home,\n"
    "                          End, PgUp, PgDn, Ins, Del, a printable character (c, C\n"
    "                          for Shift+c, 5), Ctrl+X, Alt+X (X a letter, digit)\n"
    "  wait MS                 let MS milliseconds of virtual time pass\n"
    "  wait run                wait until the Run in progress has shown its last\n"
    "                          quantum (at once when no Run is open)\n"
    "  shot NAME.png           write the screen as an 8-bit palette PNG\n"
    "  state NAME.json         write the scheduler, shell and dialog state\n"
    "  save NAME.lesson        write the configuration as a lesson\n"
    "  record NAME.gif [speed X]\n"
    "                          record what the program shows as an animated GIF,\n"
    "                          playing X times faster (0.25 to 16), until stop\n"
    "  stop                    end the recording\n"
    "  chart NAME.svg          write the chart of the quanta run so far\n"
    "  summary NAME.csv        write the figures per process of the quanta run so far\n"
    "  explain NAME.txt        write why each quantum run so far went to its process,\n"
    "                          one sentence a quantum\n"
    "  compare OTHER.lesson NAME.svg\n"
    "                          draw the latest Run against the whole Run of the\n"
    "                          lesson OTHER, the quanta that differ marked and\n"
    "                          explained\n"
    "  worksheet NAME.pdf      write a printable A4 handout of the configuration, its\n"
    "                          timeline grid empty, to be filled in\n"
    "  answers NAME.pdf        the same with the grid of its Run filled in and each\n"
    "                          quantum's reason: the latest Run's configuration, or\n"
    "                          before any Run the configuration as it stands\n"
    "\n"
    "Without a script:\n"
    "  --variants N --lesson FILE [--seed S]\n"
    "                          write N exam variants of the lesson (1 to 99), each a\n"
    "                          different Run: NAME-01.lesson, NAME-01-worksheet.pdf,\n"
    "                          NAME-01-answers.pdf, ... and NAME-variants.csv\n"
    "  --compare BEFORE.lesson NOW.lesson NAME.svg\n"
    "                          draw the two lessons' Runs one above the other, the\n"
    "                          quanta that differ marked and explained\n"
    "\n"
    "Exit status:\n"
    "  0  every word of the script was carried out\n"
    "  1  the program ended before the script's last word (an Exit, a failed\n"
    "     graphics start)\n"
    "  2  a bad script, option or lesson, a script that could not be read, or a\n"
    "     file that could not be written\n";

// Reads a signed decimal code and leaves the caller's variable alone on failure. Zero is refused,
// so -3 and 12 pass while 0, 12x and an empty string do not.
bool parseCode(const std::string& s, int& code) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // *end is non-zero when something follows the digits or when there were none. A number too
    // large for long needs no errno check, because strtol then returns the nearest limit of long,
    // which is outside the million either way.
    if (s.empty() || *end || v == 0 || v < -1000000 || v > 1000000) return false;
    code = static_cast<int>(v);
    return true;
}

// A whole number from lo to hi, written in plain digits.
bool parseWhole(const std::string& s, unsigned long long lo, unsigned long long hi, unsigned long long& value) {
    // The digits test has to come before strtoull, which would skip leading blanks and accept a
    // sign: "-1" would come back as the largest value instead of failing. Twenty characters are
    // enough for 18446744073709551615, the largest 64-bit number.
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but never clears it, so a value left by an earlier call
    // would look like a failure. Twenty nines pass the length test and are caught here.
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno != 0 || v < lo || v > hi) return false;
    // Written only once every test has passed, so a refused text leaves the caller's value as it
    // was.
    value = v;
    return true;
}

// What the options set, for their takes.
struct ScriptArguments {
    ScriptOptions options;
    // Serves two ways: the lesson a script starts with, or the one the variants are made of. Empty
    // means --lesson was not given.
    std::string lessonPath;
    int variants = 0; // 0: no --variants
    // Kept apart from the seed because 0 is a seed a user may ask for, so the number alone can't
    // tell whether one was given.
    bool seedGiven = false;
    unsigned long long seed = 0;
    bool compare = false;
};

// The option handlers capture nothing; they reach the arguments through the untyped pointer stored
// in the command line table. That pointer must be to a ScriptArguments, as the cast checks
// nothing.
ScriptArguments& argumentsOf(void* user_data) {
    return *static_cast<ScriptArguments*>(user_data);
}

// Returns the status as well as printing, so a caller can report and leave in one statement:
// return fail(...).
int fail(const std::string& message) {
    std::cerr << "tempora-script: " << message << "\n";
    return 2;
}

// Prints the reader's messages whether or not the lesson was read, so remarks on a usable lesson
// are shown too. The result alone decides whether the caller goes on.
bool readLessonOrSay(const std::string& path, Lesson& lesson) {
    std::vector<std::string> messages;
    const bool read = readLessonFile(path, lesson, messages);
    for (const std::string& m : messages) std::cerr << "tempora-script: " << m << "\n";
    return read;
}

// Makes the whole set in one call to writeVariants and prints the text it hands back. The lesson
// is read before the output folder is prepared, so a bad lesson leaves no new folder behind.
int writeVariantsOf(const ScriptArguments& a) {
    if (a.lessonPath.empty()) return fail("--variants needs a lesson (--lesson FILE) to make them of (try --help)");
    Lesson lesson;
    if (!readLessonOrSay(a.lessonPath, lesson)) return 2;
    std::string error;
    if (a.options.outDir != "." && !prepareOutputFolder(a.options.outDir, error)) return fail(error);
    VariantsOrder order;
    // The order holds only a pointer, so the lesson must outlive the writeVariants call below;
    // both are locals of this function.
    order.lesson = &lesson;
    order.stem = lesson.title.empty() ? "lesson" : lesson.title;
    order.count = a.variants;
    // Without a seed, one of its own, said in every file it makes so the set can be made again.
    order.seed = a.seedGiven ? a.seed : std::random_device{}() % 1000000;
    order.outDir = a.options.outDir;
    removeTemporaryFilesOnSignals();
    std::string made;
    // An empty string means success here; anything else is the message to report.
    error = writeVariants(order, made);
    if (!error.empty()) return fail(error);
    std::cout << made << "\n";
    return 0;
}

// Expects exactly three operands, which main has counted: the earlier lesson, the later one and
// the picture's name. Both Runs are computed by forecast, so no screen or script is involved.
int compareLessons(const ScriptArguments& a, const std::vector<std::string>& operands) {
    Lesson before, now;
    if (!readLessonOrSay(operands[0], before) || !readLessonOrSay(operands[1], now)) return 2;
    const std::string& name = operands[2];
    // The length test comes first because size() - 4 would wrap round for a shorter name. It also
    // refuses a bare ".svg", while "a.svg" with its five characters passes. The match is
    // case-sensitive, so "A.SVG" is refused.
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".svg") != 0)
        return fail("--compare writes an SVG picture: " + printable(name) + " does not end in .svg");
    std::string error;
    if (a.options.outDir != "." && !prepareOutputFolder(a.options.outDir, error)) return fail(error);
    const std::string path = joinPath(a.options.outDir, name);
    // Compares the joined path, since the output folder can make the picture's name lead to one of
    // the inputs. Without this stop, writing the picture would replace a lesson the user wanted
    // compared.
    for (const std::string& input : {operands[0], operands[1]})
        if (namesOneFile(path, input)) return fail(cannotWrite(path, "it is a lesson to compare"));
    removeTemporaryFilesOnSignals();
    // The picture is built completely in memory before anything is written.
    const std::string svg =
        comparisonSvg(forecastLessonRun(before).quanta, before.title, forecastLessonRun(now).quanta, now.title);
    if (!writeWholeFile(path, svg, error)) return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ScriptArguments arguments;
    ScriptOptions& options = arguments.options;
    // Each handler returns an empty string to accept its value, or otherwise a phrase saying what
    // the value should have been. The table ends with a pointer to the arguments, which therefore
    // have to be declared before it.
    CommandLine cl{
        "tempora-script",
        "SCRIPT",
        "Run TEMPORA headless from a key script: screenshots, states, traces, lessons.",
        {
            {"out", 'o', "DIR", "a folder", "write every file a script word writes into DIR",
             [](void* a, const std::string& v) {
                 argumentsOf(a).options.outDir = v;
                 return std::string();
             }},
            {"lesson", 'l', "FILE", "a lesson file", "start with the lesson in FILE",
             [](void* a, const std::string& v) {
                 argumentsOf(a).lessonPath = v;
                 return std::string();
             }},
            {"speed", 0, "X", "a number from 0.25 to 16",
             "divide every delay by X (0.25 to 16, default 1);\nthe trace keeps the time at speed 1",
             [](void* a, const std::string& v) {
                 return parseSpeed(v, argumentsOf(a).options.speed) ? std::string()
                                                                    : std::string("a number from 0.25 to 16");
             }},
            {"trace", 't', "FILE", "a file name", "write one CSV row per quantum run into FILE",
             [](void* a, const std::string& v) {
                 argumentsOf(a).options.traceFile = v;
                 return std::string();
             }},
            {"scale", 0, "N", "a whole number from 1 to 8", "shots and recordings with each pixel N x N (1 to 8)",
             [](void* a, const std::string& v) {
                 // One character is the whole value, so "10" and "08" fail on length. The bounds
                 // are compared as characters, and subtracting '0' below turns '3' into 3.
                 if (v.size() != 1 || v[0] < '0' + MinScale || v[0] > '0' + MaxScale)
                     return std::string("a whole number from 1 to 8");
                 argumentsOf(a).options.scale = v[0] - '0';
                 return std::string();
             }},
            {"graphics-error", 0, "CODE", "a non-zero integer code", "make the graphics start fail with CODE",
             [](void* a, const std::string& v) {
                 return parseCode(v, argumentsOf(a).options.graphicsError) ? std::string()
                                                                           : std::string("a non-zero integer code");
             }},
            {"variants", 0, "N", "a whole number from 1 to 99",
             "without a script: write N exam variants of the\n--lesson, each a different Run, with their\n"
             "worksheets and answers",
             [](void* a, const std::string& v) {
                 unsigned long long n = 0;
                 // The lower bound of 1 keeps 0 free to mean that the option was not given. The
                 // upper bound also makes the narrowing to int below lossless.
                 if (!parseWhole(v, 1, MaxVariants, n)) return std::string("a whole number from 1 to 99");
                 argumentsOf(a).variants = static_cast<int>(n);
                 return std::string();
             }},
            {"seed", 0, "S", "a whole number from 0 to 18446744073709551615",
             "the variants' draw: the same seed, the same files\n(default: one of its own, written in them)",
             [](void* a, const std::string& v) {
                 if (!parseWhole(v, 0, UINT64_MAX, argumentsOf(a).seed))
                     return std::string("a whole number from 0 to 18446744073709551615");
                 // Reached only after the seed has parsed, so the flag is never set beside a
                 // refused value.
                 argumentsOf(a).seedGiven = true;
                 return std::string();
             }},
            {"compare", 0, nullptr, nullptr,
             "without a script: draw the Runs of the lessons\nBEFORE and NOW (the operands BEFORE.lesson\n"
             "NOW.lesson NAME.svg) one above the other",
             [](void* a, const std::string&) {
                 argumentsOf(a).compare = true;
                 return std::string();
             }},
        },
        0,
        3,
        "script",
        ScriptWordsHelp,
        &arguments,
    };
    std::vector<std::string> operands;
    // Both exit outcomes end the program here, before the options are checked against each other.
    switch (parseCommandLine(cl, argc, argv, operands)) {
    case CommandLineOutcome::Exit0: return 0;
    case CommandLineOutcome::Exit2: return 2;
    case CommandLineOutcome::Run: break;
    }
    // The three forms, each with its own operands.
    if (arguments.variants > 0 && arguments.compare) return fail("--variants and --compare are two different tasks (try --help)");
    // Refused instead of ignored, since a seed has no effect on a script or a comparison.
    if (arguments.seedGiven && arguments.variants == 0) return fail("--seed is the seed of --variants (try --help)");
    if (arguments.variants > 0) {
        if (!operands.empty()) return fail("--variants takes no script (try --help)");
        return writeVariantsOf(arguments);
    }
    if (arguments.compare) {
        if (operands.size() != 3) return fail("--compare needs BEFORE.lesson NOW.lesson NAME.svg (try --help)");
        return compareLessons(arguments, operands);
    }
    // What is left is the script form. Two or three operands can get this far, because the table's
    // limit has to leave room for the three of --compare.
    if (operands.size() != 1)
        return fail(operands.empty() ? "no script given (try --help)" : "more than one script given (try --help)");
    const std::string& scriptPath = operands[0];

    if (!arguments.lessonPath.empty()) {
        Lesson lesson;
        if (!readLessonOrSay(arguments.lessonPath, lesson)) return 2;
        // The path is kept beside the parsed lesson, so the options carry both the content and
        // where it came from.
        options.lesson = lesson;
        options.lessonFile = arguments.lessonPath;
    }

    // Descriptor 0 is standard input and stays the choice when the operand is "-". A file really
    // called "-" can be given as "./-".
    int fd = 0;
    std::string name = "standard input";
    if (scriptPath != "-") {
        name = scriptPath;
        fd = ::open(scriptPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail("cannot read " + printable(name) + ": " + std::strerror(errno));
    }
    // Only the success of the call matters; the fields of st are not used. If descriptor 0 were
    // closed and this went unnoticed, the next file opened would be given number 0 and the reader
    // would take it for the script.
    struct stat st {};
    if (::fstat(fd, &st) != 0) // a closed standard input
        return fail("cannot read " + printable(name) + ": " + std::strerror(errno));
    removeTemporaryFilesOnSignals(); // a killed run leaves no half-written file
    ScriptReader reader(fd, name);
    ScriptResult r = runScript(reader, options);
    // Closed only after runScript returns, because the reader draws on the descriptor while the
    // script runs. Standard input was not opened here and is left open.
    if (fd != 0) ::close(fd);
    if (r.status != 0) std::cerr << "tempora-script: " << r.message << "\n";
    return r.status;
}
