// The trace of tempora-script (--trace FILE.csv): one CSV row per quantum run,
// "timeMs,cycle,quantum,cell,process,label,why" (why: the rule's code, whyCode).
//
// Opened before the run, under an advisory lock, so that a second run on the same trace is
// refused before it runs instead of tearing the first one's rows; emptied only when the
// first row comes, so a run that never started leaves an older trace alone (and leaves no
// trace where there was none); then written row by row and flushed, so a run that is
// stopped keeps every row so far.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "schedule/schedule_chart.h"

namespace tempora {

struct TraceFile {
    std::string path; // empty: no trace
    std::FILE* file = nullptr;
    std::string error;

    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile();

    // Opens and locks the file; false, with error set, when it cannot be written or another
    // run holds it. Only a regular file is locked: a terminal or /dev/null may be shared.
    bool open();
    // Writes row (the header first); false, with error set, when the file cannot take it.
    bool write(const std::string& row);
    bool close();

  private:
    bool put(const std::string& text);
    bool fail(int err);
    bool created_ = false; // made by this run
    bool regular_ = false;
    bool begun_ = false; // the header written
};

// The row of a quantum, its line end included: its time, its wide count, the process that
// ran (0 for none), the label of its timeline cell and the rule that gave it the quantum.
std::string traceRow(std::uint64_t timeMs, const QuantumCount& count, int process,
                     const std::string& label, QuantumRule why);

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string& s);

} // namespace tempora
