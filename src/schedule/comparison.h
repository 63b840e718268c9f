// Two schedules compared quantum by quantum: the Run before a change and the Run now, on
// one time axis, every quantum whose process differs marked, and under them the list of
// the differences, each with both reasons from the quantum step's records.
#pragma once

#include <string>
#include <vector>

#include "schedule/run_records.h"

namespace tempora {

// A quantum of the time axis where the two Runs differ; null on the side whose Run has
// no such quantum (another count of quanta).
struct QuantumDifference {
    std::size_t column;
    const QuantumRecord* before;
    const QuantumRecord* now;
};

std::vector<QuantumDifference> differences(const std::vector<QuantumRecord>& before,
                                           const std::vector<QuantumRecord>& now);

// "Cycle 1, quantum 2: 7 before, 9 now: 7 is in Repaus now, so level 1 is served. Before: ...
// Now: ..."
std::string differenceSentence(const QuantumDifference& d);

// The two charts one above the other, as scheduleChartSvg draws each, the differing columns
// marked, the sentences under them. Titles name the two (a lesson's name, "before").
std::string comparisonSvg(const std::vector<QuantumRecord>& before, const std::string& beforeTitle,
                          const std::vector<QuantumRecord>& now, const std::string& nowTitle);

} // namespace tempora
