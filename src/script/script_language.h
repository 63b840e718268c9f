// The script language of tempora-script: words separated by blanks or line ends, `#`
// starts a comment. A key word types one key; `wait MS`, `wait run`, `shot NAME.png` and
// `state NAME.json` move the virtual time and take pictures and state dumps;
// `record NAME.gif [speed X]` ... `stop` records what the program shows, `chart NAME.svg`
// and `summary NAME.csv` write the schedule of the quanta run so far, `explain NAME.txt`
// why each of them ran; `save NAME.lesson`
// writes the configuration as a lesson; `worksheet NAME.pdf` and `answers NAME.pdf` print it
// as a handout with an empty timeline, and with the timeline of the latest Run;
// `compare OTHER.lesson NAME.svg` draws the latest Run against the whole Run of another lesson.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/key_queue.h"

namespace tempora {

struct ScriptWord {
    enum class Kind { Key, Wait, WaitRun, Shot, State, Record, Stop, Chart, Summary, Explain, Compare, Save, Worksheet, Answers };
    Kind kind = Kind::Key;
    PcKey key{};              // Kind::Key
    std::uint32_t waitMs = 0; // Kind::Wait
    std::string name;         // the file of the words that write one
    std::uint64_t line = 0;
    std::string text; // the word as written, for messages (through printable)
    double speed = 1; // Kind::Record: how much faster than the program the GIF plays (parseSpeed)
    std::string other; // Kind::Compare: the lesson file the Run is compared with, as written
};

// Longer than any word of the language (a file name included): such a word is an error.
constexpr std::size_t MaxWordLength = 256;

// Reads a script word by word, from a text or a file descriptor, holding one word at a
// time: memory does not grow with the script. A UTF-8 byte-order mark at its start is
// skipped.
class ScriptReader {
  public:
    enum class Result { Word, End, Error };

    explicit ScriptReader(std::string_view text);
    // Reads fd (not closed here); name is what messages call it.
    ScriptReader(int fd, std::string name);

    // The next word. On Error, error() says why: "line L, word 'W': reason" for a bad
    // word, "cannot read NAME: reason" when reading failed. After End or Error, the same
    // again.
    Result next(ScriptWord& word);
    const std::string& error() const { return error_; }

    // Whether the input can be read again from its start: a text or a regular file, not
    // a pipe, a terminal or a device.
    bool canRewind() const;
    // Back to the start, for a second reading; false when that failed.
    bool rewind();
    // What messages call the input.
    const std::string& name() const { return name_; }
    // True when path names the file being read (following a symbolic link at path, or not).
    bool isFile(const std::string& path, bool followLink) const;

  private:
    // The next byte, or -1 at the end or on a read error.
    int peek();
    void skip() { ++pos_; }
    // The next word as written, without its meaning; false at the end. Reading stops after
    // MaxWordLength bytes of one word, with `tooLong` set.
    bool rawWord(std::string& text, std::uint64_t& line, bool& tooLong);
    // The rest of a word begun in text, up to the next blank or line end.
    bool wordRest(std::string& text, bool& tooLong);
    Result fail(const std::string& text, std::uint64_t line, const std::string& reason);

    std::string_view text_; // when reading from memory
    int fd_ = -1;
    std::string name_;
    char buffer_[65536];
    std::size_t pos_ = 0, size_ = 0;
    bool atStart_ = true;
    bool ended_ = false; // the input is over
    std::uint64_t line_ = 1;
    Result final_ = Result::Word; // End or Error once reached
    std::string error_;
    bool held_ = false; // a word read ahead (after a record) and not yet taken
    std::string heldText_;
    std::uint64_t heldLine_ = 0;
    bool recording_ = false; // between record and stop
};

// Parses a whole script; on failure returns false with "line L, word 'W': reason" in error.
bool parseScript(std::string_view text, std::vector<ScriptWord>& words, std::string& error);

// A key word ("F5", "Enter", "c", "C", "Ctrl+X", "Alt+3", ...): the codes that key gives
// in the window on a US layout; nullopt for anything else.
std::optional<PcKey> keyForWord(std::string_view word);

// Whether the word reads every record of the quanta run so far: chart, explain and compare
// (a summary needs only the running totals).
bool readsQuanta(ScriptWord::Kind kind);

// What the headless backend carries out for a word, and for the words in order: every
// word that writes a file (and stop) becomes a mark.
HeadlessStep headlessStep(const ScriptWord& word);
std::vector<HeadlessStep> headlessSteps(const std::vector<ScriptWord>& words);

} // namespace tempora
