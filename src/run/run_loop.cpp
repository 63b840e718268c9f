// The Run command: the frame of the Run screen and the loop over cycles and quanta; and
// the forecast, which runs the same loop on a copy of the state.
#include <algorithm>
#include <string>

#include "model/scheduler_model.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "run/run.h"
#include "run/run_geometry.h"
#include "screen/dialog_panel.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

using namespace geometry;

constexpr std::uint8_t SpaceKey = charcode::Space;
constexpr std::uint8_t EscKey = charcode::Esc;

// Request codes a body may leave for the label of its quantum's cell.
bool labelsRequest(std::int16_t code) {
    return code == 1 || code == 2 || code == 4;
}

constexpr int LabelBlinkMs = 200;

std::string processLabel(char c) {
    return c == '0' ? std::string("10") : std::string(1, c);
}

// Takes keys until Space or ESC; in automatic mode a pacing wait takes one key at most.
void waitForSpaceOrEsc(bool onePollOnly) {
    // With onePollOnly the loop ends after its first pass whatever came, and lastRunKey keeps that
    // key for the callers' ESC tests.
    do {
        pollKey(keyEvent);
        shell.lastRunKey = keyEvent.charCode;
    } while (shell.lastRunKey != SpaceKey && shell.lastRunKey != EscKey && !onePollOnly);
}

void writeLabel(int x, int colour) {
    setDrawColour(colour);
    drawText(x, CellLabelY, model.timelineLabel);
}

// Must follow quantumStep, which has already counted the quantum, hence the - 1. With 9 quanta per
// cycle, the third quantum of cycle 1 is cell 9 + 3 - 1 = 11; at width 20 it fills x 242 to 258
// and its label starts at 245.
void markTimelineCell() {
    model.timelineCell = static_cast<std::int16_t>(model.quantaPerCycle * model.currentCycle +
                                                   model.quantumInCycle - 1);

    model.timelineLabel = processLabel(model.runningProcess);
    // quantumStep clears primitiveCode[0] as it ends, so a code found here was left by the body
    // just run. Process 3 asking for process 5 is labelled "5,3", the target first.
    if (labelsRequest(model.primitiveCode[0])) {
        model.timelineLabelPair = processLabel(model.primitiveTarget) + "," + model.timelineLabel;
        model.timelineLabelPair.resize(std::min(model.timelineLabelPair.size(), MaxTextLength));
        model.timelineLabel = model.timelineLabelPair;
    }

    int k = model.timelineCell;
    int w = model.cellWidth;
    setFill(SolidFill, colours.timelineCellColour);
    fillBar(CellFillLeft + k * w, CellFillTop, CellFillRight + (k + 1) * w, CellFillBottom);
    int x = CellLabelLeft + k * w;
    writeLabel(x, colours.timelineTextColour);
    delayMs(LabelBlinkMs);
    // Rewriting the text in the cell's own colour hides it without filling the cell again.
    writeLabel(x, colours.timelineCellColour);
    delayMs(LabelBlinkMs);
    writeLabel(x, colours.timelineTextColour);
    setDrawColour(colours.panelTextColour);
}

// nextSwitchAt is the sum of the slots started so far, so it reaches the cycle's length as soon as
// the last slot starts; the second test waits for that slot to run out. With slots of 4 and 5 in a
// cycle of 9, nextSwitchAt is 9 from quantum 5 on, but the cycle ends at 9.
bool cycleUsedUp() {
    return model.nextSwitchAt == model.quantaPerCycle &&
           model.quantumInCycle == model.quantaPerCycle;
}

bool lastQuantumRun() {
    return cycleUsedUp() && model.currentCycle == model.cycleCount - 1;
}

void startCycle() {
    model.quantumInCycle = 0;
    model.nextSwitchAt = 0;
    model.slotIndex = 0;
}

// One quantum: the cycle and quantum shown, the step, the body, the cell marked.
void runQuantum(const QuantumHook& hook) {
    showCycleAndQuantum(model.currentCycle, model.quantumInCycle);
    quantumStep();
    dispatchProcessBody();
    markTimelineCell();
    if (hook.done) hook.done(hook.user_data);
    if (hook.screen && lastQuantumRun()) hook.screen(hook.user_data, RunScreenEvent::LastQuantum);
}

// The owners a Run reads and writes, kept while a forecast runs on them quietly and put
// back after it, with the drawing settings and the last poll.
struct QuietCopy {
    SchedulerModel savedModel = model;
    ColourSettings savedColours = colours;
    ShellState savedShell = shell;
    MenuState savedMenu = menu;
    BodyRequests savedRequests = bodyRequests;
    QuantumDecision savedDecision = lastDecision;
    DrawingState savedDrawing = drawing;
    KeyEvent savedKey = keyEvent;
    QuietMode savedQuiet = quietMode;

    QuietCopy() { setQuiet(true, SpaceKey, scan::Space); }
    QuietCopy(const QuietCopy&) = delete;
    QuietCopy& operator=(const QuietCopy&) = delete;
    ~QuietCopy() {
        model = savedModel;
        colours = savedColours;
        shell = savedShell;
        menu = savedMenu;
        bodyRequests = savedRequests;
        lastDecision = savedDecision;
        drawing = savedDrawing;
        keyEvent = savedKey;
        quietMode = savedQuiet;
    }
};

// What forecastRun's hook needs: the caller's hook, the count and the bound.
struct ForecastCount {
    const QuantumHook* hook;
    long run = 0, most = 0;
    bool ended = false;
};

void forecastQuantumDone(void* context) {
    ForecastCount& f = *static_cast<ForecastCount*>(context);
    ++f.run;
    if (f.hook->done) f.hook->done(f.hook->user_data);
    // The next wait ends the Run, as ESC would.
    if (f.run >= f.most) setQuiet(true, EscKey, scan::Esc);
}

void forecastScreen(void* context, RunScreenEvent event) {
    ForecastCount& f = *static_cast<ForecastCount*>(context);
    if (event == RunScreenEvent::LastQuantum) f.ended = true;
    if (f.hook->screen) f.hook->screen(f.hook->user_data, event);
}

} // namespace

void runSimulation(const QuantumHook& hook) {
    // The synchronous process left running by the previous Run is ready again.
    std::int16_t left = processNumber(model.runningProcess);
    if (left >= 1 && left <= BaseProcess && model.sleeping[left] == 0) addToSyncReady(left);
    model.runningProcess = ' ';

    drawRunScreen();

    if (hook.waiting) hook.waiting(hook.user_data, true);
    waitForSpaceOrEsc(false);
    if (shell.lastRunKey == EscKey) return;

    for (model.currentCycle = 0; model.currentCycle < model.cycleCount; ++model.currentCycle) {
        startCycle();
        do {
            runQuantum(hook);
            if (hook.waiting && !lastQuantumRun()) hook.waiting(hook.user_data, false);
            waitForSpaceOrEsc(model.automaticMode);
        } while (!cycleUsedUp() && shell.lastRunKey != EscKey);
        if (shell.lastRunKey == EscKey)
            model.currentCycle = static_cast<std::int16_t>(model.cycleCount - 1);
    }
}

// The loop above, one quantum further: the rest of the cycle, else the next cycle.
bool forecastNextQuantum(bool first, QuantumDecision& next) {
    QuietCopy copy;
    if (first) {
        model.currentCycle = 0;
        startCycle();
    } else if (cycleUsedUp()) {
        if (model.currentCycle + 1 >= model.cycleCount) return false;
        ++model.currentCycle;
        startCycle();
    }
    runQuantum(QuantumHook{});
    next = lastDecision;
    return true;
}

long forecastRun(const RunForecast& forecast, bool& ended) {
    ended = false;
    if (forecast.maxQuanta <= 0) return 0;
    QuietCopy copy;
    if (forecast.prepare) forecast.prepare(forecast.user_data);
    ForecastCount count{&forecast.hook, 0, forecast.maxQuanta, false};
    QuantumHook counted{&count, forecastQuantumDone, forecastScreen, nullptr};
    // As the main loop's pass and the Run command leave the state before the Run.
    rebuildAsyncLists();
    for (int p = 1; p <= ProcessCount; ++p) model.primitiveCode[p] = 0;
    runSimulation(counted);
    ended = count.ended;
    return count.run;
}

void runCommand(const QuantumHook& hook) {
    if (hook.screen) hook.screen(hook.user_data, RunScreenEvent::Opened);
    for (int p = 1; p <= ProcessCount; ++p)
        model.primitiveCode[p] = 0;

    selectViewport(10, 30, 630, 450, true);
    setFill(SolidFill, colours.panelColour);
    fillBar(0, 0, 620, 420);
    drawRectangle(2, 2, 618, 418);
    drawRectangle(0, 0, 620, 420);

    runSimulation(hook);

    // The finished screen stays until ESC; after an ESC that ended the Run, one poll.
    if (shell.lastRunKey == EscKey)
        pollKey(keyEvent);
    else
        waitForEsc();

    eraseViewport();
    selectViewport(0, 0, screenMaxX(), screenMaxY(), true);
    if (hook.screen) hook.screen(hook.user_data, RunScreenEvent::Closed);
}

} // namespace tempora
