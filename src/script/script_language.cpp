/*
 * Splits a script into words and turns each into a ScriptWord, either a key press or a command
 * with its arguments. Bytes go up through peek(), rawWord() and next(), from a text in memory or a
 * file descriptor behind the same interface, so a piped script is taken as it arrives. final_
 * holds the reader's outcome: once it is End or Error, next() returns it again without reading
 * further, until rewind() starts over. next() also carries state between words: recording_ pairs
 * record with stop, and held_ keeps a word that was read one too early. The functions at the end
 * map words to keys and to headless steps and need no reader.
 */
#include "script/script_language.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "text/printable.h"
#include "platform/key_codes.h"
#include "platform/us_keys.h"

namespace tempora {

namespace {

// Takes digits alone, so a sign, a space or a decimal point is refused. Nine digits at most keep v
// within 32 bits (999999999 is below 4294967295), so the loop needs no overflow check. ms is left
// as it was on failure.
bool parseWaitMs(std::string_view s, std::uint32_t& ms) {
    if (s.empty() || s.size() > 9) return false;
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    ms = v;
    return true;
}

// A file name for shot/state: a plain name in the output folder, never a path elsewhere.
bool plainFileName(std::string_view name, std::string_view extension) {
    // A name that is just the extension, such as ".png", is refused too. Since this also rejects
    // an empty name, front() below has a character to look at.
    if (name.size() <= extension.size() || name.substr(name.size() - extension.size()) != extension)
        return false;
    if (name == "." || name == ".." || name.front() == '.') return false;
    for (char c : name) {
        // The cast keeps bytes of 128 and up, as in UTF-8 names, from counting as negative and so
        // as control characters where char is signed.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    }
    return true;
}

// The words that write a file: the extension their name must have.
struct FileWord {
    const char* word;
    ScriptWord::Kind kind;
    const char* extension;
};

// next() finds both the kind and the required extension here, so a new word that writes one file
// needs a row here and no branch of its own there.
constexpr FileWord fileWords[] = {
    {"shot", ScriptWord::Kind::Shot, ".png"},     {"state", ScriptWord::Kind::State, ".json"},
    {"record", ScriptWord::Kind::Record, ".gif"}, {"chart", ScriptWord::Kind::Chart, ".svg"},
    {"summary", ScriptWord::Kind::Summary, ".csv"}, {"explain", ScriptWord::Kind::Explain, ".txt"},
    {"save", ScriptWord::Kind::Save, ".lesson"},
    {"worksheet", ScriptWord::Kind::Worksheet, ".pdf"}, {"answers", ScriptWord::Kind::Answers, ".pdf"},
};

const FileWord* fileWord(std::string_view text) {
    for (const FileWord& f : fileWords)
        if (text == f.word) return &f;
    return nullptr;
}

struct NamedKey {
    const char* name;
    PcKey key;
};

// Names match exactly, case included. A character code of 0 marks a key that types nothing and is
// known by its scan code alone.
constexpr NamedKey namedKeys[] = {
    {"Up", {0, scan::Up}},
    {"Down", {0, scan::Down}},
    {"Left", {0, scan::Left}},
    {"Right", {0, scan::Right}},
    {"Enter", {charcode::Enter, scan::Enter}},
    {"Esc", {charcode::Esc, scan::Esc}},
    {"Space", {charcode::Space, scan::Space}},
    {"Tab", {charcode::Tab, scan::Tab}},
    {"Backspace", {charcode::Backspace, scan::Backspace}},
    {"Home", {0, scan::Home}},
    {"End", {0, scan::End}},
    {"PgUp", {0, scan::PgUp}},
    {"PgDn", {0, scan::PgDn}},
    {"Ins", {0, scan::Ins}},
    {"Del", {0, scan::Del}},
};

} // namespace

ScriptReader::ScriptReader(std::string_view text) : text_(text), size_(text.size()) {}

// A negative fd_ is what marks a reader over text, so the descriptor given here must be an open
// one.
ScriptReader::ScriptReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

// A text or a regular file can be read twice; a pipe or a terminal cannot, because what was read
// from it is gone.
bool ScriptReader::canRewind() const {
    struct stat st {};
    return fd_ < 0 || (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode));
}

// Compares device and inode rather than names, so another spelling of the path or a hard link is
// still recognised. With followLink false a symbolic link is compared as itself, not as its
// target. A path that does not exist gives false.
bool ScriptReader::isFile(const std::string& path, bool followLink) const {
    struct stat script {}, other {};
    if (fd_ < 0 || ::fstat(fd_, &script) != 0) return false;
    if ((followLink ? ::stat(path.c_str(), &other) : ::lstat(path.c_str(), &other)) != 0) return false;
    return script.st_dev == other.st_dev && script.st_ino == other.st_ino;
}

bool ScriptReader::rewind() {
    // A failed seek returns before any state changes.
    if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) != 0) return false;
    pos_ = 0;
    // For a descriptor, a size of 0 makes the next peek() read again instead of serving the old
    // buffer.
    size_ = fd_ >= 0 ? 0 : text_.size();
    atStart_ = true;
    ended_ = false;
    line_ = 1;
    final_ = Result::Word;
    error_.clear();
    held_ = false;
    recording_ = false;
    return true;
}

// Shows the next byte without consuming it, or -1 at the end or on a read error. Bytes come back
// as 0 to 255, so 0xFF is not mistaken for the end.
int ScriptReader::peek() {
    if (pos_ < size_) return static_cast<unsigned char>(fd_ >= 0 ? buffer_[pos_] : text_[pos_]);
    // Once the end was seen, the descriptor is not read again; a terminal could otherwise ask for
    // more input after its end-of-file.
    if (ended_) return -1;
    if (fd_ < 0) {
        ended_ = true;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n > 0) {
            pos_ = 0;
            size_ = static_cast<std::size_t>(n);
            return static_cast<unsigned char>(buffer_[0]);
        }
        // A signal interrupted the read before any data came; this is not an error.
        if (n < 0 && errno == EINTR) continue;
        ended_ = true;
        if (n < 0) {
            error_ = "cannot read " + printable(name_) + ": " + std::strerror(errno);
            final_ = Result::Error;
        }
        return -1;
    }
}

// Finds the start of the next word and the line it stands on, passing over blanks and comments.
// False means that no word was left or that reading failed; final_ tells which.
bool ScriptReader::rawWord(std::string& text, std::uint64_t& line, bool& tooLong) {
    if (atStart_) {
        atStart_ = false;
        // A byte-order mark, as some editors write at the start of a UTF-8 file.
        static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
        if (peek() == bom[0]) {
            // Its bytes are taken only when all three are there.
            std::string held;
            std::size_t k = 0;
            while (k < 3 && peek() == bom[k]) {
                held += static_cast<char>(bom[k]);
                skip();
                ++k;
            }
            if (k < 3) { // not a mark: the bytes start the first word
                // For example, EF BB followed by 'A' leaves two bytes already consumed, so they
                // are put in front of what wordRest() reads.
                text = held;
                line = line_;
                tooLong = false;
                return wordRest(text, tooLong);
            }
        }
    }
    for (;;) {
        const int c = peek();
        if (c < 0) return false;
        if (c == '\n') {
            ++line_;
            skip();
        } else if (c == ' ' || c == '\t' || c == '\r') {
            skip();
        } else if (c == '#') {
            // The newline stays unread so that the loop above counts it. A '#' starts a comment
            // only where a word could start: in "a#b" it is part of the word.
            for (int d = peek(); d >= 0 && d != '\n'; d = peek()) skip();
        } else {
            text.clear();
            line = line_;
            tooLong = false;
            return wordRest(text, tooLong);
        }
    }
}

bool ScriptReader::wordRest(std::string& text, bool& tooLong) {
    for (int c = peek(); c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n'; c = peek()) {
        // Tested before appending, so a word of exactly MaxWordLength still passes and one byte
        // more sets tooLong. This bounds memory when the input has no blanks.
        if (text.size() == MaxWordLength) { // nothing of the language is so long: stop here
            tooLong = true;
            break;
        }
        text += static_cast<char>(c);
        skip();
    }
    return true;
}

// Storing the result in final_ makes the error last: later calls of next() return it and the
// message stays.
ScriptReader::Result ScriptReader::fail(const std::string& text, std::uint64_t line,
                                        const std::string& reason) {
    error_ = "line " + std::to_string(line) + ", word '" + printable(text) + "': " + reason;
    final_ = Result::Error;
    return final_;
}

ScriptReader::Result ScriptReader::next(ScriptWord& word) {
    if (final_ != Result::Word) return final_;
    std::string text;
    std::uint64_t line = 0;
    bool tooLong = false;
    // The next word as written; false at the end of the input, or on an error.
    auto readRaw = [&] {
        // A word held back by record comes before any new input. Its length was checked when it
        // was first read.
        if (held_) {
            held_ = false;
            text = heldText_;
            line = heldLine_;
            tooLong = false;
        } else if (!rawWord(text, line, tooLong)) {
            // peek() may already have set Error with its message; End must not hide it.
            if (final_ != Result::Error) final_ = Result::End;
            return false;
        }
        return true;
    };
    const auto tooLongWord = [&] {
        return fail(text.substr(0, 32) + "...", line, "longer than any word of the script language");
    };
    if (!readRaw()) return final_;
    if (tooLong) return tooLongWord();

    // Callers pass the same object again, so fields of the previous word are cleared first. A key
    // word relies on this for its kind, which is not set below.
    word = ScriptWord{};
    word.line = line;
    word.text = text;
    const FileWord* file = fileWord(text);
    if (text == "wait" || file) {
        // readRaw() overwrites text and line, so the command's own are kept for messages about it.
        const std::string command = text;
        const std::uint64_t commandLine = line;
        if (!readRaw()) return final_ == Result::Error ? final_ : fail(command, commandLine, "missing argument");
        if (tooLong) return tooLongWord();
        word.text += " " + text;
        if (!file && text == "run") {
            word.kind = ScriptWord::Kind::WaitRun;
        } else if (!file) {
            word.kind = ScriptWord::Kind::Wait;
            if (!parseWaitMs(text, word.waitMs))
                return fail(text, line, "wait needs a number of milliseconds (0 to 999999999) or run");
        } else {
            word.kind = file->kind;
            if (!plainFileName(text, file->extension))
                return fail(text, line, std::string(file->word) + " needs a plain file name ending in " +
                                            file->extension);
            word.name = text;
        }
        if (word.kind == ScriptWord::Kind::Record) {
            if (recording_) return fail(command, commandLine, "a recording is already open (stop ends it)");
            recording_ = true;
            // The speed is optional, so the following word must be read to know whether it belongs
            // here. From a pipe or terminal, record is therefore returned only after that word or
            // the end has arrived.
            if (readRaw()) {
                if (tooLong) return tooLongWord();
                if (text != "speed") { // not part of this word: the next one
                    held_ = true;
                    heldText_ = text;
                    heldLine_ = line;
                } else {
                    const std::uint64_t speedLine = line;
                    if (!readRaw())
                        return final_ == Result::Error ? final_ : fail("speed", speedLine, "missing argument");
                    if (tooLong) return tooLongWord();
                    word.text += " speed " + text;
                    if (!parseSpeed(text, word.speed))
                        return fail(text, line, "speed needs a number from 0.25 to 16");
                }
            } else if (final_ == Result::Error) {
                return final_;
            } else {
                // readRaw() set End, yet the record word itself is complete. With "record a.gif"
                // last in the script, this call returns Word and the next one End.
                final_ = Result::Word; // the end comes with the next call
                ended_ = true;
            }
        }
    } else if (text == "compare") {
        // compare OTHER.lesson NAME.svg: a lesson's path, then the picture's plain name.
        const std::uint64_t commandLine = line;
        if (!readRaw()) return final_ == Result::Error ? final_ : fail("compare", commandLine, "missing argument");
        if (tooLong) return tooLongWord();
        word.text += " " + text;
        const bool controls = std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
        // Unlike the names of written files, this one may contain slashes. 7 is the length of
        // ".lesson", so the bare extension is refused.
        if (text.size() <= 7 || text.compare(text.size() - 7, 7, ".lesson") != 0 || controls)
            return fail(text, line, "compare needs a lesson file ending in .lesson, then a plain file name ending in .svg");
        word.other = text;
        if (!readRaw()) return final_ == Result::Error ? final_ : fail(word.text, commandLine, "missing argument");
        if (tooLong) return tooLongWord();
        word.text += " " + text;
        if (!plainFileName(text, ".svg")) return fail(text, line, "compare needs a plain file name ending in .svg");
        word.kind = ScriptWord::Kind::Compare;
        word.name = text;
    } else if (text == "stop") {
        if (!recording_) return fail(text, line, "stop without a record before it");
        recording_ = false;
        word.kind = ScriptWord::Kind::Stop;
    } else if (std::optional<PcKey> key = keyForWord(text)) {
        word.key = *key;
    } else {
        return fail(text, line, "unknown key word");
    }
    return Result::Word;
}

// On an error, words keeps those read before it; error is set only then.
bool parseScript(std::string_view text, std::vector<ScriptWord>& words, std::string& error) {
    words.clear();
    ScriptReader reader(text);
    ScriptWord word;
    ScriptReader::Result r;
    while ((r = reader.next(word)) == ScriptReader::Result::Word) words.push_back(std::move(word));
    if (r == ScriptReader::Result::Error) {
        error = reader.error();
        return false;
    }
    return true;
}

std::optional<PcKey> keyForWord(std::string_view word) {
    if (word.size() == 1) {
        char c = word[0];
        // Space and control characters are excluded here; the space key is written "Space".
        if (c > ' ' && c < 127) return usKeyForCharacter(c);
        return std::nullopt;
    }
    for (const NamedKey& k : namedKeys) {
        if (word == k.name) return k.key;
    }
    if (word.size() >= 2 && word[0] == 'F') {
        int n = 0;
        for (char c : word.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
            // Leaving as soon as n passes 12 also keeps a long row of digits from overflowing it.
            if (n > 12) return std::nullopt;
        }
        // Refuses "F0" and forms with a leading zero such as "F05".
        if (word[1] == '0' || n < 1) return std::nullopt;
        // F1 to F10 have consecutive scan codes, so F7 is F1 + 6; F11 and F12 lie elsewhere.
        if (n <= 10) return PcKey{0, static_cast<std::uint8_t>(scan::F1 + n - 1)};
        return PcKey{0, n == 11 ? scan::F11 : scan::F12};
    }
    for (const char* prefix : {"Ctrl+", "Alt+"}) {
        std::size_t len = std::strlen(prefix);
        if (word.size() != len + 1 || word.substr(0, len) != prefix) continue;
        char c = word[len];
        bool letter = std::isalpha(static_cast<unsigned char>(c));
        bool digit = std::isdigit(static_cast<unsigned char>(c));
        if (!letter && !digit) return std::nullopt;
        // Ctrl+C and Ctrl+c give the same key, with character code 'c' - 'a' + 1 = 3.
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::optional<PcKey> k = usKeyForCharacter(lower);
        if (!k) return std::nullopt;
        // Ctrl+letter types 1..26; Alt combinations and Ctrl+digit type nothing.
        k->charCode = (prefix[0] == 'C' && letter) ? static_cast<std::uint8_t>(lower - 'a' + 1) : 0;
        return k;
    }
    return std::nullopt;
}

bool readsQuanta(ScriptWord::Kind kind) {
    return kind == ScriptWord::Kind::Chart || kind == ScriptWord::Kind::Explain || kind == ScriptWord::Kind::Compare;
}

HeadlessStep headlessStep(const ScriptWord& word) {
    switch (word.kind) {
    case ScriptWord::Kind::Key:
        return {HeadlessStep::Kind::Key, word.key, 0};
    case ScriptWord::Kind::Wait:
        return {HeadlessStep::Kind::Wait, {}, word.waitMs};
    case ScriptWord::Kind::WaitRun: // the driver waits for the Run itself
        return {HeadlessStep::Kind::Wait, {}, 0};
    default:
        // Words that press no key and take no time still get a step, which keeps their place in
        // the order.
        return {HeadlessStep::Kind::Mark, {}, 0};
    }
}

// Gives one step per word in the same order, so steps[i] belongs to words[i].
std::vector<HeadlessStep> headlessSteps(const std::vector<ScriptWord>& words) {
    std::vector<HeadlessStep> steps;
    steps.reserve(words.size());
    for (const ScriptWord& w : words) steps.push_back(headlessStep(w));
    return steps;
}

} // namespace tempora
