#include "script/script_driver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/program.h"
#include "model/scheduler_model.h"
#include "platform/framebuffer.h"
#include "platform/headless/headless_backend.h"
#include "platform/key_queue.h"

#include "text/command_line.h"
#include "export/gif_writer.h"
#include "lesson/lesson_text.h"
#include "files/output_file.h"
#include "platform/picture/picture_blocks.h"
#include "files/png_writer.h"
#include "schedule/comparison.h"
#include "schedule/explanation.h"
#include "schedule/forecast.h"
#include "schedule/schedule_chart.h"
#include "script/script_language.h"
#include "script/state_json.h"
#include "script/trace.h"
#include "export/worksheet.h"

namespace tempora {

namespace {

// Longer than any Run that ends: 15 quanta of 5.4 s, in the program's time at any speed.
constexpr std::uint64_t MaxRunWaitMs = 20 * 60 * 1000;

// What the hooks need of the run in progress.
struct ActiveRun {
    HeadlessBackend* backend = nullptr;
    const ScriptHooks* hooks = nullptr;
    TraceFile* trace = nullptr;
    std::string* failure = nullptr;    // set, and the program stopped, when a file cannot be written
    bool keepQuanta = true;            // a word of the script writes them
    std::vector<QuantumRecord> quanta; // for chart, explain and compare
    bool keepTotals = true;            // a summary word
    ScheduleTotals totals;             // the summary's, as the quanta come
    QuantumCount count;                // the trace's own, wide count
    bool runOpen = false;              // the Run screen is up
    bool runOver = false;              // and its last quantum is marked
    bool started = false;              // the main loop has polled
    std::string loadedForm;            // the lesson as applied, to tell a changed configuration
    // The configuration the latest Run started from: its answers are that configuration's.
    bool anyRun = false;
    SchedulerModel runModel{};
    BodyRequests runRequests{};
};

// The headless backend with a recording: a window presents the framebuffer at every poll
// and at the start of every delay, so those are the moments a frame can begin. Frames are
// timed in the program's own time, so that with --speed the GIF still plays at speed 1.
class RecordingBackend : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    GifRecorder recorder;

    void beforePoll(bool idle) override {
        present();
        idle_ = idle;
        HeadlessBackend::beforePoll(idle);
        idle_ = false;
    }
    // True while steps are taken at a poll of a program that only polls.
    bool idle() const { return idle_; }
    void delay(std::uint16_t ms, double wallMs) override {
        present();
        // A mark taken in the middle of the delay is at its share of the delay.
        delayStartClock_ = now();
        delayStartProgram_ = programTime();
        delayMs_ = ms;
        inDelay_ = true;
        HeadlessBackend::delay(ms, wallMs);
        inDelay_ = false;
    }
    // The program's time when the clock reads clockMs (a mark's time).
    std::uint64_t programTimeAt(std::uint64_t clockMs) const {
        if (!inDelay_) return programTime();
        auto into = static_cast<std::uint64_t>(
            static_cast<double>(clockMs - delayStartClock_) * delaySpeed() + 0.5);
        return delayStartProgram_ + (into < delayMs_ ? into : delayMs_);
    }

private:
    void present() {
        if (gifRecording(recorder))
            showGifPicture(recorder, &framebuffer.pixels[0][0], drawing.backgroundColour,
                           framebuffer.generation, programTime());
    }

    bool idle_ = false;
    bool inDelay_ = false;
    std::uint64_t delayStartClock_ = 0, delayStartProgram_ = 0, delayMs_ = 0;
};

void quantumDone(void* context) {
    ActiveRun& run = *static_cast<ActiveRun*>(context);
    std::uint64_t t = run.backend->programTime();
    run.count.next();
    if (!run.trace->write(traceRow(t, run.count, processNumber(model.runningProcess), model.timelineLabel, lastDecision.rule))) {
        *run.failure = run.trace->error;
        throw ProgramStop{};
    }
    if (run.keepQuanta || run.keepTotals) {
        const QuantumRecord r = run.count.record(t);
        if (run.keepQuanta) run.quanta.push_back(r);
        if (run.keepTotals) run.totals.add(r);
    }
    if (run.hooks->onQuantum) run.hooks->onQuantum(run.hooks->user_data, t);
}

void beforeQuantum(void* context, bool first) {
    ActiveRun& run = *static_cast<ActiveRun*>(context);
    if (run.hooks->onBeforeQuantum) run.hooks->onBeforeQuantum(run.hooks->user_data, first);
}

void runScreen(void* context, RunScreenEvent event) {
    ActiveRun& run = *static_cast<ActiveRun*>(context);
    run.runOpen = event != RunScreenEvent::Closed;
    run.runOver = event == RunScreenEvent::LastQuantum;
    if (event == RunScreenEvent::Opened) {
        run.count.restart();
        run.anyRun = true;
        run.runModel = model;
        run.runRequests = bodyRequests;
    }
}

// Where the latest Run's quanta begin: each Run starts again at cycle 0, quantum 0.
std::size_t latestRunStart(const std::vector<QuantumRecord>& quanta) {
    std::size_t k = quanta.size();
    while (k > 0 && !(quanta[k - 1].cycle == 0 && quanta[k - 1].quantum == 0)) --k;
    return k > 0 ? k - 1 : 0;
}

// Its first poll comes before any key: the model holds the lesson just as it loaded.
void mainLoopPoll(void* context) {
    ActiveRun& run = *static_cast<ActiveRun*>(context);
    if (run.started) return;
    run.started = true;
    run.loadedForm = lessonText(model, "");
}

// The worksheet of the configuration as it stands; the answers of the latest Run's
// configuration (of the configuration as it stands before any Run).
Worksheet handoutOf(const Lesson* lesson, const ActiveRun& run, bool answers) {
    const bool ran = answers && run.anyRun;
    return tempora::handoutOf(ran ? run.runModel : model, ran ? run.runRequests : bodyRequests, lesson,
                              run.loadedForm, answers);
}

// Why an output may not be written at path: it would replace the script, the lesson or
// the trace the run reads and writes; "" when it may.
std::string clashOf(const ScriptReader& reader, const ScriptOptions& options, const std::string& path) {
    if (reader.isFile(path, false)) return "it is the script";
    if (namesOneFile(path, options.lessonFile)) return "it is the lesson";
    if (namesOneFile(path, options.traceFile)) return "it is the trace";
    return {};
}

// The folder a file is to go into exists, so a mistyped path is refused before the run.
bool folderExists(const std::string& path, std::string& error) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0) {
        error = cannotWrite(path, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = cannotWrite(path, ENOTDIR);
        return false;
    }
    return true;
}

} // namespace

ScriptResult runScript(ScriptReader& reader, const ScriptOptions& options,
                       const ScriptHooks& hooks) {
    ScriptResult result;
    auto refuse = [&](const std::string& message) {
        result.status = 2;
        result.message = message;
        return result;
    };

    // A script that can be read again is checked whole first, so a bad word runs nothing and
    // no word's file would overwrite the script; one from a pipe is checked word by word as
    // it comes (and cannot be overwritten), and keeps the quanta in case.
    std::string overwritesScript; // the first word's file that is the script, the lesson or the trace
    std::string clash;
    bool keepQuanta = true;
    bool keepTotals = true;
    if (reader.canRewind()) {
        ScriptWord word;
        ScriptReader::Result r;
        keepQuanta = false;
        keepTotals = false;
        while ((r = reader.next(word)) == ScriptReader::Result::Word) {
            keepQuanta |= readsQuanta(word.kind); // without one, a long session runs in flat memory
            keepTotals |= word.kind == ScriptWord::Kind::Summary;
            if (word.kind == ScriptWord::Kind::Compare) {
                Lesson other;
                std::string fault;
                std::vector<std::string> warnings;
                if (!readLessonFile(word.other, other, fault, warnings))
                    return refuse("line " + std::to_string(word.line) + ", word '" + printable(word.text) + "': " + fault);
            }
            if (!options.writeFiles || word.name.empty() || !overwritesScript.empty()) continue;
            const std::string path = joinPath(options.outDir, word.name);
            clash = clashOf(reader, options, path);
            if (!clash.empty()) overwritesScript = path;
        }
        if (r == ScriptReader::Result::Error) return refuse(reader.error());
        if (!reader.rewind()) return refuse("cannot read " + printable(reader.name()) + ": " + std::strerror(errno));
    }
    std::string error;
    if (!options.traceFile.empty()) {
        if (reader.isFile(options.traceFile, true))
            return refuse(cannotWrite(options.traceFile, "it is the script"));
        if (namesOneFile(options.traceFile, options.lessonFile))
            return refuse(cannotWrite(options.traceFile, "it is the lesson"));
        if (!folderExists(options.traceFile, error)) return refuse(error);
    }
    if (!overwritesScript.empty()) return refuse(cannotWrite(overwritesScript, clash));
    if (options.writeFiles && options.outDir != "." && !prepareOutputFolder(options.outDir, error))
        return refuse(error);
    TraceFile trace;
    trace.path = options.traceFile;
    if (!trace.open()) return refuse(trace.error);

    // The word of the step last handed to the backend; steps are carried out in order, one
    // at a time, so a mark is always that word.
    ScriptWord word{};
    std::size_t wordIndex = HeadlessBackend::NoStep;
    bool running = false;
    std::string failure; // a file that could not be written, or a bad word
    RecordingBackend* recording = nullptr; // set once the backend exists
    ActiveRun run;
    run.hooks = &hooks;
    run.trace = &trace;
    run.failure = &failure;
    run.keepQuanta = keepQuanta;
    run.keepTotals = keepTotals;
    // `wait run`: from one deadline of the program to the next (the end of its delay, its
    // next poll) until the Run is over or no Run is open, the next word only then; refused
    // when the Run can never get there.
    bool waitingForRun = false;
    std::uint64_t waitSince = 0;
    auto runWaitOver = [&] {
        if (!keyQueueEmpty()) return false; // the keys typed before it come first
        if (!run.runOpen || run.runOver) return true;
        if (!running) return false; // the program has ended: the word stays undone
        std::string why;
        if (model.quantumInCycle > model.quantaPerCycle)
            why = "cycle " + std::to_string(model.currentCycle) + " goes on past its last quantum (" +
                  std::to_string(model.quantaPerCycle) +
                  " a cycle; the quanta of its slots do not add up to that): the Run never ends";
        else if (recording->idle())
            why = "the Run waits for a key (Space to begin, and in manual mode for every quantum)";
        else if (recording->programTime() > waitSince + MaxRunWaitMs)
            why = "the Run has not ended after " + std::to_string(MaxRunWaitMs / 60000) + " minutes";
        if (why.empty()) return false;
        failure = "line " + std::to_string(word.line) + ", word '" + printable(word.text) + "': " + why;
        throw ProgramStop{};
    };
    auto nextStep = [&](HeadlessStep& step) {
        if (waitingForRun) {
            if (!runWaitOver()) {
                step = {HeadlessStep::Kind::NextDeadline, {}, 0};
                return true;
            }
            waitingForRun = false;
        }
        if (reader.next(word) != ScriptReader::Result::Word) {
            if (reader.error().empty()) return false;
            if (failure.empty()) failure = reader.error();
            if (running) throw ProgramStop{};
            return false;
        }
        ++wordIndex;
        step = headlessStep(word);
        if (word.kind == ScriptWord::Kind::WaitRun) {
            waitingForRun = true;
            waitSince = recording->programTime();
        }
        return true;
    };

    auto snapshot = [&](std::size_t, std::uint64_t timeMs) {
        using Kind = ScriptWord::Kind;
        const std::string path = joinPath(options.outDir, word.name);
        const bool write = options.writeFiles;
        std::string error;
        const std::string clash = write && word.kind != Kind::Stop ? clashOf(reader, options, path) : "";
        if (!clash.empty())
            error = cannotWrite(path, clash);
        else switch (word.kind) {
        case Kind::Shot:
            if (write)
                writeScreenPng(path, framebuffer.pixels, drawing.backgroundColour, error,
                               options.scale);
            if (error.empty() && hooks.onShot) hooks.onShot(hooks.user_data, word.name, timeMs);
            break;
        case Kind::State:
            if (write) writeWholeFile(path, stateJson(timeMs), error);
            if (error.empty() && hooks.onState) hooks.onState(hooks.user_data, word.name, timeMs);
            break;
        case Kind::Record:
            if (write)
                startGifRecording(recording->recorder, path, options.scale, word.speed,
                                  &framebuffer.pixels[0][0], drawing.backgroundColour,
                                  framebuffer.generation, recording->programTimeAt(timeMs),
                                  error);
            break;
        case Kind::Stop:
            if (gifRecording(recording->recorder))
                finishGifRecording(recording->recorder, recording->programTimeAt(timeMs), error);
            break;
        case Kind::Chart:
            if (write) writeWholeFile(path, scheduleChartSvg(run.quanta, options.lesson ? options.lesson->title : ""), error);
            break;
        case Kind::Summary:
            if (write) writeWholeFile(path, summaryCsv(run.totals), error);
            break;
        case Kind::Explain:
            if (write) writeWholeFile(path, explanationText(run.quanta), error);
            break;
        case Kind::Compare: {
            Lesson other;
            std::vector<std::string> warnings;
            if (!readLessonFile(word.other, other, error, warnings)) {
                error = "line " + std::to_string(word.line) + ", word '" + printable(word.text) + "': " + error;
                break;
            }
            // The latest Run made, or before any the Run the configuration would make.
            std::vector<QuantumRecord> made(run.quanta.begin() + static_cast<std::ptrdiff_t>(latestRunStart(run.quanta)),
                                            run.quanta.end());
            if (!run.anyRun) made = forecastCurrentRun().quanta;
            const std::string svg = comparisonSvg(forecastLessonRun(other).quanta, other.title, made,
                                                  options.lesson ? options.lesson->title : "TEMPORA");
            if (write) writeWholeFile(path, svg, error);
            break;
        }
        case Kind::Worksheet:
        case Kind::Answers: {
            const bool answers = word.kind == Kind::Answers;
            const std::string pdf = worksheetPdf(handoutOf(options.lesson ? &*options.lesson : nullptr, run, answers), error);
            if (write && error.empty()) writeWholeFile(path, pdf, error);
            break;
        }
        case Kind::Save: {
            // One form, under the teacher's header when the lesson has one.
            const std::string text = savedLessonText(
                model, options.lesson ? &*options.lesson : nullptr, run.loadedForm,
                "Saved by tempora-script (save " + word.name + ").\nOpen it with: tempora " + word.name);
            if (write) writeWholeFile(path, text, error);
            if (error.empty() && hooks.onSave) hooks.onSave(hooks.user_data, word.name, text);
            break;
        }
        default: break;
        }
        if (!error.empty()) {
            failure = error;
            throw ProgramStop{};
        }
    };

    // The backend asks for the next word's step and has each mark taken here.
    struct Words {
        decltype(nextStep)* next;
        decltype(snapshot)* mark;
    } words{&nextStep, &snapshot};
    HeadlessCallouts callouts;
    callouts.user_data = &words;
    callouts.nextStep = [](void* w, HeadlessStep& step) { return (*static_cast<Words*>(w)->next)(step); };
    callouts.mark = [](void* w, std::size_t index, std::uint64_t timeMs) { (*static_cast<Words*>(w)->mark)(index, timeMs); };
    RecordingBackend backend(callouts, options.graphicsError);
    recording = &backend;
    run.backend = &backend;
    ProgramDesc desc;
    desc.speed = options.speed;
    desc.lesson = options.lesson ? &*options.lesson : nullptr;
    desc.hooks.user_data = &run;
    desc.hooks.quantumDone = quantumDone;
    desc.hooks.runScreen = runScreen;
    desc.hooks.beforeQuantum = beforeQuantum;
    desc.hooks.beforeMainLoopPoll = mainLoopPoll;
    running = true;
    const int programStatus = runProgram(backend, desc);
    running = false;
    setBackend(nullptr);
    // The end of the script ends an open recording.
    if (gifRecording(backend.recorder)) {
        std::string error;
        finishGifRecording(backend.recorder, backend.programTime(), error);
        if (failure.empty()) failure = error;
    }
    // A Run without quanta still leaves the header; a failed start leaves the file alone.
    if (programStatus == 0 && failure.empty() && !trace.write("")) failure = trace.error;
    if (!trace.close() && failure.empty()) failure = trace.error;

    result.console = backend.consoleOutput();
    result.timeMs = backend.now();
    if (!failure.empty()) return refuse(failure);
    const std::size_t pending = backend.firstPendingStep();
    if (pending == HeadlessBackend::NoStep && !reader.error().empty()) return refuse(reader.error());
    if (pending != HeadlessBackend::NoStep) {
        result.status = 1;
        result.message = "the program ended before line " + std::to_string(word.line) + ", word '" +
                         printable(word.text) + "'";
    } else if (programStatus != 0) {
        result.status = 1;
        result.message = "the program ended at its failed graphics start";
    }
    return result;
}

ScriptResult runScript(const std::string& scriptText, const ScriptOptions& options,
                       const ScriptHooks& hooks) {
    ScriptReader reader(scriptText);
    return runScript(reader, options, hooks);
}

} // namespace tempora
