// The scheduler: one quantum of the cyclic schedule, with its animation, and the record of
// why its process runs (lastDecision), written as each rule is applied.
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
void startSlot(QuantumDecision& why) {
    std::int16_t p = model.activationTable[model.currentCycle][model.slotIndex];
    // The base process stands in for a sleeping process, and for an empty slot, which a
    // table left over from other counts can hold.
    bool runnable = p >= 1 && p <= BaseProcess && model.sleeping[p] == 0;
    model.runningProcess = runnable ? processCharacter(p) : processCharacter(BaseProcess);
    why.slotStarted = true;
    why.rule = runnable ? QuantumRule::SlotStarts : p >= 1 && p <= BaseProcess ? QuantumRule::Repaus
                                                                             : QuantumRule::NoProcess;
    model.nextSwitchAt = static_cast<std::int16_t>(
        model.nextSwitchAt + model.quantumTable[model.currentCycle][model.slotIndex]);
    ++model.quantumInCycle;
    ++model.slotIndex;
}

// The process that held the processor goes back where it came from.
LeftTo sendBack(char previous) {
    drawArrowScip(ArrowRest, ScipLabel);
    pause();
    drawArrowScip(ArrowLit, ScipLabel);
    pause();
    drawArrowScip(ArrowRest, ScipLabel);

    std::int16_t q = processNumber(previous);
    if (q >= 1 && q <= BaseProcess) {
        addToSyncReady(q);
        return LeftTo::ReadyList;
    }
    if (q > BaseProcess && q <= ProcessCount) {
        if (model.asyncPriority[q] == 0) {
            enqueueAsync0(q);
            return LeftTo::Level0;
        }
        if (model.asyncPriority[q] == 1) {
            enqueueAsync1(q);
            return LeftTo::Level1;
        }
    }
    return LeftTo::Nothing;
}

// In a slot given to the base process, the quantum goes to the ready asynchronous
// processes, level 0 first. The slot's table entry decides, not runningProcess: a base
// process standing in for a sleeping one serves no queue.
void serveAsyncQueues(QuantumDecision& why) {
    if (model.slotIndex < 1) return;
    if (model.activationTable[model.currentCycle][model.slotIndex - 1] != BaseProcess) return;
    if (model.asyncQueue0Count > 0) {
        dequeueAsync0();
        model.runningProcess = processCharacter(model.asyncTaken0);
        why.rule = QuantumRule::Level0;
    } else if (model.asyncQueue1Count > 0) {
        dequeueAsync1();
        model.runningProcess = processCharacter(model.asyncTaken1);
        why.rule = QuantumRule::Level1;
    } else {
        // The process that holds the processor keeps it: a request's target stays the reason.
        if (why.rule != QuantumRule::Request) why.rule = QuantumRule::QueuesEmpty;
        return;
    }
    why.requestOverridden = why.request;
}

// The slot in force once the step has started any slot.
void recordSlot(QuantumDecision& why) {
    const int s = model.slotIndex - 1;
    if (s < 0 || s >= TableSlots || model.currentCycle < 0 || model.currentCycle >= TableCycles) return;
    why.slot = static_cast<std::int16_t>(s);
    why.slotProcess = model.activationTable[model.currentCycle][s];
    why.slotQuanta = model.quantumTable[model.currentCycle][s];
    why.quantaLeft = static_cast<std::int16_t>(model.nextSwitchAt - model.quantumInCycle);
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
    QuantumDecision& why = lastDecision;
    why = QuantumDecision{};
    why.cycle = model.currentCycle;
    why.quantum = model.quantumInCycle;

    clearBox(PrimitiveBox.inside);
    char previous = model.runningProcess;
    why.previous = previous == ' ' ? 0 : processNumber(previous);
    why.rule = QuantumRule::SlotGoesOn;
    if (model.primitiveCode[0] == RequestSwitch) {
        model.runningProcess = model.primitiveTarget;
        why.request = true;
        why.requestTarget = processNumber(model.primitiveTarget);
        why.rule = QuantumRule::Request;
    }
    bool hadPrevious = previous != ' ';

    // Past the last slot of its row a cycle starts no further slot.
    if (model.quantumInCycle == model.nextSwitchAt && model.slotIndex < TableSlots) {
        startSlot(why);
        why.requestOverridden = why.request;
    } else {
        if (model.quantumInCycle == model.nextSwitchAt && !why.request) why.rule = QuantumRule::PastRow;
        ++model.quantumInCycle;
    }
    recordSlot(why);

    if (hadPrevious) why.previousWent = sendBack(previous);
    redrawReadyBoxes();
    serveAsyncQueues(why);
    why.process = processNumber(model.runningProcess);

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
