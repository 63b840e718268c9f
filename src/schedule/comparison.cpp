#include "schedule/comparison.h"

#include "model/scheduler_model.h"
#include "schedule/explanation.h"

namespace tempora {

namespace {

std::string name(int p) {
    return std::to_string(p);
}

bool ready(const QuantumRecord& r, int p) {
    return p >= 1 && p <= ProcessCount && !inRepaus(r, p);
}

int levelOf(const QuantumRecord& r, int p) {
    return p > BaseProcess && p <= ProcessCount ? r.asyncLevel[p - BaseProcess - 1] : -1;
}

// What the rule of the quantum now did, in a few words, after "so".
std::string nowInShort(const QuantumRecord& now) {
    const int p = now.why.process;
    switch (now.why.rule) {
    case QuantumRule::Level0: return name(p) + ", the head of level 0, runs";
    case QuantumRule::Level1: return "level 1 is served";
    case QuantumRule::QueuesEmpty: return p == BaseProcess ? "the base process 5 runs itself" : name(p) + " keeps it";
    case QuantumRule::Repaus: return "the base process 5 runs in its place";
    case QuantumRule::NoProcess: return "the base process 5 stands in";
    case QuantumRule::Request: return name(p) + " takes the processor on a request";
    case QuantumRule::SlotStarts:
    case QuantumRule::SlotGoesOn:
    case QuantumRule::PastRow: return name(p) + " runs";
    }
    return name(p) + " runs";
}

// Why the two differ, where one change says it.
std::string contrast(const QuantumRecord& before, const QuantumRecord& now) {
    const int p = before.why.process, q = now.why.process;
    if (ready(before, p) && !ready(now, p)) return name(p) + " is in Repaus now, so " + nowInShort(now);
    if (!ready(before, q) && ready(now, q)) return name(q) + " is ready now, so " + nowInShort(now);
    if (before.why.slotProcess != now.why.slotProcess)
        return "the slot in force is " + (now.why.slotProcess ? "process " + name(now.why.slotProcess) + "'s" : "empty") +
               " now, " + (before.why.slotProcess ? "process " + name(before.why.slotProcess) + "'s" : "empty") +
               " before, so " + nowInShort(now);
    if (levelOf(before, q) != levelOf(now, q) && levelOf(now, q) >= 0)
        return name(q) + " is on level " + std::to_string(levelOf(now, q)) + " now, so " + nowInShort(now);
    if (levelOf(before, p) != levelOf(now, p) && levelOf(now, p) >= 0)
        return name(p) + " is on level " + std::to_string(levelOf(now, p)) + " now, so " + nowInShort(now);
    if (before.why.rule != now.why.rule) return std::string(whyCode(before.why.rule)) + " before, " + whyCode(now.why.rule) + " now";
    return "";
}

} // namespace

std::vector<QuantumDifference> differences(const std::vector<QuantumRecord>& before,
                                           const std::vector<QuantumRecord>& now) {
    std::vector<QuantumDifference> list;
    const std::size_t n = std::max(before.size(), now.size());
    for (std::size_t k = 0; k < n; ++k) {
        const QuantumRecord* b = k < before.size() ? &before[k] : nullptr;
        const QuantumRecord* w = k < now.size() ? &now[k] : nullptr;
        if (!b || !w || b->process != w->process) list.push_back({k, b, w});
    }
    return list;
}

std::string differenceSentence(const QuantumDifference& d) {
    const QuantumRecord& at = d.now ? *d.now : *d.before;
    std::string s = "Cycle " + std::to_string(at.cycle) + ", quantum " + std::to_string(at.quantum) + ": ";
    if (!d.before) return s + name(d.now->process) + " now, no such quantum before. Now: " + quantumReason(*d.now);
    if (!d.now) return s + name(d.before->process) + " before, no such quantum now. Before: " + quantumReason(*d.before);
    s += name(d.before->process) + " before, " + name(d.now->process) + " now";
    const std::string why = contrast(*d.before, *d.now);
    s += why.empty() ? "." : ": " + why + ".";
    return s + " Before: " + quantumReason(*d.before) + " Now: " + quantumReason(*d.now);
}

} // namespace tempora
