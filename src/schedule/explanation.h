// Why each quantum went to its process, in words: one sentence a quantum, written from the
// quantum step's own record (QuantumRecord::why) by one function that every surface calls
// (the trace's `why` code, `explain`, the page, the answers handout, the comparisons).
#pragma once

#include <string>
#include <vector>

#include "schedule/run_records.h"

namespace tempora {

// The trace's `why`: a stable short code a rule ("slot", "level0", ...).
const char* whyCode(QuantumRule rule);
// The answers handout's one-character code a rule ("S", "0", ...), and its key.
char whyLetter(QuantumRule rule);
struct WhyKeyEntry {
    char letter;
    const char* code;
    const char* meaning;
};
const std::vector<WhyKeyEntry>& whyKey();

// "Cycle 1, quantum 2: slot 1 is process 4's, but 4 is in Repaus, so the base process 5
// runs in its place and serves no queue." The cycle and quantum are counted from 0, as the
// Run screen shows them.
std::string explainQuantum(const QuantumRecord& record);

// The sentence without its "Cycle C, quantum Q: " (a reason given beside another).
std::string quantumReason(const QuantumRecord& record);

// Every record's sentence, one a line.
std::string explanationText(const std::vector<QuantumRecord>& records);

} // namespace tempora
