/*
 * Turns a quantum's recorded decision into English, and gives each rule its short code, letter and
 * meaning. quantumReason joins two parts: mainReason says why the process runs, and leaving adds
 * where the previous one went. explainQuantum puts the cycle and quantum in front, and
 * explanationText does so for a whole list. Codes, letters and key all come from the one table
 * Rules, so a change there reaches each of them.
 */
#include "schedule/explanation.h"

#include "model/scheduler_model.h"

namespace tempora {

namespace {

struct RuleWords {
    QuantumRule rule;
    char letter;
    const char* code;
    const char* meaning; // the answers handout's key
};

// The order here is the order of the key that whyKey returns; lookups go by the rule field, not by
// position.
constexpr RuleWords Rules[] = {
    {QuantumRule::SlotStarts, 'S', "slot", "a slot starts: its process runs"},
    {QuantumRule::SlotGoesOn, 'C', "same-slot", "the slot goes on: the process keeps the processor"},
    {QuantumRule::Repaus, 'R', "repaus", "the slot's process is in Repaus: the base process 5 runs instead"},
    {QuantumRule::NoProcess, 'N', "no-process", "the slot has no process: the base process 5 runs instead"},
    {QuantumRule::Level0, '0', "level0", "the base process's slot: the head of level 0 runs"},
    {QuantumRule::Level1, '1', "level1", "the base process's slot, level 0 empty: the head of level 1 runs"},
    {QuantumRule::QueuesEmpty, 'B', "queues-empty", "the base process's slot, both levels empty: no process of theirs runs"},
    {QuantumRule::Request, 'Q', "request", "a primitive 1 request hands the processor over"},
    {QuantumRule::PastRow, 'P', "past-row", "the cycle's row has no slot left: the process keeps the processor"},
};

const RuleWords& wordsOf(QuantumRule rule) {
    for (const RuleWords& w : Rules)
        if (w.rule == rule) return w;
    // A rule without a row is reported as the first one, "slot", so a new rule needs its row in
    // the table.
    return Rules[0];
}

std::string name(int p) {
    return std::to_string(p);
}

// "process 4", "the base process 5".
std::string processName(int p) {
    return p == BaseProcess ? "the base process 5" : "process " + name(p);
}

std::string slotName(const QuantumDecision& d) {
    return "slot " + std::to_string(d.slot);
}

std::string quanta(int n) {
    return std::to_string(n) + (n == 1 ? " quantum" : " quanta");
}

// "slot 1 starts, the base process 5's for 2 quanta" or "slot 1, the base process 5's, goes on".
std::string baseSlot(const QuantumDecision& d) {
    // Both forms end without punctuation, because mainReason continues the sentence after a colon.
    if (d.slotStarted) return slotName(d) + " starts, the base process 5's for " + quanta(d.slotQuanta);
    return slotName(d) + ", the base process 5's, goes on";
}

// Gives a clause that starts with its own semicolon, or nothing when no request was overridden, so
// callers can append it unconditionally just before the full stop.
std::string requestGivesWay(const QuantumDecision& d, const char* toWhat) {
    if (!d.requestOverridden) return "";
    return "; the request of " + name(d.previous) + " naming " + name(d.requestTarget) + " gives way to " + toWhat;
}

// Where the process before went: the step sends it back first, so one that runs again was
// taken out again.
std::string leaving(const QuantumDecision& d) {
    const bool again = d.previous == d.process;
    // The leading space separates this sentence from the full stop of mainReason, since
    // quantumReason joins the two directly.
    const std::string who = " " + name(d.previous);
    switch (d.previousWent) {
    case LeftTo::Nothing:
        return "";
    case LeftTo::ReadyList:
        return who + " goes back to the end of the ready list (GATA DE EXECUTIE)" +
               (again ? " first, and is taken out again." : ".");
    case LeftTo::Level0:
    case LeftTo::Level1:
        return who + " goes back to the tail of level " + (d.previousWent == LeftTo::Level0 ? "0" : "1") +
               (again ? " first, and is its head again." : ".");
    }
    return "";
}

std::string mainReason(const QuantumRecord& r) {
    const QuantumDecision& d = r.why;
    const int p = d.process;
    switch (d.rule) {
    case QuantumRule::SlotStarts:
        return slotName(d) + " starts, " + processName(d.slotProcess) + "'s for " + quanta(d.slotQuanta) + ", so " +
               name(p) + " runs" + requestGivesWay(d, "the new slot") + ".";
    case QuantumRule::SlotGoesOn:
        // Comes first because the branches below name the slot, and a negative slot would be
        // printed as a number.
        if (d.slot < 0) return name(p) + " keeps the processor.";
        // Must precede the next test, where a count of 0 or less reads as "its last quantum".
        if (d.quantaLeft < 0)
            return slotName(d) + "'s quanta are used up, but no slot starts after it (a table left over from "
                                 "other counts), so " + name(p) + " keeps the processor.";
        // With slotQuanta 4 and quantaLeft 2 the text is "2 more of its 4 quanta after this one";
        // with quantaLeft 0 it is "its last quantum".
        if (p == d.slotProcess)
            return slotName(d) + " goes on (" +
                   (d.quantaLeft <= 0 ? std::string("its last quantum")
                                      : std::to_string(d.quantaLeft) + " more of its " + quanta(d.slotQuanta) +
                                            " after this one") +
                   "), so " + name(p) + " keeps the processor.";
        // The range check keeps an empty slot and the base process's own slot out of the Repaus
        // wording; they fall through to the general sentence, which only says who holds the
        // processor.
        if (d.slotProcess >= 1 && d.slotProcess < BaseProcess && inRepaus(r, d.slotProcess))
            return slotName(d) + " goes on: " + name(d.slotProcess) +
                   " is in Repaus, so the base process 5 keeps the processor in its place.";
        return slotName(d) + " goes on, so " + name(p) + ", which holds the processor, keeps it.";
    case QuantumRule::Repaus:
        return slotName(d) + " is process " + name(d.slotProcess) + "'s, but " + name(d.slotProcess) +
               " is in Repaus, so the base process 5 runs in its place and serves no queue" +
               requestGivesWay(d, "the new slot") + ".";
    case QuantumRule::NoProcess:
        return slotName(d) + " has no process in the activation table, so the base process 5 runs in its place "
                             "and serves no queue" + requestGivesWay(d, "the new slot") + ".";
    case QuantumRule::Level0:
        return baseSlot(d) + ": it serves level 0 first, and " + name(p) + ", the head of level 0, runs" +
               requestGivesWay(d, "the base process's service") + ".";
    case QuantumRule::Level1:
        return baseSlot(d) + ": level 0 is empty, so " + name(p) + ", the head of level 1, runs" +
               requestGivesWay(d, "the base process's service") + ".";
    case QuantumRule::QueuesEmpty:
        return baseSlot(d) + ": both levels are empty, so " +
               (p == BaseProcess ? std::string("5 runs itself") : name(p) + " keeps the processor") +
               requestGivesWay(d, "the new slot") + ".";
    case QuantumRule::Request:
        // The slot is mentioned only if there is one; a negative slot ends the sentence after
        // "processor".
        return name(d.previous) + " asked for primitive 1 naming " + name(d.requestTarget) + ", so " +
               name(p) + " takes the processor" + (d.slot >= 0 ? " while " + slotName(d) + " goes on." : ".");
    case QuantumRule::PastRow:
        // Slots count from 0, so the last one in a row is TableSlots - 1.
        return "the row of cycle " + std::to_string(r.cycle) + " has no slot after slot " + std::to_string(TableSlots - 1) +
               ", so " + name(p) + " keeps the processor.";
    }
    return "";
}

} // namespace

const char* whyCode(QuantumRule rule) {
    return wordsOf(rule).code;
}

char whyLetter(QuantumRule rule) {
    return wordsOf(rule).letter;
}

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The entries share the table's string literals.
const std::vector<WhyKeyEntry>& whyKey() {
    static const std::vector<WhyKeyEntry> key = [] {
        std::vector<WhyKeyEntry> k;
        for (const RuleWords& w : Rules) k.push_back({w.letter, w.code, w.meaning});
        return k;
    }();
    return key;
}

std::string quantumReason(const QuantumRecord& record) {
    return mainReason(record) + leaving(record.why);
}

std::string explainQuantum(const QuantumRecord& record) {
    return "Cycle " + std::to_string(record.cycle) + ", quantum " + std::to_string(record.quantum) + ": " +
           quantumReason(record);
}

std::string explanationText(const std::vector<QuantumRecord>& records) {
    std::string text;
    int runs = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const QuantumRecord& r = records[k];
        // A record at cycle 0, quantum 0 marks the start of a Run, and runs is raised only there,
        // as the && stops earlier for other records. The heading appears from the second Run on:
        // two Runs of 10 quanta get "Run 2" before the eleventh sentence, and a single Run gets
        // none.
        if (r.cycle == 0 && r.quantum == 0 && ++runs > 1) text += "Run " + std::to_string(runs) + "\n";
        text += explainQuantum(r) + "\n";
    }
    return text;
}

} // namespace tempora
