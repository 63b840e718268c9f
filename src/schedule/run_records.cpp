/*
 * Turns the quantum the model has just marked into a self-contained record, and turns records into
 * text and back. currentQuantumRecord copies the model's present state, so it has to be called
 * while that state still describes the quantum. QuantumCount runs beside it and replaces the
 * quantum and cell with wider counts, with next() going before record() for each quantum. Writing
 * and reading both go through walkRecord, which fixes the order and bounds of the fields. The
 * remaining functions answer from a record alone and never look at the model.
 */
#include "schedule/run_records.h"

#include <algorithm>
#include <type_traits>
#include <climits>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "model/scheduler_model.h"

namespace tempora {

// The model's quantum count is already one past the zero-based number, hence the minus one.
// Starting from r{} matters: a slot or cycle outside the activation table leaves slotProcess at 0,
// which reads as an empty slot.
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
    // Levels and sleeping states are stored as exactly 0 or 1, the only values walkRecord accepts
    // when the text is read back.
    for (int k = 0; k < 5; ++k)
        r.asyncLevel[k] = static_cast<std::uint8_t>(model.asyncPriority[BaseProcess + 1 + k] == 1);
    for (int p = 1; p <= ProcessCount; ++p) r.sleeping[p - 1] = static_cast<std::uint8_t>(model.sleeping[p] == 1);
    r.cycles = static_cast<std::int8_t>(model.cycleCount);
    r.quantaPerCycle = static_cast<std::int8_t>(model.quantaPerCycle);
    r.automatic = model.automaticMode;
    // Cuts a longer label to seven characters and always ends it with a zero byte.
    std::snprintf(r.label, sizeof r.label, "%s", model.timelineLabel.c_str());
    r.why = lastDecision;
    return r;
}

// A change of cycle resets the quantum by itself. A new Run needs restart() as well: after a Run
// that ended in cycle 0 the next one also begins in cycle 0, and its first quantum would otherwise
// carry on the old count.
void QuantumCount::next() {
    if (inRun && model.currentCycle == cycle) {
        ++quantum;
    } else {
        inRun = true;
        cycle = model.currentCycle;
        quantum = 0;
    }
    // Widened before multiplying, so a large cycle number cannot overflow int. With 5 quanta a
    // cycle, cycle 2 and quantum 3 give cell 13.
    cell = std::int64_t{model.quantaPerCycle} * cycle + quantum;
}

QuantumRecord QuantumCount::record(std::uint64_t timeMs) const {
    QuantumRecord r = currentQuantumRecord(timeMs);
    r.quantum = static_cast<int>(std::min<std::int64_t>(quantum, INT_MAX));
    r.cell = static_cast<int>(std::min<std::int64_t>(cell, INT_MAX));
    return r;
}

// A process number outside 1 to ProcessCount answers false, so the array is not read out of
// bounds.
bool inRepaus(const QuantumRecord& r, int p) {
    return p >= 1 && p <= ProcessCount && r.sleeping[p - 1] != 0;
}

namespace {

template <typename T>
long long widened(T v) {
    return static_cast<long long>(v);
}

// Every field of r but its label, in order; put back by the same walk.
template <typename Visit>
void walkRecord(QuantumRecord& r, Visit visit) {
    // Each field is widened, shown to the visitor with its bounds and then stored back. The writer
    // leaves the value alone, while the reader replaces it, so one walk serves both directions. A
    // new field belongs here once, and adding or moving one changes the text format, so text kept
    // from before no longer fits.
    auto field = [&](auto& v, long long low, long long high) {
        long long x = widened(v);
        visit(x, low, high);
        using T = std::remove_reference_t<decltype(v)>;
        if constexpr (std::is_enum_v<T>) v = static_cast<T>(x);
        else v = static_cast<T>(x);
    };
    constexpr long long I16 = 32767, I32 = 2147483647;
    // The time is capped at 2^62 so that it fits a signed long long; the reader applies the same
    // limit.
    long long time = static_cast<long long>(std::min<std::uint64_t>(r.timeMs, 1ull << 62));
    visit(time, 0, 1ll << 62);
    r.timeMs = static_cast<std::uint64_t>(time);
    field(r.cycle, -I32 - 1, I32);
    field(r.quantum, -I32 - 1, I32);
    field(r.cell, -I32 - 1, I32);
    field(r.process, 0, ProcessCount);
    field(r.slotProcess, 0, ProcessCount);
    for (std::uint8_t& v : r.asyncLevel) field(v, 0, 1);
    for (std::uint8_t& v : r.sleeping) field(v, 0, 1);
    field(r.cycles, -128, 127);
    field(r.quantaPerCycle, -128, 127);
    field(r.automatic, 0, 1);
    QuantumDecision& d = r.why;
    field(d.cycle, -I16 - 1, I16);
    field(d.quantum, -I16 - 1, I16);
    field(d.slotStarted, 0, 1);
    field(d.slot, -I16 - 1, I16);
    field(d.slotProcess, -I16 - 1, I16);
    field(d.slotQuanta, -I16 - 1, I16);
    field(d.quantaLeft, -I16 - 1, I16);
    field(d.previous, -I16 - 1, I16);
    // The enum's upper bound is the named enumerator, so a value added after it is refused on
    // reading until this bound moves.
    field(d.previousWent, 0, static_cast<long long>(LeftTo::Level1));
    field(d.request, 0, 1);
    field(d.requestTarget, -I16 - 1, I16);
    field(d.requestOverridden, 0, 1);
    field(d.process, -I16 - 1, I16);
    field(d.rule, 0, static_cast<long long>(QuantumRule::PastRow));
}

} // namespace

// The loop takes each record by value because walkRecord needs one it can write to. Every number
// is followed by a space, so the label is what remains after the last one: "3,7" becomes 332c37.
// Hex keeps a space or line break in a label from splitting the line.
std::string recordsText(const std::vector<QuantumRecord>& records) {
    std::string text;
    for (QuantumRecord r : records) {
        walkRecord(r, [&](long long& v, long long, long long) { text += std::to_string(v) + ' '; });
        // The label as hex, "-" when empty: it is the screen's text of the cell.
        const std::size_t n = strnlen(r.label, sizeof r.label);
        if (n == 0) text += '-';
        static const char digits[] = "0123456789abcdef";
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(r.label[i]);
            text += digits[c >> 4];
            text += digits[c & 15];
        }
        text += '\n';
    }
    return text;
}

// Lines are gathered in a local vector and handed over only when all of them are good, so a fault
// in the last line still leaves records empty. Empty text is valid and gives no records, but a
// last line without its line break is refused.
bool readRecordsText(std::string_view text, std::vector<QuantumRecord>& records) {
    records.clear();
    std::vector<QuantumRecord> read;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        QuantumRecord r{};
        bool good = true;
        walkRecord(r, [&](long long& v, long long low, long long high) {
            const std::size_t space = line.find(' ');
            const char* first = line.data();
            const char* last = first + (space == std::string_view::npos ? line.size() : space);
            const auto [at, error] = std::from_chars(first, last, v);
            // The number must fill everything up to its space, so "5x" fails, as does one too
            // large for long long. Once good is false it stays false for the rest of the walk.
            good = good && space != std::string_view::npos && error == std::errc() && at == last && v >= low &&
                   v <= high;
            if (!good) v = low; // a value in bounds, so the walk's casts stay defined
            line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        });
        if (!good) return false;
        if (line != "-") {
            // At most seven characters are accepted, which leaves the label's last byte at the
            // zero set by r{}.
            if (line.empty() || line.size() % 2 != 0 || line.size() / 2 >= sizeof r.label) return false;
            for (std::size_t i = 0; i < line.size(); i += 2) {
                unsigned byte = 0;
                const auto [at, error] = std::from_chars(line.data() + i, line.data() + i + 2, byte, 16);
                // A zero byte would end the label early, so it is refused.
                if (error != std::errc() || at != line.data() + i + 2 || byte == 0) return false;
                r.label[i / 2] = static_cast<char>(byte);
            }
        }
        read.push_back(r);
    }
    records = std::move(read);
    return true;
}

// The repaus and priority parts are left out when no process belongs in them. Each number brings
// its own leading space, so the lists need no separator handling.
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

// Processes up to BaseProcess have no stored level. Above that p indexes asyncLevel directly, so
// it must not exceed ProcessCount.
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
