// Scenario tests: run the whole program headless from a key script, as a user would type
// it, and keep every shot and state in memory for the test to read back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "platform/framebuffer.h"
#include "script/script_driver.h"

namespace tempora::test {

struct Screen {
    std::uint8_t pixels[ScreenHeight][ScreenWidth];
    std::uint8_t backgroundColour;
    std::uint64_t timeMs;
};

// The program's state at a moment (a copy of the one object), with the drawing settings.
struct State : ProgramState {
    DrawingState drawing;
    std::uint64_t timeMs;
};

// The driver's hooks from lambdas that capture what a test reads back: set the ones needed,
// then hand hooks() (which points at this object) to runScript.
struct HookLambdas {
    std::function<void(const std::string& name, std::uint64_t timeMs)> onShot, onState;
    std::function<void(const std::string& name, const std::string& text)> onSave;
    std::function<void(std::uint64_t timeMs)> onQuantum;
    std::function<void(bool first)> onBeforeQuantum;
    ScriptHooks hooks() const;
};

// The state as it is now, for hooks of a script of their own.
State snapshotState(std::uint64_t timeMs = 0);

struct Quantum {
    std::uint64_t timeMs;
    std::int16_t cycle, quantum, cell;
    char runningProcess;
    std::string label;
};

struct Scenario {
    ScriptResult result;
    std::map<std::string, Screen> shots;  // by the shot's name, e.g. "menu.png"
    std::map<std::string, State> states;  // by the state's name, e.g. "after.json"
    std::vector<Quantum> quanta;          // every quantum run, in order
    Screen finalScreen;                   // the screen when the program stopped
    State finalState;

    const Screen& shot(const std::string& name) const;
    const State& state(const std::string& name) const;
};

// Runs the script; nothing is written to disk.
Scenario runScenario(const std::string& script, int graphicsError = 0);
// The same with options of the script driver (a lesson, a speed); files are never written.
Scenario runScenario(const std::string& script, ScriptOptions options);

// The Run screen of the README's lesson in the middle of a quantum (lines, text, fills), run
// once: what the scaler tests scale.
const Screen& busyRunScreen();

} // namespace tempora::test
