/*
 * Dumps the scheduler, shell and dialog state as one line of JSON, for the state words of a
 * script. stateJson reads the globals model, menu, shell and dialog without changing them and
 * passes their fields in a fixed order to a JsonWriter, which builds the text in one string and
 * places the commas. The writer does not check nesting: the caller has to pair begin and end
 * calls, and give keys inside objects and none inside arrays.
 */
#include "state_json.h"

#include <cstdio>
#include <string>

#include "app/shell.h"
#include "dialogs/dialogs.h"
#include "model/scheduler_model.h"

namespace tempora {

namespace {

// first_ is true just after an opening bracket and false after a value or a closing bracket, and
// open() writes a comma when it is false. Members a and b thus give {"a":1,"b":2}. No stack is
// needed, because a container that closes is itself a value of the one around it.
class JsonWriter {
public:
    void beginObject(const char* key = nullptr) {
        // Has to come before first_ is set, since the comma here depends on the enclosing
        // container.
        open(key);
        out_ += '{';
        first_ = true;
    }
    void endObject() {
        out_ += '}';
        first_ = false;
    }
    void beginArray(const char* key = nullptr) {
        open(key);
        out_ += '[';
        first_ = true;
    }
    void endArray() {
        out_ += ']';
        first_ = false;
    }
    void number(const char* key, long long v) {
        open(key);
        out_ += std::to_string(v);
        first_ = false;
    }
    void boolean(const char* key, bool v) {
        open(key);
        out_ += v ? "true" : "false";
        first_ = false;
    }
    void character(const char* key, char c) { text(key, std::string(1, c)); }
    void text(const char* key, const std::string& s) {
        open(key);
        out_ += '"';
        for (char c : s) {
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20 || u >= 0x7F) {
                // An escape is six characters and the terminator, so eight are enough.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out_ += buf;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
        first_ = false;
    }
    // values must have at least count elements; a null key nests the array in another one.
    template <typename T> void numbers(const char* key, const T* values, int count) {
        beginArray(key);
        for (int i = 0; i < count; ++i) number(nullptr, values[i]);
        endArray();
    }
    void list(const char* key, const ProcessList& l) {
        beginArray(key);
        // The list is read from index 1, and its ListSlots slots are written whether in use or
        // not.
        for (int k = 1; k <= ListSlots; ++k) number(nullptr, l[k]);
        endArray();
    }
    // Taking the array by reference keeps both dimensions in the type, so a table of another size
    // does not compile.
    void table(const char* key, const std::int16_t (&t)[TableCycles][TableSlots]) {
        beginArray(key);
        for (const auto& row : t) numbers(nullptr, row, TableSlots);
        endArray();
    }
    // Moves the text out, so call it last.
    std::string take() { return std::move(out_); }

private:
    // Keys go out unescaped, which holds while they are plain literals as in stateJson.
    void open(const char* key) {
        if (!first_) out_ += ',';
        if (key) {
            out_ += '"';
            out_ += key;
            out_ += "\":";
        }
    }
    std::string out_;
    bool first_ = true;
};

} // namespace

std::string stateJson(std::uint64_t timeMs) {
    JsonWriter j;
    const SchedulerModel& m = model;
    j.beginObject();
    j.beginObject("model");
    j.number("cycleCount", m.cycleCount);
    j.number("quantaPerCycle", m.quantaPerCycle);
    j.table("activationTable", m.activationTable);
    j.table("quantumTable", m.quantumTable);
    // Skips index 0, so the first number belongs to process 1.
    j.numbers("sleeping", m.sleeping + 1, ProcessCount);
    // Starts at index 6: the five numbers are for processes 6 to 10.
    j.numbers("asyncPriority", m.asyncPriority + 6, 5);
    j.boolean("automaticMode", m.automaticMode);
    j.number("stepDelay", m.stepDelay);
    j.list("syncReadyList", m.syncReadyList);
    j.list("syncSleepList", m.syncSleepList);
    j.list("asyncQueue0", m.asyncQueue0);
    j.list("asyncQueue1", m.asyncQueue1);
    j.list("asyncSleepList", m.asyncSleepList);
    j.number("asyncQueue0Count", m.asyncQueue0Count);
    j.number("asyncQueue1Count", m.asyncQueue1Count);
    j.number("asyncTaken0", m.asyncTaken0);
    j.number("asyncTaken1", m.asyncTaken1);
    j.character("runningProcess", m.runningProcess);
    j.number("currentCycle", m.currentCycle);
    j.number("quantumInCycle", m.quantumInCycle);
    j.number("nextSwitchAt", m.nextSwitchAt);
    j.number("slotIndex", m.slotIndex);
    j.number("timelineCell", m.timelineCell);
    j.number("cellWidth", m.cellWidth);
    j.text("timelineLabel", m.timelineLabel);
    j.text("timelineLabelPair", m.timelineLabelPair);
    j.text("modeText", m.modeText);
    // Unlike sleeping, this array is written from index 0, hence one number more.
    j.numbers("primitiveCode", m.primitiveCode, ProcessCount + 1);
    j.character("primitiveTarget", m.primitiveTarget);
    j.endObject();

    j.beginObject("shell");
    j.number("activeMenu", menu.activeMenu);
    j.numbers("menuSelection", menu.menuSelection, MenuCount);
    j.number("carryKeyFlag", shell.carryKeyFlag);
    j.boolean("executePending", shell.executePending);
    j.boolean("exitRequested", shell.exitRequested);
    j.boolean("legendPending", shell.legendPending);
    j.boolean("escHintPending", shell.escHintPending);
    j.number("menuKey", shell.menuKey);
    j.character("lastRunKey", static_cast<char>(shell.lastRunKey));
    j.endObject();

    j.beginObject("dialog");
    j.character("typedDigit", static_cast<char>(dialog.typedDigit));
    j.number("cursorPhase", dialog.cursorPhase);
    j.endObject();

    j.number("timeMs", static_cast<long long>(timeMs));
    j.endObject();
    return j.take() + "\n";
}

} // namespace tempora
