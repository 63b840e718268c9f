/*
 * Builds one JSON object, a dump of the program's state, by appending to a single string.
 * stateJson takes one snapshot and walks it in a fixed order, while small helpers add the names,
 * commas, brackets and escapes. They share one Json value whose flag tells key() whether a comma
 * is due. So a new helper must call key() before it writes a value, and a begin() needs an end()
 * with the matching bracket.
 */
#include "script/state_json.h"

#include <cstdio>
#include <string>

#include "app/program_state.h"

namespace tempora {

namespace {

// The JSON text being written; `first` is true until the open object or array has a value.
struct Json {
    std::string out;
    bool first = true;
};

// A null name is for array elements and the outermost object. Names go out unescaped, so they must
// be plain literals. In a fresh object, a = 1 and b = 2 come out as "a":1,"b":2.
void key(Json& j, const char* name) {
    if (!j.first) j.out += ',';
    j.first = false;
    if (name) {
        j.out += '"';
        j.out += name;
        j.out += "\":";
    }
}

// key() must run first, while the flag still speaks of the enclosing container: setting it earlier
// would lose the comma before this one.
void begin(Json& j, const char* name, char bracket) {
    key(j, name);
    j.out += bracket;
    j.first = true;
}

// The closed container, even an empty one, is itself a value of the one around it, so a comma is
// due next. This is why one flag is enough and no stack is needed.
void end(Json& j, char bracket) {
    j.out += bracket;
    j.first = false;
}

void number(Json& j, const char* name, long long v) {
    key(j, name);
    j.out += std::to_string(v);
}

void boolean(Json& j, const char* name, bool v) {
    key(j, name);
    j.out += v ? "true" : "false";
}

void text(Json& j, const char* name, const std::string& s) {
    key(j, name);
    j.out += '"';
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            j.out += '\\';
            j.out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            j.out += buf;
        } else {
            j.out += c;
        }
    }
    j.out += '"';
}

// Characters are one-character strings.
void character(Json& j, const char* name, char c) { text(j, name, std::string(1, c)); }

template <typename T> void numbers(Json& j, const char* name, const T* values, int count) {
    begin(j, name, '[');
    for (int i = 0; i < count; ++i) number(j, nullptr, values[i]);
    end(j, ']');
}

void list(Json& j, const char* name, const ProcessList& l) {
    begin(j, name, '[');
    // Slot 0 is not written: element 0 of the JSON array is l[1].
    for (int k = 1; k <= ListSlots; ++k) number(j, nullptr, l[k]);
    end(j, ']');
}

void table(Json& j, const char* name, const std::int16_t (&t)[TableCycles][TableSlots]) {
    begin(j, name, '[');
    for (const auto& row : t) numbers(j, nullptr, row, TableSlots);
    end(j, ']');
}

} // namespace

std::string stateJson(std::uint64_t timeMs) {
    Json j;
    const ProgramState s = snapshotProgramState();
    const SchedulerModel& m = s.model;
    const ShellState& shell = s.shell;
    const MenuState& menu = s.menu;
    const DialogState& dialog = s.dialog;
    begin(j, nullptr, '{');
    begin(j, "model", '{');
    number(j, "cycleCount", m.cycleCount);
    number(j, "quantaPerCycle", m.quantaPerCycle);
    table(j, "activationTable", m.activationTable);
    table(j, "quantumTable", m.quantumTable);
    // Element 0 of this array is sleeping[1], and the next one holds entries 6 to 10 of
    // asyncPriority; primitiveCode below is written from its index 0.
    numbers(j, "sleeping", m.sleeping + 1, ProcessCount);
    numbers(j, "asyncPriority", m.asyncPriority + 6, 5);
    boolean(j, "automaticMode", m.automaticMode);
    number(j, "stepDelay", m.stepDelay);
    list(j, "syncReadyList", m.syncReadyList);
    list(j, "syncSleepList", m.syncSleepList);
    list(j, "asyncQueue0", m.asyncQueue0);
    list(j, "asyncQueue1", m.asyncQueue1);
    list(j, "asyncSleepList", m.asyncSleepList);
    number(j, "asyncQueue0Count", m.asyncQueue0Count);
    number(j, "asyncQueue1Count", m.asyncQueue1Count);
    number(j, "asyncTaken0", m.asyncTaken0);
    number(j, "asyncTaken1", m.asyncTaken1);
    character(j, "runningProcess", m.runningProcess);
    number(j, "currentCycle", m.currentCycle);
    number(j, "quantumInCycle", m.quantumInCycle);
    number(j, "nextSwitchAt", m.nextSwitchAt);
    number(j, "slotIndex", m.slotIndex);
    number(j, "timelineCell", m.timelineCell);
    number(j, "cellWidth", m.cellWidth);
    text(j, "timelineLabel", m.timelineLabel);
    text(j, "timelineLabelPair", m.timelineLabelPair);
    text(j, "modeText", m.modeText);
    numbers(j, "primitiveCode", m.primitiveCode, ProcessCount + 1);
    character(j, "primitiveTarget", m.primitiveTarget);
    end(j, '}');

    begin(j, "shell", '{');
    number(j, "activeMenu", menu.activeMenu);
    numbers(j, "menuSelection", menu.menuSelection, MenuCount);
    number(j, "carryKeyFlag", shell.carryKeyFlag);
    boolean(j, "executePending", shell.executePending);
    boolean(j, "exitRequested", shell.exitRequested);
    boolean(j, "legendPending", shell.legendPending);
    boolean(j, "escHintPending", shell.escHintPending);
    number(j, "menuKey", shell.menuKey);
    character(j, "lastRunKey", static_cast<char>(shell.lastRunKey));
    end(j, '}');

    begin(j, "dialog", '{');
    character(j, "typedDigit", static_cast<char>(dialog.typedDigit));
    number(j, "cursorPhase", dialog.cursorPhase);
    end(j, '}');

    number(j, "timeMs", static_cast<long long>(timeMs));
    end(j, '}');
    return j.out + "\n";
}

} // namespace tempora
