/*
 * Turns script text into ScriptWords and these into steps for the headless backend. parseScript
 * first splits the text into raw words with their line numbers, then reads them in order, letting
 * a word such as wait or record take its arguments from the raw words after it; what is not a
 * command goes to keyForWord. The first error ends the parse, so a bad script is refused before
 * the program starts. headlessSteps then keeps words and steps index for index, which runScript
 * uses to get from a mark back to its word.
 */
#include "script_language.h"

#include <cctype>
#include <cstring>

#include "platform/key_codes.h"
#include "platform/us_keys.h"

namespace tempora {

namespace {

// Nine digits at most, so the largest value, 999999999, fits 32 bits and the loop cannot overflow.
// ms is written on success alone.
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
    // The name must be longer than its extension, so "a.png" passes and ".png" does not; this also
    // makes front() below valid. The comparison is case-sensitive.
    if (name.size() <= extension.size() || name.substr(name.size() - extension.size()) != extension)
        return false;
    if (name == "." || name == ".." || name.front() == '.') return false;
    for (char c : name) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and be
        // refused as control characters.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    }
    return true;
}

// "speed X" of a recording: a plain decimal number in range.
bool parseSpeed(std::string_view s, double& speed) {
    // Takes forms such as "2", ".5" and "5.", but no sign or exponent. speed is set before the
    // range is checked, so it means nothing after a false return.
    if (s.empty() || s.size() > 8) return false;
    double whole = 0, part = 0, unit = 1;
    bool point = false, digits = false;
    for (char c : s) {
        // A second point fails this test and is no digit either, so it ends in the refusal below.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            // unit shrinks before it is used: for "2.25" the digits after the point add 0.2 and
            // then 0.05.
            if (point) part += (unit /= 10) * (c - '0');
            else whole = whole * 10 + (c - '0');
        } else {
            return false;
        }
    }
    speed = whole + part;
    return digits && speed >= MinRecordSpeed && speed <= MaxRecordSpeed;
}

// The words that write a file: the extension their name must have.
struct FileWord {
    const char* word;
    ScriptWord::Kind kind;
    const char* extension;
};

// A new file word needs a row here, a Kind, and a case in runScript's snapshot lambda, where a
// kind without one does nothing.
constexpr FileWord fileWords[] = {
    {"shot", ScriptWord::Kind::Shot, ".png"},     {"state", ScriptWord::Kind::State, ".json"},
    {"record", ScriptWord::Kind::Record, ".gif"}, {"chart", ScriptWord::Kind::Chart, ".svg"},
    {"summary", ScriptWord::Kind::Summary, ".csv"}, {"save", ScriptWord::Kind::Save, ".lesson"},
};

// The result points into the constant table; null means the word takes no file name.
const FileWord* fileWord(std::string_view text) {
    for (const FileWord& f : fileWords)
        if (text == f.word) return &f;
    return nullptr;
}

struct NamedKey {
    const char* name;
    PcKey key;
};

// The first code is the character typed, 0 for keys that type none; the second is the scan code.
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

// words is cleared once the text is split, and after a failure holds the words read before the bad
// one. error is written on failure alone.
bool parseScript(std::string_view text, std::vector<ScriptWord>& words, std::string& error) {
    struct RawWord {
        std::string text;
        int line;
    };
    std::vector<RawWord> raw;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Stops at the newline without taking it, so that the branch above counts the line. A
            // # inside a word does not get here: "c#x" is one word.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else {
            std::size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
                   text[i] != '\n')
                ++i;
            raw.push_back({std::string(text.substr(start, i - start)), line});
        }
    }

    auto fail = [&](const RawWord& w, const std::string& reason) {
        error = "line " + std::to_string(w.line) + ", word '" + w.text + "': " + reason;
        return false;
    };

    words.clear();
    // Checks record and stop as pairs in script order. A record still open at the end is accepted,
    // as runScript finishes it.
    bool recording = false;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const RawWord& w = raw[k];
        // Starts out as a key; the branches below change the kind for other words.
        ScriptWord word{ScriptWord::Kind::Key, {}, 0, {}, w.line, w.text};
        const FileWord* file = fileWord(w.text);
        if (w.text == "wait" || file) {
            if (k + 1 >= raw.size()) return fail(w, "missing argument");
            // The next raw word is taken as the argument whatever it is, so "wait F5" fails on F5
            // instead of typing it.
            const RawWord& arg = raw[++k];
            word.text += " " + arg.text;
            if (!file) {
                word.kind = ScriptWord::Kind::Wait;
                if (!parseWaitMs(arg.text, word.waitMs))
                    return fail(arg, "wait needs a number of milliseconds (0 to 999999999)");
            } else {
                word.kind = file->kind;
                if (!plainFileName(arg.text, file->extension))
                    return fail(arg, std::string(file->word) + " needs a plain file name ending in " +
                                         file->extension);
                word.name = arg.text;
            }
            if (word.kind == ScriptWord::Kind::Record) {
                if (recording) return fail(w, "a recording is already open (stop ends it)");
                recording = true;
                // Looks ahead without consuming, so another word stays for the next round. In
                // "record a.gif speed 2" k goes from 0 to 3 and the loop then moves on to 4.
                if (k + 1 < raw.size() && raw[k + 1].text == "speed") {
                    const RawWord& speedWord = raw[++k];
                    if (k + 1 >= raw.size()) return fail(speedWord, "missing argument");
                    const RawWord& value = raw[++k];
                    word.text += " speed " + value.text;
                    if (!parseSpeed(value.text, word.speed))
                        return fail(value, "speed needs a number from 0.25 to 16");
                }
            }
        } else if (w.text == "stop") {
            if (!recording) return fail(w, "stop without a record before it");
            recording = false;
            word.kind = ScriptWord::Kind::Stop;
        } else if (std::optional<PcKey> key = keyForWord(w.text)) {
            word.key = *key;
        } else {
            return fail(w, "unknown key word");
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::optional<PcKey> keyForWord(std::string_view word) {
    // One-character words come first, so "F" is the letter key and not the start of a function
    // key. A blank separates words, hence the name Space.
    if (word.size() == 1) {
        char c = word[0];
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
            // Tested after each digit, so a long number cannot overflow n.
            if (n > 12) return std::nullopt;
        }
        // Refuses "F0" and leading zeros such as "F05".
        if (word[1] == '0' || n < 1) return std::nullopt;
        // F1 to F10 have consecutive scan codes, so F5 is scan::F1 + 4; F11 and F12 lie apart.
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
        // Ctrl+C and Ctrl+c are the same key. The lookup supplies the scan code and just the
        // character code is replaced: 'c' - 'a' + 1 gives 3.
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::optional<PcKey> k = usKeyForCharacter(lower);
        if (!k) return std::nullopt;
        // Ctrl+letter types 1..26; Alt combinations and Ctrl+digit type nothing.
        k->charCode = (prefix[0] == 'C' && letter) ? static_cast<std::uint8_t>(lower - 'a' + 1) : 0;
        return k;
    }
    return std::nullopt;
}

std::vector<HeadlessStep> headlessSteps(const std::vector<ScriptWord>& words) {
    std::vector<HeadlessStep> steps;
    steps.reserve(words.size());
    for (const ScriptWord& w : words) {
        switch (w.kind) {
        case ScriptWord::Kind::Key:
            steps.push_back({HeadlessStep::Kind::Key, w.key, 0});
            break;
        case ScriptWord::Kind::Wait:
            steps.push_back({HeadlessStep::Kind::Wait, {}, w.waitMs});
            break;
        // A mark does nothing to the program's input; it keeps the index in line with words.
        default:
            steps.push_back({HeadlessStep::Kind::Mark, {}, 0});
            break;
        }
    }
    return steps;
}

} // namespace tempora
