// The script language of tempora-script: words separated by blanks or line ends, `#`
// starts a comment. A key word types one key; `wait MS`, `shot NAME.png` and
// `state NAME.json` move the virtual time and take pictures and state dumps;
// `record NAME.gif [speed X]` ... `stop` records what the program shows, `chart NAME.svg`
// and `summary NAME.csv` write the schedule of the quanta run so far; `save NAME.lesson`
// writes the configuration as a lesson.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/key_queue.h"

namespace tempora {

struct ScriptWord {
    enum class Kind { Key, Wait, Shot, State, Record, Stop, Chart, Summary, Save };
    Kind kind;
    PcKey key;            // Kind::Key
    std::uint32_t waitMs; // Kind::Wait
    std::string name;     // the file of Shot, State, Record, Chart, Summary, Save
    int line;
    std::string text; // the word as written, for messages
    double speed = 1; // Kind::Record: how much faster than the program the GIF plays
};

// The speeds a recording may play at.
constexpr double MinRecordSpeed = 0.25;
constexpr double MaxRecordSpeed = 16;

// Parses a script; on failure returns false with "line L, word 'W': reason" in error.
bool parseScript(std::string_view text, std::vector<ScriptWord>& words, std::string& error);

// A key word ("F5", "Enter", "c", "C", "Ctrl+X", "Alt+3", ...): the codes that key gives
// in the window on a US layout; nullopt for anything else.
std::optional<PcKey> keyForWord(std::string_view word);

// What the headless backend carries out for the words, one step per word, in order:
// every word that writes a file (and stop) becomes a mark.
std::vector<HeadlessStep> headlessSteps(const std::vector<ScriptWord>& words);

} // namespace tempora
