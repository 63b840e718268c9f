// The scheduler: one quantum of the cyclic schedule, with its animation.
#include "model/scheduler_model.h"
#include "platform/platform.h"
#include "run/run.h"
#include "run/run_geometry.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

using namespace geometry;

constexpr std::int16_t ArrowRest = ArrowRestColour;
constexpr std::int16_t ArrowLit = ArrowLitColour;

constexpr std::int16_t RequestSwitch = 1; // a body hands the processor to primitiveTarget

void pause() {
    delayMs(static_cast<std::uint16_t>(model.stepDelay));
}

void clearBox(const Rect& r) {
    setFill(SolidFill, colours.panelColour);
    fillBar(r.x1, r.y1, r.x2, r.y2);
}

void redrawReadyBoxes() {
    drawSyncReadyBox();
    drawAsyncQueue0Box();
    drawAsyncQueue1Box();
}

// Starts the slot at slotIndex of the current cycle.
void startSlot() {
    std::int16_t p = model.activationTable[model.currentCycle][model.slotIndex];
    // The base process stands in for a sleeping process, and for an empty slot, which a
    // table left over from other counts can hold.
    bool runnable = p >= 1 && p <= BaseProcess && model.sleeping[p] == 0;
    model.runningProcess = runnable ? processCharacter(p) : processCharacter(BaseProcess);
    model.nextSwitchAt = static_cast<std::int16_t>(
        model.nextSwitchAt + model.quantumTable[model.currentCycle][model.slotIndex]);
    ++model.quantumInCycle;
    ++model.slotIndex;
}

// The process that held the processor goes back where it came from.
void sendBack(char previous) {
    drawArrowScip(ArrowRest, ScipLabel);
    pause();
    drawArrowScip(ArrowLit, ScipLabel);
    pause();
    drawArrowScip(ArrowRest, ScipLabel);

    std::int16_t q = processNumber(previous);
    if (q >= 1 && q <= BaseProcess) {
        addToSyncReady(q);
    } else if (q > BaseProcess && q <= ProcessCount) {
        if (model.asyncPriority[q] == 0)
            enqueueAsync0(q);
        else if (model.asyncPriority[q] == 1)
            enqueueAsync1(q);
    }
}

// In a slot given to the base process, the quantum goes to the ready asynchronous
// processes, level 0 first.
void serveAsyncQueues() {
    if (model.slotIndex < 1) return;
    if (model.activationTable[model.currentCycle][model.slotIndex - 1] != BaseProcess) return;
    if (model.asyncQueue0Count > 0) {
        dequeueAsync0();
        model.runningProcess = processCharacter(model.asyncTaken0);
    } else if (model.asyncQueue1Count > 0) {
        dequeueAsync1();
        model.runningProcess = processCharacter(model.asyncTaken1);
    }
}

void blinkDispatch() {
    drawArrowDispatch(ArrowRest, DispatchLabel);
    pause();
    drawArrowDispatch(ArrowLit, DispatchLitLabel);
    pause();
    drawArrowDispatch(ArrowRest, DispatchLabel);
}

void writeRunningProcess() {
    clearBox(RunningBox.inside);
    if (model.runningProcess == '0')
        drawText(RunningTenX, RunningTextY, "10");
    else
        drawText(RunningDigitX, RunningTextY, std::string_view(&model.runningProcess, 1));
}

} // namespace

void quantumStep() {
    clearBox(PrimitiveBox.inside);
    char previous = model.runningProcess;
    if (model.primitiveCode[0] == RequestSwitch) model.runningProcess = model.primitiveTarget;
    bool hadPrevious = previous != ' ';

    // Past the last slot of its row a cycle starts no further slot.
    if (model.quantumInCycle == model.nextSwitchAt && model.slotIndex < TableSlots)
        startSlot();
    else
        ++model.quantumInCycle;

    if (hadPrevious) sendBack(previous);
    redrawReadyBoxes();
    serveAsyncQueues();

    clearBox(RunningBox.inside);
    blinkDispatch();
    removeFromSyncReady(processNumber(model.runningProcess));
    redrawReadyBoxes();
    writeRunningProcess();

    setLineWidth(1);
    pause();
    model.primitiveCode[0] = 0;
}

} // namespace tempora
