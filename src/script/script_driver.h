// Runs the whole program headless from a key script: shots, state dumps and the trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lesson/lesson_text.h"

namespace tempora {

struct ScriptOptions {
    std::string outDir = ".";  // where shot and state files go
    int graphicsError = 0;     // non-zero: the graphics start fails with this code
    std::string traceFile;     // empty: no trace
    bool writeFiles = true;    // false: only the hooks see what the words write
    int scale = 1;             // shots and recordings: each pixel scale x scale (1 to 8)
    std::optional<Lesson> lesson; // applied after start-up's reset
    std::string lessonFile;    // the file it was read from, which no output may replace
    double speed = 1;          // every delay takes ms / speed of the virtual clock
};

// What a caller of the driver is told as the script runs (the tests' scenarios); each is
// given user_data and may be null.
struct ScriptHooks {
    void* user_data = nullptr;
    // Called with the word's file name when a shot or state is taken (after its file is
    // written).
    void (*onShot)(void* user_data, const std::string& name, std::uint64_t timeMs) = nullptr;
    void (*onState)(void* user_data, const std::string& name, std::uint64_t timeMs) = nullptr;
    // Called with the file name and the lesson text when a save is taken.
    void (*onSave)(void* user_data, const std::string& name, const std::string& text) = nullptr;
    // Called after every quantum of a Run, with the program's time (as at speed 1).
    void (*onQuantum)(void* user_data, std::uint64_t timeMs) = nullptr;
    // Called right before the Run waits for the key that lets a quantum run (first: the
    // wait to begin).
    void (*onBeforeQuantum)(void* user_data, bool first) = nullptr;
};

struct ScriptResult {
    // 0 every word done; 1 the program ended first (an Exit, a failed graphics start);
    // 2 a bad script or option, a script that cannot be read, a file that cannot be written
    int status = 0;
    std::string message;     // why, for status 1 and 2
    std::string console;     // what the program wrote on its console
    std::uint64_t timeMs = 0; // virtual time at the end
};

class ScriptReader;

// Runs the script read by reader; a script that can be read twice is checked whole before
// anything runs.
ScriptResult runScript(ScriptReader& reader, const ScriptOptions& options,
                       const ScriptHooks& hooks = {});
ScriptResult runScript(const std::string& scriptText, const ScriptOptions& options,
                       const ScriptHooks& hooks = {});

} // namespace tempora
