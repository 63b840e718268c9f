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
#include "gif_writer.h"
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
    HeadlessBackend* backend;
    const ScriptHooks* hooks;
    std::FILE* trace;
    std::vector<QuantumRecord> quanta; // for chart and summary
};

// The headless backend with a recording: a window presents the framebuffer at every poll
// and at the start of every delay, so those are the moments a frame can begin.
class RecordingBackend : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    GifRecorder recorder;

    void beforePoll(bool idle) override {
        present();
        HeadlessBackend::beforePoll(idle);
    }
    void delay(std::uint16_t ms) override {
        present();
        HeadlessBackend::delay(ms);
    }

private:
    void present() {
        if (gifRecording(recorder))
            showGifPicture(recorder, &framebuffer.pixels[0][0], drawing.backgroundColour,
                           framebuffer.generation, now());
    }
};

std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void quantumDone(void* context) {
    ActiveRun& run = *static_cast<ActiveRun*>(context);
    std::uint64_t t = run.backend->now();
    if (run.trace) {
        std::fprintf(run.trace, "%llu,%d,%d,%d,%d,%s\n", static_cast<unsigned long long>(t),
                     model.currentCycle, model.quantumInCycle - 1, model.timelineCell,
                     processNumber(model.runningProcess), csvField(model.timelineLabel).c_str());
    }
    run.quanta.push_back(currentQuantumRecord(t));
    if (run.hooks->onQuantum) run.hooks->onQuantum(t);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir == ".") return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

} // namespace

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

    std::string snapshotError;
    RecordingBackend* recording = nullptr; // set once the backend exists
    ActiveRun run{nullptr, &hooks, trace, {}};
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
            if (write)
                startGifRecording(recording->recorder, path, options.scale, word.speed,
                                  &framebuffer.pixels[0][0], drawing.backgroundColour,
                                  framebuffer.generation, timeMs, error);
            break;
        case Kind::Stop:
            if (gifRecording(recording->recorder))
                finishGifRecording(recording->recorder, timeMs, error);
            break;
        case Kind::Chart:
            if (write) writeWholeFile(path, scheduleChartSvg(run.quanta), error);
            break;
        case Kind::Summary:
            if (write) writeWholeFile(path, summaryCsv(run.quanta), error);
            break;
        default: break;
        }
        if (snapshotError.empty()) snapshotError = error;
    };

    RecordingBackend backend(headlessSteps(words), options.graphicsError, snapshot);
    recording = &backend;
    run.backend = &backend;
    ProgramHooks programHooks;
    programHooks.context = &run;
    programHooks.quantumDone = quantumDone;
    runProgram(backend, programHooks);
    setBackend(nullptr);
    if (trace) std::fclose(trace);
    // The end of the script ends an open recording.
    if (gifRecording(backend.recorder)) {
        std::string error;
        finishGifRecording(backend.recorder, backend.now(), error);
        if (snapshotError.empty()) snapshotError = error;
    }

    result.console = backend.consoleOutput();
    result.timeMs = backend.now();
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

void usage() {
    std::cerr << "usage: tempora-script [--out DIR] [--graphics-error CODE] [--trace FILE.csv] "
                 "[--scale N] SCRIPT\n";
}

bool parseCode(const char* s, int& code) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v == 0 || v < -1000000 || v > 1000000) return false;
    code = static_cast<int>(v);
    return true;
}

} // namespace

int scriptMain(int argc, char** argv) {
    ScriptOptions options;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            options.outDir = argv[++i];
        } else if (arg == "--graphics-error" && hasValue) {
            if (!parseCode(argv[++i], options.graphicsError)) {
                std::cerr << "tempora-script: --graphics-error needs a non-zero integer code\n";
                return 2;
            }
        } else if (arg == "--trace" && hasValue) {
            options.traceFile = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            std::string n = argv[++i];
            if (n.size() != 1 || n[0] < '0' + MinScale || n[0] > '0' + MaxScale) {
                std::cerr << "tempora-script: --scale needs a whole number from 1 to 8\n";
                return 2;
            }
            options.scale = n[0] - '0';
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            std::cerr << "tempora-script: bad option " << arg << "\n";
            usage();
            return 2;
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            std::cerr << "tempora-script: more than one script given\n";
            usage();
            return 2;
        }
    }
    if (scriptPath.empty()) {
        usage();
        return 2;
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
        text << in.rdbuf();
    }

    ScriptResult r = runScript(text.str(), options);
    if (r.status != 0) std::cerr << "tempora-script: " << r.message << "\n";
    return r.status;
}

} // namespace tempora
