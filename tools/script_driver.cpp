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
#include "png_writer.h"
#include "script_language.h"
#include "state_json.h"

namespace tempora {

namespace {

// What the quantum hook needs of the run in progress.
struct ActiveRun {
    HeadlessBackend* backend;
    const ScriptHooks* hooks;
    std::FILE* trace;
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
    const ActiveRun& run = *static_cast<const ActiveRun*>(context);
    std::uint64_t t = run.backend->now();
    if (run.trace) {
        std::fprintf(run.trace, "%llu,%d,%d,%d,%d,%s\n", static_cast<unsigned long long>(t),
                     model.currentCycle, model.quantumInCycle - 1, model.timelineCell,
                     processNumber(model.runningProcess), csvField(model.timelineLabel).c_str());
    }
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
    auto snapshot = [&](std::size_t step, std::uint64_t timeMs) {
        const ScriptWord& word = words[step];
        bool shot = word.kind == ScriptWord::Kind::Shot;
        if (options.writeFiles && snapshotError.empty()) {
            std::string path = joinPath(options.outDir, word.name);
            if (shot) {
                writeScreenPng(path, framebuffer.pixels, drawing.backgroundColour, snapshotError);
            } else {
                std::ofstream out(path);
                out << stateJson(timeMs);
                if (!out) snapshotError = "cannot write " + path;
            }
        }
        const auto& hook = shot ? hooks.onShot : hooks.onState;
        if (hook) hook(word.name, timeMs);
    };

    HeadlessBackend backend(headlessSteps(words), options.graphicsError, snapshot);
    ActiveRun run{&backend, &hooks, trace};
    ProgramHooks programHooks;
    programHooks.context = &run;
    programHooks.quantumDone = quantumDone;
    runProgram(backend, programHooks);
    setBackend(nullptr);
    if (trace) std::fclose(trace);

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
                 "SCRIPT\n";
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
