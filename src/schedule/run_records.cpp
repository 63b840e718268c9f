#include "schedule/run_records.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "model/scheduler_model.h"

namespace tempora {

QuantumRecord currentQuantumRecord(std::uint64_t timeMs) {
    QuantumRecord r{};
    r.timeMs = timeMs;
    r.cycle = model.currentCycle;
    r.quantum = model.quantumInCycle - 1;
    r.cell = model.timelineCell;
    r.process = processNumber(model.runningProcess);
    if (model.slotIndex >= 1 && model.slotIndex <= TableSlots && model.currentCycle >= 0 &&
        model.currentCycle < TableCycles)
        r.slotProcess = model.activationTable[model.currentCycle][model.slotIndex - 1];
    for (int k = 0; k < 5; ++k)
        r.asyncLevel[k] = static_cast<std::uint8_t>(model.asyncPriority[BaseProcess + 1 + k] == 1);
    for (int p = 1; p <= ProcessCount; ++p) r.sleeping[p - 1] = static_cast<std::uint8_t>(model.sleeping[p] == 1);
    r.cycles = static_cast<std::int8_t>(model.cycleCount);
    r.quantaPerCycle = static_cast<std::int8_t>(model.quantaPerCycle);
    r.automatic = model.automaticMode;
    std::snprintf(r.label, sizeof r.label, "%s", model.timelineLabel.c_str());
    r.why = lastDecision;
    return r;
}

void QuantumCount::next() {
    if (inRun && model.currentCycle == cycle) {
        ++quantum;
    } else {
        inRun = true;
        cycle = model.currentCycle;
        quantum = 0;
    }
    cell = std::int64_t{model.quantaPerCycle} * cycle + quantum;
}

QuantumRecord QuantumCount::record(std::uint64_t timeMs) const {
    QuantumRecord r = currentQuantumRecord(timeMs);
    r.quantum = static_cast<int>(std::min<std::int64_t>(quantum, INT_MAX));
    r.cell = static_cast<int>(std::min<std::int64_t>(cell, INT_MAX));
    return r;
}

bool inRepaus(const QuantumRecord& r, int p) {
    return p >= 1 && p <= ProcessCount && r.sleeping[p - 1] != 0;
}

std::string configurationLine(const QuantumRecord& r) {
    std::string line = "cycles " + std::to_string(r.cycles) + ", quanta " + std::to_string(r.quantaPerCycle);
    std::string repaus, level1;
    for (int p = 1; p <= ProcessCount; ++p)
        if (inRepaus(r, p)) repaus += " " + std::to_string(p);
    for (int p = BaseProcess + 1; p <= ProcessCount; ++p)
        if (r.asyncLevel[p - BaseProcess - 1]) level1 += " " + std::to_string(p);
    if (!repaus.empty()) line += ", repaus" + repaus;
    if (!level1.empty()) line += ", priority" + level1;
    return line + ", mode " + (r.automatic ? "automatic" : "manual");
}

ProcessKind processKind(const QuantumRecord& r, int p) {
    if (p <= BaseProcess) return ProcessKind::Synchronous;
    return r.asyncLevel[p - BaseProcess - 1] ? ProcessKind::AsyncLevel1 : ProcessKind::AsyncLevel0;
}

const char* kindName(ProcessKind kind) {
    switch (kind) {
    case ProcessKind::Synchronous:
        return "sync";
    case ProcessKind::AsyncLevel0:
        return "async0";
    case ProcessKind::AsyncLevel1:
        return "async1";
    }
    return "";
}

} // namespace tempora
