// The scheduler state: start-up values, the derived asynchronous lists and the nine
// operations on the five-slot process lists.
#include "scheduler_model.h"

#include <memory>

namespace tempora {

namespace {

SchedulerModel modelState{};

} // namespace

// Bound at constant initialisation: before any code runs, whatever the order of files.
SchedulerModel& model = modelState;

void makeModelAfresh() {
    std::destroy_at(&modelState);
    std::construct_at(&modelState);
}

namespace {

bool synchronous(std::int16_t p) { return p >= 1 && p <= BaseProcess; }
bool asynchronous(std::int16_t p) { return p > BaseProcess && p <= ProcessCount; }

bool holds(const ProcessList& list, std::int16_t p) {
    for (int k = 1; k <= ListSlots; ++k)
        if (list[k] == p) return true;
    return false;
}

void clearList(ProcessList& list) {
    for (int k = 1; k <= ListSlots; ++k) list[k] = EmptySlot;
}

// A full list is left as it is.
void addAtFirstFree(ProcessList& list, std::int16_t p) {
    for (int k = 1; k <= ListSlots; ++k) {
        if (list[k] == EmptySlot) {
            list[k] = p;
            return;
        }
    }
}

// Only the first occurrence goes. Slot 5 is emptied even when p is absent, which only
// matters for a full list; the synchronous adds never let a list fill with a duplicate.
void removeClosingGap(ProcessList& list, std::int16_t p) {
    int j = 1;
    while (j <= ListSlots && list[j] != p) ++j;
    for (int k = j; k < ListSlots; ++k) list[k] = list[k + 1];
    list[ListSlots] = EmptySlot;
}

void enqueue(ProcessList& queue, std::int16_t& count, std::int16_t p) {
    if (!asynchronous(p) || count >= ListSlots) return;
    ++count;
    queue[count] = p;
}

void dequeue(ProcessList& queue, std::int16_t& count, std::int16_t& taken) {
    if (count < 1 || count > ListSlots) return;
    taken = queue[1];
    for (int k = 1; k < ListSlots; ++k) queue[k] = queue[k + 1];
    queue[ListSlots] = EmptySlot;
    --count;
}

} // namespace

void resetSchedulerModel() {
    SchedulerModel& m = model;
    for (int c = 0; c < TableCycles; ++c) {
        for (int s = 0; s < TableSlots; ++s) {
            m.activationTable[c][s] = 0;
            m.quantumTable[c][s] = 0;
        }
    }
    m.activationTable[0][0] = BaseProcess;
    m.quantumTable[0][0] = 1;
    m.stepDelay = 1000;
    m.automaticMode = false;
    m.primitiveCode[0] = 0;
    m.cycleCount = 1;
    m.quantaPerCycle = 1;
    m.runningProcess = ' ';
    for (int p = 1; p <= ProcessCount; ++p) m.sleeping[p] = 0;
    for (int k = 1; k <= ListSlots; ++k) {
        m.syncReadyList[k] = static_cast<std::int16_t>(k);
        m.syncSleepList[k] = EmptySlot;
        m.asyncSleepList[k] = EmptySlot;
    }
    m.asyncQueue0Count = 0;
    m.asyncQueue1Count = 0;
    m.asyncTaken0 = 0;
    m.asyncTaken1 = 0;
    clearList(m.asyncQueue0);
    clearList(m.asyncQueue1);
    for (int p = BaseProcess + 1; p <= ProcessCount; ++p) m.asyncPriority[p] = 0;
}

void rebuildAsyncLists() {
    SchedulerModel& m = model;
    m.asyncQueue0Count = 0;
    m.asyncQueue1Count = 0;
    clearList(m.asyncSleepList);
    clearList(m.asyncQueue0);
    clearList(m.asyncQueue1);
    for (std::int16_t p = BaseProcess + 1; p <= ProcessCount; ++p) {
        if (m.sleeping[p] == 1)
            addToAsyncSleep(p);
        else if (m.asyncPriority[p] != 0)
            enqueueAsync1(p);
        else
            enqueueAsync0(p);
    }
}

// A process already in the list is not added a second time: a Run that ends with a
// process running, followed by the state command putting it back, would otherwise leave
// it twice in the ready list once the next Run starts.
void addToSyncReady(std::int16_t p) {
    if (!synchronous(p) || holds(model.syncReadyList, p)) return;
    addAtFirstFree(model.syncReadyList, p);
}

void removeFromSyncReady(std::int16_t p) {
    if (synchronous(p)) removeClosingGap(model.syncReadyList, p);
}

void addToSyncSleep(std::int16_t p) {
    if (!synchronous(p) || holds(model.syncSleepList, p)) return;
    addAtFirstFree(model.syncSleepList, p);
}

void removeFromSyncSleep(std::int16_t p) {
    if (synchronous(p)) removeClosingGap(model.syncSleepList, p);
}

void addToAsyncSleep(std::int16_t p) {
    if (asynchronous(p)) addAtFirstFree(model.asyncSleepList, p);
}

void enqueueAsync0(std::int16_t p) { enqueue(model.asyncQueue0, model.asyncQueue0Count, p); }
void dequeueAsync0() { dequeue(model.asyncQueue0, model.asyncQueue0Count, model.asyncTaken0); }
void enqueueAsync1(std::int16_t p) { enqueue(model.asyncQueue1, model.asyncQueue1Count, p); }
void dequeueAsync1() { dequeue(model.asyncQueue1, model.asyncQueue1Count, model.asyncTaken1); }

void setProcessState(std::int16_t p, bool ready) {
    if (p < 1 || p > ProcessCount || p == BaseProcess) return;
    model.sleeping[p] = ready ? 0 : 1;
    removeFromSyncReady(p);
    removeFromSyncSleep(p);
    if (ready)
        addToSyncReady(p);
    else
        addToSyncSleep(p);
}

// Process 10 is '0'; every other value v is the character v + 48, so a slot holding 0
// also runs as '0'.
char processCharacter(std::int16_t p) {
    return p == ProcessCount ? '0' : static_cast<char>(p + 48);
}

std::int16_t processNumber(char c) {
    return c == '0' ? ProcessCount : static_cast<std::int16_t>(c - 48);
}

} // namespace tempora
