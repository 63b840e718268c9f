/*
 * Input bytes are decoded into a timed list of keys, which a backend with a purely virtual clock
 * feeds to runProgram. The program's own polling drives the session: before each poll the backend
 * checks the model, queues the keys now due and, once the list and the key queue are both empty,
 * presses the keys that leave. Time moves only in delay and emptyPoll. A broken rule goes into the
 * report and is thrown as ProgramStop; runFuzzSession then reads the report and also checks how
 * the program ended.
 */
#include "fuzz_session.h"

#include <vector>

#include "app/program.h"
#include "model/scheduler_model.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/key_queue.h"
#include "screen/screen_state.h"
#include "script/script_language.h"

namespace tempora::test {

namespace {

// Keys a user might press anywhere, the menu and answer keys more than once so that the
// sessions reach deep into the program.
const char* const alphabet[] = {
    "F1", "F2", "F2", "F3", "F4", "F5", "F11", "c", "s", "p", "m", "h", "C", "S", "P", "M", "H",
    "Up", "Down", "Down", "Down", "Left", "Right", "Enter", "Enter", "Enter", "Enter", "Esc",
    "Esc", "Space", "Space", "Space", "0", "1", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "a", "x", "Tab", "Backspace", "Ctrl+C", "Alt+m", "Ctrl+h", "Home", "Del", "PgUp", "-", "?",
};
constexpr std::size_t alphabetSize = sizeof alphabet / sizeof alphabet[0];
// Pauses run from 250 ms (224) to 8000 ms (255). Lower bytes pick a word modulo the 55 entries:
// byte 60 is entry 5, F5. Adding or moving an entry therefore changes what a given input means.
constexpr std::uint8_t firstPauseByte = 224; // bytes from here on are pauses
constexpr std::uint64_t pauseStepMs = 250;
constexpr std::uint64_t wayOutLimitMs = 10 * 60 * 1000;

struct TimedKey {
    std::uint64_t timeMs;
    PcKey key;
};

// Times are absolute and never decrease, which the single cursor next_ relies on. Keys with no
// pause between them share one time and are queued at the same poll.
std::vector<TimedKey> keysOf(const std::uint8_t* data, std::size_t size) {
    std::vector<TimedKey> keys;
    std::uint64_t t = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] >= firstPauseByte) {
            t += (data[i] - firstPauseByte + 1) * pauseStepMs;
        } else {
            // The result is dereferenced unchecked, so every alphabet entry must be a word
            // keyForWord knows.
            keys.push_back({t, *keyForWord(alphabet[data[i] % alphabetSize])});
        }
    }
    return keys;
}

class FuzzBackend : public Backend {
public:
    explicit FuzzBackend(std::vector<TimedKey> keys) : keys_(std::move(keys)) {}

    int start() override { return 0; }
    void stop() override {}
    void consoleLine(std::string_view) override {}
    // An idle program only polls until the next key, so the clock may jump there.
    void emptyPoll() override {
        // The 1 ms step makes time pass even when no jump is possible. The jump lands exactly on
        // the next key's time and never goes back.
        ++now_;
        if (idle_ && next_ < keys_.size() && keys_[next_].timeMs > now_) now_ = keys_[next_].timeMs;
    }
    void delay(std::uint16_t ms, double) override { now_ += ms; }

    void beforePoll(bool idle) override {
        idle_ = idle;
        // Read and cleared at once, so that the mark counts for one poll and a later poll from
        // elsewhere does not pass as the main loop's.
        bool mainLoop = mainLoopPollPending;
        mainLoopPollPending = false;
        check(mainLoop);
        while (next_ < keys_.size() && keys_[next_].timeMs <= now_) pushKey(keys_[next_++].key);
        // Leaving waits until the last queued key is taken, then adds one key per poll, so each is
        // chosen from the state the previous one left.
        if (next_ < keys_.size() || !keyQueueEmpty()) return;
        wayOut(mainLoop);
    }

    FuzzReport report;
    // Set by the main loop's hook: the poll that follows is the main loop's own.
    bool mainLoopPollPending = false;

private:
    void fail(const std::string& why) {
        report.ok = false;
        report.failure = "at " + std::to_string(now_) + " ms: " + why;
        throw ProgramStop{};
    }

    // Slots count from 1, and a count of -1 skips the counter comparison. For 3, empty, 5 the
    // prefix length n is 1, and slot 3 then fails.
    void checkList(const char* name, const ProcessList& l, int lo, int hi, int count) {
        int n = 0;
        while (n < ListSlots && l[n + 1] != EmptySlot) ++n;
        for (int k = n + 1; k <= ListSlots; ++k) {
            if (l[k] != EmptySlot) fail(std::string(name) + " is not a prefix of processes");
        }
        for (int k = 1; k <= n; ++k) {
            if (l[k] < lo || l[k] > hi) fail(std::string(name) + " holds " + std::to_string(l[k]));
            for (int j = 1; j < k; ++j) {
                if (l[j] == l[k]) fail(std::string(name) + " holds a process twice");
            }
        }
        if (count >= 0 && count != n) fail(std::string(name) + " count does not match");
    }

    void check(bool mainLoop) {
        const SchedulerModel& m = model;
        checkList("syncReadyList", m.syncReadyList, 1, 5, -1);
        checkList("syncSleepList", m.syncSleepList, 1, 4, -1);
        checkList("asyncQueue0", m.asyncQueue0, 6, 10, m.asyncQueue0Count);
        checkList("asyncQueue1", m.asyncQueue1, 6, 10, m.asyncQueue1Count);
        checkList("asyncSleepList", m.asyncSleepList, 6, 10, -1);
        if (m.cycleCount < 1 || m.cycleCount > 5) fail("cycleCount out of 1..5");
        if (m.quantaPerCycle < 1 || m.quantaPerCycle > 9) fail("quantaPerCycle out of 1..9");
        // Needed besides the two ranges: 5 cycles of 4 quanta pass both, yet make 20.
        if (m.cycleCount * m.quantaPerCycle > 15) fail("cycles times quanta above 15");
        if (m.sleeping[BaseProcess] != 0) fail("the base process is in Repaus");
        for (int p = 1; p <= ProcessCount; ++p) {
            if (m.sleeping[p] != 0 && m.sleeping[p] != 1) fail("a sleeping flag is not 0 or 1");
        }
        for (int p = 6; p <= ProcessCount; ++p) {
            if (m.asyncPriority[p] != 0 && m.asyncPriority[p] != 1) fail("a priority is not 0 or 1");
        }
        for (int c = 0; c < TableCycles; ++c) {
            for (int s = 0; s < TableSlots; ++s) {
                if (m.activationTable[c][s] < 0 || m.activationTable[c][s] > 5)
                    fail("an activation cell out of 0..5");
                if (m.quantumTable[c][s] < 0 || m.quantumTable[c][s] > 9)
                    fail("a quantum cell out of 0..9");
            }
        }
        if (mainLoop) {
            const Viewport& v = drawing.viewport;
            if (v.x1 != 0 || v.y1 != 0 || v.x2 != 639 || v.y2 != 479 || !v.clip)
                fail("the main loop polls with a viewport other than the full screen");
            if (drawing.drawColour != colours.frameColour)
                fail("the main loop polls with a drawing colour other than frameColour");
        }
    }

    // What a user does to leave: ESC until the main loop, then Comenzi, down to Exit, Enter.
    void wayOut(bool mainLoop) {
        // The 1 added keeps the start nonzero, since 0 means that leaving has not begun.
        if (wayOutStart_ == 0) wayOutStart_ = now_ + 1;
        if (now_ > wayOutStart_ + wayOutLimitMs) fail("the way out did not end the program");
        // inComenzi_ records that F2 was pressed here; a menu left open by the input is closed
        // with Esc first. Down repeats until row 7 is selected, then Enter.
        if (mainLoop) {
            pushKey(*keyForWord("F2"));
            inComenzi_ = true;
        } else if (inComenzi_ && menu.activeMenu == 0) {
            pushKey(*keyForWord(menu.menuSelection[0] == 7 ? "Enter" : "Down"));
        } else {
            inComenzi_ = false;
            pushKey(*keyForWord("Esc"));
        }
    }

    std::vector<TimedKey> keys_;
    std::size_t next_ = 0;
    std::uint64_t now_ = 0;
    std::uint64_t wayOutStart_ = 0;
    bool inComenzi_ = false;
    bool idle_ = false;
};

} // namespace

FuzzReport runFuzzSession(const std::uint8_t* data, std::size_t size) {
    std::vector<TimedKey> keys = keysOf(data, size);
    std::size_t typed = keys.size();
    FuzzBackend backend(std::move(keys));
    ProgramDesc desc;
    desc.hooks.user_data = &backend;
    desc.hooks.beforeMainLoopPoll = [](void* b) {
        static_cast<FuzzBackend*>(b)->mainLoopPollPending = true;
    };
    runProgram(backend, desc);
    // The backend is a local, so it must not stay registered after the return.
    setBackend(nullptr);
    FuzzReport r = backend.report;
    r.keysTyped = typed;
    r.endedByExit = shell.exitRequested;
    // Testing ok first keeps the message of a rule that failed during the session.
    if (r.ok && !r.endedByExit) {
        r.ok = false;
        r.failure = "the program stopped without the Exit command";
    }
    return r;
}

// Must decode bytes exactly as keysOf does, or the replay differs: 226 gives "wait 750" in both. A
// line break follows every sixteenth byte.
std::string fuzzInputAsScript(const std::uint8_t* data, std::size_t size) {
    std::string script;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] >= firstPauseByte) {
            script += "wait " + std::to_string((data[i] - firstPauseByte + 1) * pauseStepMs);
        } else {
            script += alphabet[data[i] % alphabetSize];
        }
        script += (i % 16 == 15) ? '\n' : ' ';
    }
    return script + "\n";
}

} // namespace tempora::test
