// The headless backend: the framebuffer in memory, keys from a script, a virtual clock.
//
// Script words are carried out in order as virtual time passes. Keys go into the key
// queue at their time; `wait MS` moves the script's time on; a shot or state word is
// taken at the first poll or delay, at or after its time, that finds the queue empty.
// The clock moves by every delay and by 1 ms for every poll that finds the queue empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "key_queue.h"

namespace tempora {

struct ScriptWord {
    enum class Kind { Key, Wait, Shot, State };
    Kind kind;
    PcKey key;            // Kind::Key
    std::uint32_t waitMs; // Kind::Wait
    std::string name;     // Kind::Shot, Kind::State: the file name
    int line;
    std::string text; // the word as written, for messages
};

// Parses a script; on failure returns false with "line L, word 'W': reason" in error.
bool parseScript(std::string_view text, std::vector<ScriptWord>& words, std::string& error);

class HeadlessBackend : public Backend {
public:
    // Called for a Shot or State word at the moment it is taken.
    using SnapshotHook = std::function<void(const ScriptWord& word, std::uint64_t timeMs)>;

    HeadlessBackend(std::vector<ScriptWord> words, int graphicsError, SnapshotHook snapshot);

    int start() override;
    void stop() override;
    void beforePoll(bool idle) override;
    void emptyPoll() override;
    void delay(std::uint16_t ms) override;
    void consoleLine(std::string_view line) override;

    std::uint64_t now() const { return now_; }
    // True once every word has been carried out (a final wait included).
    bool allWordsDone() const;
    // The first word not carried out, or nullptr.
    const ScriptWord* firstPendingWord() const;
    const std::string& consoleOutput() const { return console_; }

private:
    // Carries out the words whose time has come by `limit`.
    void feed(std::uint64_t limit);

    std::vector<ScriptWord> words_;
    std::size_t next_ = 0;
    std::uint64_t scriptTime_ = 0;
    std::uint64_t now_ = 0;
    int graphicsError_;
    SnapshotHook snapshot_;
    std::string console_;
};

} // namespace tempora
