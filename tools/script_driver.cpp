/*
 * Runs the program without a window from a key script and reports how it went. scriptMain turns
 * the command line into ScriptOptions and reads the script; runScript parses it, gives the words
 * as steps to a RecordingBackend and runs the program on it. Steps that are neither keys nor waits
 * come back as marks to the snapshot lambda, which writes the files. Meanwhile the program's hook
 * quantumDone gathers in ActiveRun the quanta that a later chart or summary word writes out. The
 * first file error is kept and outranks an early end of the program in the exit status.
 */
#include "script_driver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/program.h"
#include "model/scheduler_model.h"
#include "platform/framebuffer.h"
#include "platform/headless_backend.h"

#include "command_line.h"
#include "gif_writer.h"
#include "lesson.h"
#include "output_file.h"
#include "picture_scale.h"
#include "png_writer.h"
#include "schedule_chart.h"
#include "script_language.h"
#include "state_json.h"

namespace tempora {

namespace {

// What the quantum hook needs of the run in progress.
struct ActiveRun {
    // Null until runScript has built the backend, which happens before the program can call a
    // hook.
    HeadlessBackend* backend;
    const ScriptHooks* hooks;
    // Null when no trace file was asked for; runScript opens and closes it.
    std::FILE* trace;
    const Lesson* lesson;              // applied after start-up's reset, or null
    std::vector<QuantumRecord> quanta; // for chart and summary
};

// The headless backend with a recording: a window presents the framebuffer at every poll
// and at the start of every delay, so those are the moments a frame can begin. Frames are
// timed in the program's own time, so that with --speed the GIF still plays at speed 1.
class RecordingBackend : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    GifRecorder recorder;

    // Keeps a copy of the factor because programTimeAt scales clock time with it; calling setSpeed
    // alone would leave the two different.
    void useSpeed(double speed) {
        speed_ = speed;
        setSpeed(speed);
    }
    void beforePoll(bool idle) override {
        present();
        HeadlessBackend::beforePoll(idle);
    }
    void delay(std::uint16_t ms) override {
        present();
        // A mark taken in the middle of the delay is at its share of the delay.
        delayStartClock_ = now();
        delayStartProgram_ = programTime();
        delayMs_ = ms;
        // True just for the base class's delay, so that a mark taken inside it is placed between
        // the start values saved above.
        inDelay_ = true;
        HeadlessBackend::delay(ms);
        inDelay_ = false;
    }
    // The program's time when the clock reads clockMs (a mark's time).
    std::uint64_t programTimeAt(std::uint64_t clockMs) const {
        // Outside a delay clockMs is not used: the mark gets the program's current time.
        if (!inDelay_) return programTime();
        // At speed 4, a mark 30 clock ms into a 400 ms delay begun at program time 1000 gives 30 *
        // 4 + 0.5, cut to 120, so 1120. The cap at delayMs_ keeps rounding from putting a mark
        // past the end of the delay. clockMs must not lie before the delay's start, as the
        // subtraction is unsigned.
        auto into = static_cast<std::uint64_t>(
            static_cast<double>(clockMs - delayStartClock_) * speed_ + 0.5);
        return delayStartProgram_ + (into < delayMs_ ? into : delayMs_);
    }

private:
    void present() {
        if (gifRecording(recorder))
            showGifPicture(recorder, &framebuffer.pixels[0][0], drawing.backgroundColour,
                           framebuffer.generation, programTime());
    }

    double speed_ = 1;
    bool inDelay_ = false;
    std::uint64_t delayStartClock_ = 0, delayStartProgram_ = 0, delayMs_ = 0;
};

// Quotes a field just when a comma, quote or newline would break the row, and doubles the quotes
// inside: a"b,c becomes "a""b,c".
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Hook for the end of a quantum; context is the ActiveRun that runScript passes in. The time is
// program time, so rows do not depend on --speed. The columns must stay in the order of the header
// line runScript writes, and quantumInCycle, which counts from 1, goes out from 0.
void quantumDone(void* context) {
    ActiveRun& run = *static_cast<ActiveRun*>(context);
    std::uint64_t t = run.backend->programTime();
    if (run.trace) {
        std::fprintf(run.trace, "%llu,%d,%d,%d,%d,%s\n", static_cast<unsigned long long>(t),
                     model.currentCycle, model.quantumInCycle - 1, model.timelineCell,
                     processNumber(model.runningProcess), csvField(model.timelineLabel).c_str());
    }
    // Stored before the caller's hook runs, and with or without a trace, since chart and summary
    // words read this list.
    run.quanta.push_back(currentQuantumRecord(t));
    if (run.hooks->onQuantum) run.hooks->onQuantum(t);
}

// "out" and "out/" both give "out/a.png" for a.png; an empty folder or "." gives the bare name.
// The test for empty has to come first because back() needs a character.
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir == ".") return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

void startUpDone(void* context) {
    const ActiveRun& run = *static_cast<const ActiveRun*>(context);
    if (run.lesson) applyLesson(*run.lesson);
}

} // namespace

// Status 2 means a bad script or a file that could not be written, 1 that the program ended before
// the last word; success leaves the status at its default. Parsing comes before the trace file is
// opened, so a bad script does not empty an existing trace.
ScriptResult runScript(const std::string& scriptText, const ScriptOptions& options,
                       const ScriptHooks& hooks) {
    ScriptResult result;
    std::vector<ScriptWord> words;
    if (!parseScript(scriptText, words, result.message)) {
        result.status = 2;
        return result;
    }

    std::FILE* trace = nullptr;
    if (!options.traceFile.empty()) {
        trace = std::fopen(options.traceFile.c_str(), "w");
        if (!trace) {
            result.status = 2;
            result.message = "cannot write the trace file " + options.traceFile;
            return result;
        }
        std::fputs("timeMs,cycle,quantum,cell,process,label\n", trace);
    }

    // The first error of a file word. Once it is set no further file is started, but the script
    // runs on and the caller's hooks are still called.
    std::string snapshotError;
    // The lambda below is an argument of the backend's constructor, so it has to exist first and
    // reaches the backend through this pointer.
    RecordingBackend* recording = nullptr; // set once the backend exists
    // The lesson pointer refers into the caller's options, which outlive this call.
    ActiveRun run{nullptr, &hooks, trace, options.lesson ? &*options.lesson : nullptr, {}};
    // step is also an index into words, because headlessSteps makes exactly one step per word.
    auto snapshot = [&](std::size_t step, std::uint64_t timeMs) {
        const ScriptWord& word = words[step];
        using Kind = ScriptWord::Kind;
        std::string path = joinPath(options.outDir, word.name);
        bool write = options.writeFiles && snapshotError.empty();
        std::string error;
        switch (word.kind) {
        case Kind::Shot:
            if (write)
                writeScreenPng(path, framebuffer.pixels, drawing.backgroundColour, error,
                               options.scale);
            if (hooks.onShot) hooks.onShot(word.name, timeMs);
            break;
        case Kind::State:
            if (write) writeWholeFile(path, stateJson(timeMs), error);
            if (hooks.onState) hooks.onState(word.name, timeMs);
            break;
        case Kind::Record:
            // Times are converted with programTimeAt, since a mark carries clock time while frames
            // are timed in program time.
            if (write)
                startGifRecording(recording->recorder, path, options.scale, word.speed,
                                  &framebuffer.pixels[0][0], drawing.backgroundColour,
                                  framebuffer.generation, recording->programTimeAt(timeMs),
                                  error);
            break;
        // No recording is open here if files are switched off or an earlier error kept the record
        // word from starting one. One that did start is finished even after another file has
        // failed.
        case Kind::Stop:
            if (gifRecording(recording->recorder))
                finishGifRecording(recording->recorder, recording->programTimeAt(timeMs), error);
            break;
        case Kind::Chart:
            if (write) writeWholeFile(path, scheduleChartSvg(run.quanta), error);
            break;
        case Kind::Summary:
            if (write) writeWholeFile(path, summaryCsv(run.quanta), error);
            break;
        // The text is built even when nothing is written, because onSave receives it.
        case Kind::Save: {
            const std::string text = lessonText(model, "Saved by tempora-script (save " + word.name +
                                                           ").\nOpen it with: tempora " + word.name);
            if (write) writeWholeFile(path, text, error);
            if (hooks.onSave) hooks.onSave(word.name, text);
            break;
        }
        default: break;
        }
        if (snapshotError.empty()) snapshotError = error;
    };

    RecordingBackend backend(headlessSteps(words), options.graphicsError, snapshot);
    recording = &backend;
    run.backend = &backend;
    backend.useSpeed(options.speed);
    ProgramHooks programHooks;
    // Both hooks cast this pointer back to ActiveRun, so the type has to stay the same in all
    // three places.
    programHooks.context = &run;
    programHooks.quantumDone = quantumDone;
    programHooks.startUpDone = startUpDone;
    runProgram(backend, programHooks);
    // The backend is a local and is destroyed on return, so no pointer to it may stay installed.
    setBackend(nullptr);
    if (trace) std::fclose(trace);
    // The end of the script ends an open recording.
    if (gifRecording(backend.recorder)) {
        std::string error;
        finishGifRecording(backend.recorder, backend.programTime(), error);
        if (snapshotError.empty()) snapshotError = error;
    }

    result.console = backend.consoleOutput();
    // This is the backend's clock, not the program time that the trace rows carry.
    result.timeMs = backend.now();
    // A file error comes first: it gives status 2 even if the program also ended early.
    if (!snapshotError.empty()) {
        result.status = 2;
        result.message = snapshotError;
    } else if (!backend.allStepsDone()) {
        const std::size_t pending = backend.firstPendingStep();
        const ScriptWord* w = pending < words.size() ? &words[pending] : nullptr;
        result.status = 1;
        result.message = "the program ended before line " + std::to_string(w ? w->line : 0) +
                         ", word '" + (w ? w->text : std::string()) + "'";
    }
    return result;
}

namespace {

// The ranges and exit codes here repeat what parseScript, runScript and scriptMain enforce, so
// change them together.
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
    "  shot NAME.png           write the screen as an 8-bit palette PNG\n"
    "  state NAME.json         write the scheduler, shell and dialog state\n"
    "  save NAME.lesson        write the configuration as a lesson\n"
    "  record NAME.gif [speed X]\n"
    "                          record what the program shows as an animated GIF,\n"
    "                          playing X times faster (0.25 to 16), until stop\n"
    "  stop                    end the recording\n"
    "  chart NAME.svg          write the chart of the quanta run so far\n"
    "  summary NAME.csv        write the figures per process of the quanta run so far\n"
    "\n"
    "Exit status:\n"
    "  0  every word of the script was carried out\n"
    "  1  the program ended before the script's last word\n"
    "  2  a bad script, option or lesson, or a file that could not be written\n";

// Accepts a whole decimal number other than 0: "-3" passes, while "3x" fails because end stops at
// the x. The limits also catch strtol's saturated result for huge input and keep the cast to int
// exact. code is left alone on failure.
bool parseCode(const std::string& s, int& code) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v == 0 || v < -1000000 || v > 1000000) return false;
    code = static_cast<int>(v);
    return true;
}

} // namespace

// Returns the process's exit status. The option callbacks return an empty string for an accepted
// value and otherwise what was expected; they capture locals by reference, so cl must not outlive
// this call.
int scriptMain(int argc, char** argv) {
    ScriptOptions options;
    std::string lessonPath;
    CommandLine cl{
        "tempora-script",
        "SCRIPT",
        "Run TEMPORA headless from a key script: screenshots, states, traces, lessons.",
        {
            {"out", 'o', "DIR", "a folder", "write the files of shot, state and save into DIR",
             [&](const std::string& v) { options.outDir = v; return std::string(); }},
            {"lesson", 'l', "FILE", "a lesson file", "start with the lesson in FILE",
             [&](const std::string& v) { lessonPath = v; return std::string(); }},
            {"speed", 0, "X", "a number from 0.25 to 16",
             "divide every delay by X (0.25 to 16, default 1);\nthe trace keeps the time at speed 1",
             [&](const std::string& v) {
                 // Not the parseSpeed of script_language.cpp, which is private to that file.
                 return parseSpeed(v, options.speed) ? std::string() : std::string("a number from 0.25 to 16");
             }},
            {"trace", 't', "FILE", "a file name", "write one CSV row per quantum run into FILE",
             [&](const std::string& v) { options.traceFile = v; return std::string(); }},
            {"scale", 0, "N", "a whole number from 1 to 8",
             "shots and recordings with each pixel N x N (1 to 8)",
             [&](const std::string& v) {
                 // One digit is compared as a character, so "3" gives 3 and "03" is refused; this
                 // relies on both limits being single digits.
                 if (v.size() != 1 || v[0] < '0' + MinScale || v[0] > '0' + MaxScale)
                     return std::string("a whole number from 1 to 8");
                 options.scale = v[0] - '0';
                 return std::string();
             }},
            {"graphics-error", 0, "CODE", "a non-zero integer code",
             "make the graphics start fail with CODE",
             [&](const std::string& v) {
                 return parseCode(v, options.graphicsError) ? std::string()
                                                             : std::string("a non-zero integer code");
             }},
        },
        1,
        1,
        "script",
        ScriptWordsHelp,
    };
    std::vector<std::string> operands;
    switch (parseCommandLine(cl, argc, argv, operands)) {
    case CommandLineOutcome::Exit0: return 0;
    case CommandLineOutcome::Exit2: return 2;
    case CommandLineOutcome::Run: break;
    }
    const std::string& scriptPath = operands[0];

    if (!lessonPath.empty()) {
        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        if (!readLessonFile(lessonPath, lesson, error, warnings)) {
            std::cerr << "tempora-script: " << error << "\n";
            return 2;
        }
        for (const std::string& w : warnings) std::cerr << "tempora-script: " << w << "\n";
        // Copied into options because runScript keeps a pointer to the lesson while the program
        // runs, and this local ends with the block.
        options.lesson = lesson;
    }

    std::stringstream text;
    if (scriptPath == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in) {
            std::cerr << "tempora-script: cannot read " << scriptPath << "\n";
            return 2;
        }
        // An empty file sets text's failbit, but str() still gives the empty string, which parses
        // as a script without words.
        text << in.rdbuf();
    }

    ScriptResult r = runScript(text.str(), options);
    if (r.status != 0) std::cerr << "tempora-script: " << r.message << "\n";
    return r.status;
}

} // namespace tempora
