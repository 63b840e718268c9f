// Start-up, the main loop and shutdown, driven as a user would, plus the state dump of
// the script driver.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/lesson_text.h"
#include "platform/framebuffer.h"
#include "platform/key_queue.h"
#include "script/state_json.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

// ---- A small JSON reader, enough to check the state dump's shape --------------------

struct Json {
    // Null is the starting kind, so a Json that the reader has not filled, or that stands for an
    // absent member, is told apart from a number 0 by its kind alone.
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    long long number = 0;
    std::string text;
    std::vector<Json> items;
    // Kept in the order of the text, duplicates included: the lookup below returns the first of
    // two equal names, while keys() folds them into one.
    std::vector<std::pair<std::string, Json>> members;

    // An absent name gives a Null value with number 0, false and empty text, and no error. A check
    // such as number == 0 would therefore pass for a missing field, which is why the tests compare
    // keys() as well.
    const Json& operator[](const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return m.second;
        // Static because a reference to it is returned: it has to outlive the call.
        static const Json none;
        return none;
    }
    std::set<std::string> keys() const {
        std::set<std::string> k;
        for (const auto& m : members) k.insert(m.first);
        return k;
    }
};

// A recursive reader with one position, i, that moves only forward. Each reading method starts at
// i, leaves it just behind what it accepted and returns true; on false the reading is over, and
// error says what was wrong and where.
struct JsonReader {
    // A reference, not a copy: the text must live as long as the reader.
    const std::string& s;
    std::size_t i = 0;
    std::string error;

    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r')) ++i;
    }
    // Returns false so that a caller can report and give up in one statement. The first message is
    // the one kept, so the place nearest the fault is what the test prints.
    bool fail(const std::string& why) {
        if (error.empty()) error = why + " at " + std::to_string(i);
        return false;
    }
    bool literal(const char* word) {
        std::string w(word);
        // compare stops at the end of the text, so a word cut short, such as "tru", is a mismatch.
        // It needs i within the text, which value() has checked before it calls here.
        if (s.compare(i, w.size(), w) != 0) return fail("expected " + w);
        i += w.size();
        return true;
    }
    // Starts at the opening quote and ends behind the closing one. Characters are appended to out,
    // so the caller hands in an empty string.
    bool string(std::string& out) {
        if (i >= s.size() || s[i] != '"') return fail("expected a string");
        ++i;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\') {
                if (i + 1 >= s.size()) return fail("bad escape");
                char e = s[i + 1];
                if (e == 'u') {
                    if (i + 6 > s.size()) return fail("bad \\u escape");
                    out += static_cast<char>(std::stoi(s.substr(i + 2, 4), nullptr, 16));
                    i += 6;
                    continue;
                }
                if (e != '"' && e != '\\' && e != '/') return fail("unexpected escape");
                out += e;
                i += 2;
                continue;
            }
            // Without the cast, a byte from 0x80 up would be negative where char is signed, and
            // would be taken for a control character.
            if (static_cast<unsigned char>(s[i]) < 0x20) return fail("raw control character");
            out += s[i++];
        }
        if (i >= s.size()) return fail("unterminated string");
        ++i;
        return true;
    }
    // Chooses by the first character after the blanks and calls itself for members and items. The
    // Json passed in must be new: null sets no kind, and the lists are appended to.
    bool value(Json& v) {
        blanks();
        if (i >= s.size()) return fail("unexpected end");
        char c = s[i];
        if (c == '{') {
            v.kind = Json::Kind::Object;
            ++i;
            blanks();
            // The comma steps over the closing brace and then returns true. The empty object is
            // handled here because the loop below demands a name first.
            if (i < s.size() && s[i] == '}') return ++i, true;
            for (;;) {
                blanks();
                std::pair<std::string, Json> m;
                // After a comma the loop comes back here, so {"a":1,} fails: a brace stands where
                // a name must begin.
                if (!string(m.first)) return false;
                blanks();
                if (i >= s.size() || s[i] != ':') return fail("expected ':'");
                ++i;
                if (!value(m.second)) return false;
                v.members.push_back(std::move(m));
                blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') return ++i, true;
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = Json::Kind::Array;
            ++i;
            blanks();
            if (i < s.size() && s[i] == ']') return ++i, true;
            for (;;) {
                Json item;
                // A comma before the closing bracket fails here, since ] begins no value.
                if (!value(item)) return false;
                v.items.push_back(std::move(item));
                blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') return ++i, true;
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = Json::Kind::String;
            return string(v.text);
        }
        // The first letter settles the kind, and literal() then checks the whole word, so "text"
        // is an error and not a true.
        if (c == 't' || c == 'f') {
            v.kind = Json::Kind::Bool;
            v.boolean = c == 't';
            return literal(v.boolean ? "true" : "false");
        }
        if (c == 'n') return literal("null");
        // Whole numbers only. In [1.5] the digits stop at the point, 1 is stored, and the array
        // then fails because it finds neither a comma nor a bracket.
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t start = i;
            if (c == '-') ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
            // A minus sign with no digit behind it: i has moved one place, the sign itself, and no
            // number was read.
            if (i == start + (c == '-' ? 1 : 0)) return fail("bad number");
            v.kind = Json::Kind::Number;
            v.number = std::stoll(s.substr(start, i - start));
            return true;
        }
        return fail("unexpected character");
    }
};

// Accepts a text that is exactly one value with blanks around it. error is written only on
// failure.
bool parseJson(const std::string& text, Json& out, std::string& error) {
    JsonReader r{text, 0, {}};
    if (!r.value(out)) {
        error = r.error;
        return false;
    }
    r.blanks();
    // value() stops behind the first complete value, so anything left over, such as a second
    // object, has to be caught here.
    if (r.i != text.size()) {
        error = "text after the value at " + std::to_string(r.i);
        return false;
    }
    return true;
}

// An item that is not a number becomes 99999, which none of the expected lists holds, so the
// comparison fails instead of taking a string or a null for 0.
std::vector<long long> numbers(const Json& array) {
    std::vector<long long> v;
    for (const Json& j : array.items) v.push_back(j.kind == Json::Kind::Number ? j.number : 99999);
    return v;
}

using Numbers = std::vector<long long>;

// Checks the dump through its text: a scripted run writes s.json, the reader above parses it, and
// each object's set of names must match exactly, so a field lost, added or renamed fails. The
// values then show that a name carries its own field.
TEST(StateDump, WritesEveryFieldUnderItsOwnName) {
    namespace fs = std::filesystem;
    TempDir tmp;
    const fs::path dir = tmp.path;

    ScriptOptions options;
    options.outDir = dir.string();
    // Filled by the hook when the state is written, and compared at the end with the time inside
    // the dump.
    std::uint64_t stateTime = 0;
    HookLambdas hooks;
    hooks.onState = [&](const std::string&, std::uint64_t t) { stateTime = t; };
    // Automatic mode; Selectie procese left on row 2 with ESC; then p opens Prioritati.
    ScriptResult r = runScript("F5 Down Enter F3 Down Down Esc p state s.json", options, hooks.hooks());
    ASSERT_EQ(r.status, 0) << r.message;

    std::ifstream in(dir / "s.json");
    ASSERT_TRUE(in) << "no s.json in " << dir;
    std::stringstream text;
    text << in.rdbuf();
    in.close();

    Json doc;
    std::string error;
    ASSERT_TRUE(parseJson(text.str(), doc, error)) << error << "\n" << text.str();
    EXPECT_EQ(doc.keys(), (std::set<std::string>{"model", "shell", "dialog", "timeMs"}));

    const Json& m = doc["model"];
    // An exact set, which also guards the checks below: several expect 0, and an absent field
    // would read as 0.
    EXPECT_EQ(m.keys(),
              (std::set<std::string>{
                  "cycleCount", "quantaPerCycle", "activationTable", "quantumTable", "sleeping",
                  "asyncPriority", "automaticMode", "stepDelay", "syncReadyList", "syncSleepList",
                  "asyncQueue0", "asyncQueue1", "asyncSleepList", "asyncQueue0Count",
                  "asyncQueue1Count", "asyncTaken0", "asyncTaken1", "runningProcess",
                  "currentCycle", "quantumInCycle", "nextSwitchAt", "slotIndex", "timelineCell",
                  "cellWidth", "timelineLabel", "timelineLabelPair", "modeText", "primitiveCode",
                  "primitiveTarget"}));
    EXPECT_EQ(m["cycleCount"].number, 1);
    EXPECT_EQ(m["quantaPerCycle"].number, 1);
    ASSERT_EQ(m["activationTable"].items.size(), 5u);
    ASSERT_EQ(m["quantumTable"].items.size(), 5u);
    for (int c = 0; c < 5; ++c) {
        Numbers activation(5, 0), quanta(5, 0);
        // Only the first entry of the first row differs from zero: row 0 is 5 0 0 0 0 and 1 0 0 0
        // 0, rows 1 to 4 are all zeros.
        if (c == 0) activation[0] = 5, quanta[0] = 1;
        EXPECT_EQ(numbers(m["activationTable"].items[c]), activation) << c;
        EXPECT_EQ(numbers(m["quantumTable"].items[c]), quanta) << c;
    }
    EXPECT_EQ(numbers(m["sleeping"]), Numbers(10, 0));
    EXPECT_EQ(numbers(m["asyncPriority"]), Numbers(5, 0));
    EXPECT_EQ(m["automaticMode"].kind, Json::Kind::Bool);
    EXPECT_TRUE(m["automaticMode"].boolean);
    EXPECT_EQ(m["stepDelay"].number, 1000);
    EXPECT_EQ(numbers(m["syncReadyList"]), (Numbers{1, 2, 3, 4, 5}));
    EXPECT_EQ(numbers(m["syncSleepList"]), Numbers(5, -48));
    EXPECT_EQ(numbers(m["asyncQueue0"]), (Numbers{6, 7, 8, 9, 10}));
    EXPECT_EQ(numbers(m["asyncQueue1"]), Numbers(5, -48));
    EXPECT_EQ(numbers(m["asyncSleepList"]), Numbers(5, -48));
    EXPECT_EQ(m["asyncQueue0Count"].number, 5);
    EXPECT_EQ(m["asyncQueue1Count"].number, 0);
    EXPECT_EQ(numbers(m["primitiveCode"]), Numbers(11, 0));
    EXPECT_EQ(m["runningProcess"].kind, Json::Kind::String);
    EXPECT_EQ(m["runningProcess"].text, " ");
    // Only the length is checked: the field is written as one character, whatever it is at this
    // moment.
    EXPECT_EQ(m["primitiveTarget"].text.size(), 1u);
    EXPECT_EQ(m["modeText"].kind, Json::Kind::String);

    const Json& sh = doc["shell"];
    EXPECT_EQ(sh.keys(), (std::set<std::string>{"activeMenu", "menuSelection", "carryKeyFlag",
                                                "executePending", "exitRequested",
                                                "legendPending", "escHintPending", "menuKey",
                                                "lastRunKey"}));
    EXPECT_EQ(sh["activeMenu"].number, 2);
    // F3 Down Down left 2 in entry 1, and Esc did not clear it; F5 Down left 1 in entry 3. The
    // menu p opened, entry 2, stands on its first row.
    EXPECT_EQ(numbers(sh["menuSelection"]), (Numbers{0, 2, 0, 1, 0}));
    EXPECT_EQ(sh["carryKeyFlag"].number, 0);
    EXPECT_FALSE(sh["executePending"].boolean);
    EXPECT_FALSE(sh["exitRequested"].boolean);
    EXPECT_FALSE(sh["legendPending"].boolean);
    EXPECT_FALSE(sh["escHintPending"].boolean);
    EXPECT_EQ(sh["menuKey"].number, 0x19); // the scan code of p
    EXPECT_EQ(sh["lastRunKey"].text, "p");

    const Json& d = doc["dialog"];
    EXPECT_EQ(d.keys(), (std::set<std::string>{"typedDigit", "cursorPhase"}));
    EXPECT_EQ(d["typedDigit"].kind, Json::Kind::String);
    EXPECT_EQ(d["typedDigit"].text.size(), 1u);
    EXPECT_EQ(d["cursorPhase"].kind, Json::Kind::Number);

    EXPECT_EQ(doc["timeMs"].kind, Json::Kind::Number);
    // The time in the file must be the one the hook was given for the same state.
    EXPECT_EQ(doc["timeMs"].number, static_cast<long long>(stateTime));
}


// ---- Shutdown ------------------------------------------------------------------------

TEST(Exit, OnlyTheExitOfComenziEndsTheProgram) {
    // Comenzi opens on its first row, and Up from there goes round to the last, Exit.
    Scenario ended = runScenario("F2 Up Enter");
    EXPECT_EQ(ended.result.status, 0) << ended.result.message;
    EXPECT_TRUE(ended.finalState.shell.exitRequested);
    EXPECT_EQ(ended.result.console, "");

    // The Exit row of Help shows a page, which ESC closes.
    Scenario help = runScenario("F1 Up Enter Esc wait 10 state s.json");
    ASSERT_EQ(help.result.status, 0) << help.result.message;
    EXPECT_FALSE(help.state("s.json").shell.exitRequested);
    // -1 means that no menu is open: Esc closed the page and the program went on running, as the
    // state taken after it shows.
    EXPECT_EQ(help.state("s.json").menu.activeMenu, -1);
}

// Words left over when the program ends make the script fail: status 1, with a message that quotes
// the first word not carried out.
TEST(Exit, NothingHappensAfterIt) {
    const struct {
        const char* script;
        // The first waiting word together with its argument, in quotes. In the last case that is
        // 'wait 100', not the F3 behind it.
        const char* pendingWord;
    } cases[] = {
        {"F2 Up Enter shot after.png", "'shot after.png'"},
        {"F2 Up Enter state after.json", "'state after.json'"},
        {"F2 Up Enter wait 100 F3", "'wait 100'"},
    };
    for (const auto& c : cases) {
        Scenario sc = runScenario(c.script);
        EXPECT_EQ(sc.result.status, 1) << c.script;
        EXPECT_NE(sc.result.message.find(c.pendingWord), std::string::npos)
            << c.script << ": " << sc.result.message;
        EXPECT_TRUE(sc.shots.empty()) << c.script;
        EXPECT_TRUE(sc.states.empty()) << c.script;
    }
}

// ---- A graphics start that fails -------------------------------------------------------

// A run starts from the start values whatever the run before it left, the lesson's body
// requests and the speed included: nothing is carried over.
TEST(ProgramState, EveryRunStartsAfresh) {
    const Scenario first = runScenario("state s.json");
    // Taken straight after the first run, since it reads the state the program holds now. The same
    // argument, 0, is used each time so that the texts can be compared.
    const std::string fresh = stateJson(0);

    ScriptOptions busy;
    std::vector<std::string> messages;
    Lesson lesson;
    ASSERT_TRUE(readLessonFile(std::string(TEMPORA_SOURCE_DIR) + "/lessons/7-requests.lesson", lesson, messages));
    busy.lesson = lesson;
    busy.speed = 4;
    // Automatic mode, a menu row left chosen, a Run started and left with keys typed ahead.
    Scenario left = runScenario("F5 Down Enter F3 Down Down Esc F2 Down Down Down Down Down Down Enter Space "
                                "wait 3000 Esc Esc Esc Esc",
                                busy);
    ASSERT_EQ(left.result.status, 0) << left.result.message;
    // The busy run must really have changed the state; otherwise the equality below would prove
    // nothing.
    ASSERT_NE(stateJson(0), fresh);

    const Scenario again = runScenario("state s.json");
    ASSERT_EQ(again.result.status, 0) << again.result.message;
    EXPECT_EQ(stateJson(0), fresh);
    // The busy run was given speed 4, and this run asked for none.
    EXPECT_EQ(delaySpeed(), 1);
    EXPECT_TRUE(keyQueueEmpty());
    const BodyRequests& requests = bodyRequests;
    for (const auto& cycle : requests.code)
        for (const auto& quantum : cycle)
            for (std::int16_t code : quantum) EXPECT_EQ(code, 0);
    EXPECT_EQ(std::memcmp(again.finalScreen.pixels, first.finalScreen.pixels, sizeof first.finalScreen.pixels), 0);
    // Compared apart from the pixels, because it is held in a field of its own.
    EXPECT_EQ(again.finalScreen.backgroundColour, first.finalScreen.backgroundColour);
}

// Each failing start follows a run that worked, so the zeros checked below show both that the old
// state was cleared and that the start stopped before setting anything.
TEST(GraphicsError, OneConsoleLineAndNothingElse) {
    const struct {
        int code;
        // The whole console output, line end included: a second line would fail the comparison.
        const char* line;
    } cases[] = {
        {-3, "Graphics error:Device driver file not found (EGAVGA.BGI)\n"},
        {-2, "Graphics error:Graphics hardware not detected\n"},
        {-5, "Graphics error:Not enough memory to load driver\n"},
    };
    for (const auto& c : cases) {
        // Leave the state of a program that ran, to see that none of it is carried over
        // or set again.
        Scenario before = runScenario("F3 Down");
        ASSERT_EQ(before.result.status, 0) << before.result.message;
        // Shows that the run before did draw, so that the 0 expected after the failed start means
        // something.
        ASSERT_NE(framebuffer.generation, 0u);

        // The program's end before the script's: status 1, even with no word left.
        Scenario sc = runScenario("", c.code);
        EXPECT_EQ(sc.result.status, 1) << c.code << ": " << sc.result.message;
        EXPECT_EQ(sc.result.console, c.line) << c.code;
        EXPECT_EQ(framebuffer.generation, 0u) << c.code << ": something was drawn";
        // A start that succeeds sets 1000 here, as the state dump test shows, so 0 means the
        // defaults were not reached.
        EXPECT_EQ(sc.finalState.model.stepDelay, 0) << c.code << ": the model was set";
        // F3 Down in the run before had moved this entry to 1.
        EXPECT_EQ(sc.finalState.menu.menuSelection[1], 0) << c.code;
        EXPECT_EQ(colours.highlightColour, 0) << c.code << ": the colours were set";

        // The keys of a script are never taken.
        Scenario keys = runScenario("F2 Down", c.code);
        EXPECT_EQ(keys.result.status, 1) << c.code;
        // F2 is named as still waiting, so the program ended before it took the first key.
        EXPECT_NE(keys.result.message.find("'F2'"), std::string::npos) << keys.result.message;
    }
}

} // namespace
} // namespace tempora::test
