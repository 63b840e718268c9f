/*
 * Runs a key script through the script driver and keeps what its hooks report in memory. While
 * runScript runs, the lambdas copy the program's globals (framebuffer, drawing, model) into a
 * Scenario, so each record holds the moment its hook fired. Once it returns, the same capture
 * functions take the closing screen and state.
 */
#include "scenario.h"

#include <cstring>
#include <stdexcept>

namespace tempora::test {

namespace {

void capture(Screen& s, std::uint64_t t) {
    std::memcpy(s.pixels, framebuffer.pixels, sizeof s.pixels);
    s.backgroundColour = drawing.backgroundColour;
    s.timeMs = t;
}

void capture(State& s, std::uint64_t t) {
    static_cast<ProgramState&>(s) = snapshotProgramState();
    s.drawing = drawing;
    s.timeMs = t;
}

} // namespace

State snapshotState(std::uint64_t timeMs) {
    State s;
    capture(s, timeMs);
    return s;
}

// A lookup by find, so a name the script never shot throws with that name instead of adding an
// empty entry.
const Screen& Scenario::shot(const std::string& name) const {
    auto it = shots.find(name);
    if (it == shots.end()) throw std::runtime_error("no shot named " + name);
    return it->second;
}

const State& Scenario::state(const std::string& name) const {
    auto it = states.find(name);
    if (it == states.end()) throw std::runtime_error("no state named " + name);
    return it->second;
}

namespace {

const HookLambdas& self(void* user_data) { return *static_cast<const HookLambdas*>(user_data); }

} // namespace

// The driver gets function pointers and user_data, so each lambda here captures nothing and finds
// its std::function through self(). The HookLambdas must outlive the run, and a hook left empty
// keeps the default of ScriptHooks.
ScriptHooks HookLambdas::hooks() const {
    ScriptHooks h;
    h.user_data = const_cast<HookLambdas*>(this);
    if (onShot) h.onShot = [](void* d, const std::string& n, std::uint64_t t) { self(d).onShot(n, t); };
    if (onState) h.onState = [](void* d, const std::string& n, std::uint64_t t) { self(d).onState(n, t); };
    if (onSave) h.onSave = [](void* d, const std::string& n, const std::string& t) { self(d).onSave(n, t); };
    if (onQuantum) h.onQuantum = [](void* d, std::uint64_t t) { self(d).onQuantum(t); };
    if (onBeforeQuantum) h.onBeforeQuantum = [](void* d, bool first) { self(d).onBeforeQuantum(first); };
    return h;
}

Scenario runScenario(const std::string& script, int graphicsError) {
    ScriptOptions options;
    options.graphicsError = graphicsError;
    return runScenario(script, options);
}

Scenario runScenario(const std::string& script, ScriptOptions options) {
    Scenario sc;
    options.writeFiles = false;
    HookLambdas hooks;
    // A name used twice in a script keeps the later shot, as operator[] returns the existing
    // entry.
    hooks.onShot = [&](const std::string& name, std::uint64_t t) { capture(sc.shots[name], t); };
    hooks.onState = [&](const std::string& name, std::uint64_t t) { capture(sc.states[name], t); };
    hooks.onQuantum = [&](std::uint64_t t) {
        // Recorded one below the model's counter: 1 is stored as quantum 0.
        sc.quanta.push_back({t, model.currentCycle, static_cast<std::int16_t>(model.quantumInCycle - 1),
                             model.timelineCell, model.runningProcess, model.timelineLabel});
    };
    sc.result = runScript(script, options, hooks.hooks());
    capture(sc.finalScreen, sc.result.timeMs);
    capture(sc.finalState, sc.result.timeMs);
    return sc;
}

const Screen& busyRunScreen() {
    // A static local: the script runs on the first call only, and the returned reference stays
    // valid for later callers.
    static const Scenario sc =
        runScenario("F5 Down Enter F2 Down Down Down Down Down Down Enter Space wait 1500 shot run.png");
    return sc.shot("run.png");
}

} // namespace tempora::test
