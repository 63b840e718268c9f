// Key scripts for the Run suites: configure a schedule through the menus as a user would,
// then run it. The menus reopen on the row last chosen, so the builder keeps track of it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "model/scheduler_model.h"
#include "support/screen_reader.h"

namespace tempora::test {

struct RunScript {
    std::string text;
    int row[4] = {0, 0, 0, 0}; // selected row of Comenzi, Selectie, Prioritati, Mod de lucru
    int cycles = 1;
    int quanta = 1;

    RunScript& keys(const std::string& words) {
        text += words + "\n";
        return *this;
    }

    // Opens menu m (0 Comenzi .. 3 Mod de lucru) and chooses row r.
    RunScript& choose(int m, int r) {
        static const char* const openKey[] = {"F2", "F3", "F4", "F5"};
        static const int rows[] = {8, 10, 5, 2};
        std::string words = openKey[m];
        for (int moves = (r - row[m] + rows[m]) % rows[m]; moves > 0; --moves)
            words += " Down";
        row[m] = r;
        return keys(words + " Enter");
    }

    RunScript& setCycles(int n) {
        cycles = n;
        choose(0, 0);
        return keys(std::to_string(n) + " Enter");
    }
    RunScript& setQuanta(int n) {
        quanta = n;
        choose(0, 1);
        return keys(std::to_string(n) + " Enter");
    }

    // One list of processes per cycle; ESC ends a cycle that the editor would not end.
    RunScript& activations(std::initializer_list<std::vector<int>> perCycle) {
        choose(0, 4);
        for (const std::vector<int>& slots : perCycle) {
            std::string words;
            for (int p : slots)
                words += std::to_string(p) + " Enter ";
            int full = quanta < 5 ? quanta : 5;
            if (static_cast<int>(slots.size()) < full) words += "Esc";
            keys(words);
        }
        return *this;
    }

    // The quanta of every activated slot, cycle by cycle; the editor moves on by itself
    // after the last activated slot of a cycle.
    RunScript& quantumTable(std::initializer_list<std::vector<int>> perCycle) {
        choose(0, 5);
        for (const std::vector<int>& slots : perCycle) {
            std::string words;
            for (int q : slots)
                words += std::to_string(q) + " Enter ";
            keys(words);
        }
        return *this;
    }

    // One slot per cycle: the cycle is process p for all its quanta.
    RunScript& schedule(int cycleCount, int quantaPerCycle, int p) {
        setCycles(cycleCount).setQuanta(quantaPerCycle);
        choose(0, 4);
        for (int c = 0; c < cycleCount; ++c)
            keys(std::to_string(p) + " Enter" + (quantaPerCycle > 1 ? " Esc" : ""));
        choose(0, 5);
        for (int c = 0; c < cycleCount; ++c)
            keys(std::to_string(quantaPerCycle) + " Enter");
        return *this;
    }

    RunScript& sleep(int p) {
        choose(1, p - 1);
        return keys("0 Enter");
    }
    RunScript& wake(int p) {
        choose(1, p - 1);
        return keys("1 Enter");
    }
    RunScript& sleepAll(std::initializer_list<int> ps) {
        for (int p : ps)
            sleep(p);
        return *this;
    }
    RunScript& priority(int p, int level) {
        choose(2, p - 6);
        return keys(std::to_string(level) + " Enter");
    }
    RunScript& automatic() { return choose(3, 1); }
    RunScript& manual() { return choose(3, 0); }

    // Lets the configuration dialogs finish, then opens the Run screen; the Run starts
    // with the next Space, at a virtual time the test can count from.
    RunScript& openRun() {
        keys("wait 20000");
        return choose(0, 6);
    }

    // Manual mode: Space starts the Run and then each further quantum; the state after
    // quantum i, taken while the Run waits for the next Space, is "q<i>.json".
    RunScript& stepQuanta(int n) {
        for (int i = 0; i < n; ++i)
            keys(std::string("Space wait 6000 state ") + stateName(i));
        return *this;
    }

    static std::string stateName(int i) { return "q" + std::to_string(i) + ".json"; }
};

// The Run screen reads in the coordinates of its viewport, whose corner is at (10,30).
constexpr int RunLeft = 10, RunTop = 30;

inline int runPixel(const Screen& s, int x, int y) {
    return pixel(s, x + RunLeft, y + RunTop);
}
inline ::testing::AssertionResult runFilled(const Screen& s, int x1, int y1, int x2, int y2,
                                            int colour) {
    return isFilled(s, x1 + RunLeft, y1 + RunTop, x2 + RunLeft, y2 + RunTop, colour);
}
inline ::testing::AssertionResult runText(const Screen& s, int x, int y, std::string_view text,
                                          int colour) {
    return hasText(s, x + RunLeft, y + RunTop, text, colour);
}

// The processes of a list, in order, without the empty slots.
inline std::vector<int> processes(const ProcessList& list) {
    std::vector<int> out;
    for (int k = 1; k <= ListSlots; ++k)
        if (list[k] != EmptySlot) out.push_back(list[k]);
    return out;
}

} // namespace tempora::test
