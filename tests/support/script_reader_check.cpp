/*
 * Reads the same bytes several ways and compares the results. Each pass drains a ScriptReader into
 * a Reading (words, failure, message); the first one is checked against the bounds and then serves
 * as the reference for the others. The check stops at the first broken rule and returns its
 * description.
 */
#include "script_reader_check.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "text/command_line.h"
#include "script/script_language.h"

namespace tempora::test {

namespace {

struct Reading {
    std::vector<ScriptWord> words;
    bool failed = false;
    std::string error;
};

// Stops at the end or at the first error, and keeps the words read before an error, so failing
// scripts can be compared too.
Reading readAll(ScriptReader& reader) {
    Reading r;
    ScriptWord word;
    ScriptReader::Result result;
    while ((result = reader.next(word)) == ScriptReader::Result::Word) r.words.push_back(word);
    r.failed = result == ScriptReader::Result::Error;
    r.error = reader.error();
    return r;
}

// Line numbers count only with sameLines, since words written out one per line stand on other
// lines than in the source.
bool sameWords(const std::vector<ScriptWord>& a, const std::vector<ScriptWord>& b, bool sameLines) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ScriptWord &x = a[i], &y = b[i];
        if (x.kind != y.kind || x.text != y.text || x.name != y.name || x.waitMs != y.waitMs ||
            x.key.charCode != y.key.charCode || x.key.scanCode != y.key.scanCode ||
            (sameLines && x.line != y.line))
            return false;
    }
    return true;
}

// Letters of any language (UTF-8), but nothing that would act rather than show: what
// printable() would escape in it is its backslashes alone.
bool allPrintable(const std::string& s) {
    // Escapes the backslashes by hand and expects printable() to do no more: a\b becomes a\x5cb
    // both ways, while a raw control byte would be escaped by printable() alone and differ.
    std::string backslashes;
    for (char c : s) backslashes += c == '\\' ? std::string("\\x5c") : std::string(1, c);
    return printable(s) == backslashes;
}

// Through a pipe, read by the reader's own buffer; inputs beyond a pipe's room are skipped.
bool readThroughPipe(const std::uint8_t* data, std::size_t size, Reading& out) {
    // The whole input is written before anything reads, on one thread, so a write larger than the
    // pipe holds would block forever.
    if (size > 60000) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const bool written = ::write(fds[1], data, size) == static_cast<ssize_t>(size);
    ::close(fds[1]);
    // The write end is already closed here, so the reader meets the end of the file after the last
    // byte instead of waiting.
    if (written) {
        ScriptReader reader(fds[0], "pipe");
        out = readAll(reader);
    }
    ::close(fds[0]);
    return written;
}

} // namespace

std::string checkScriptReader(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptReader reader(text);
    const Reading first = readAll(reader);

    const std::uint64_t lines = 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    std::uint64_t lastLine = 1;
    for (const ScriptWord& w : first.words) {
        if (w.line < lastLine || w.line > lines) return "line " + std::to_string(w.line) + " out of order";
        lastLine = w.line;
        // Room for two words of full length and one character between them.
        if (w.text.size() > 2 * MaxWordLength + 1) return "a word longer than two words";
        if ((w.kind == ScriptWord::Kind::Shot || w.kind == ScriptWord::Kind::State) &&
            (w.name.empty() || w.name.find('/') != std::string::npos || w.name[0] == '.'))
            return "a file name that is not plain: " + printable(w.name);
    }
    // Failure and message must come together: either one alone makes the two sides differ.
    if (first.failed != !first.error.empty()) return "an error without its message, or the reverse";
    if (first.failed) {
        if (first.error.rfind("line ", 0) != 0) return "an error without its line: " + first.error;
        if (!allPrintable(first.error)) return "a message with raw bytes: " + printable(first.error);
        // The word shown is at most MaxWordLength bytes, each at most four characters.
        if (first.error.size() > 4 * MaxWordLength + 200)
            return "a message of " + std::to_string(first.error.size()) + " bytes";
    }

    ScriptReader again(text);
    (void)readAll(again);
    if (!again.rewind()) return "a text that cannot be rewound";
    const Reading second = readAll(again);
    if (!sameWords(first.words, second.words, true) || first.error != second.error)
        return "a second reading after the rewind differs";

    Reading piped;
    // When the pipe could not be used, readThroughPipe returns false and this comparison is
    // skipped, not failed.
    if (readThroughPipe(data, size, piped) &&
        (!sameWords(first.words, piped.words, true) || first.error != piped.error))
        return "reading through a pipe differs from reading the text";

    if (!first.failed) {
        std::string rewritten;
        for (const ScriptWord& w : first.words) rewritten += w.text + "\n";
        ScriptReader reread(rewritten);
        const Reading third = readAll(reread);
        if (third.failed || !sameWords(first.words, third.words, false))
            return "the words written out again read differently";
    }
    return {};
}

} // namespace tempora::test
