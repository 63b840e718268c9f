#include "lesson/lesson_header.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "text/printable.h"

namespace tempora {

// The next line of text, taken off its front; CR, LF and CRLF end a line.
std::string_view takeLine(std::string_view& text) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
        text = {};
    } else {
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return line;
}

namespace {

enum class Part { Note, Task, WatchFor, Answer };

struct PartWord {
    const char* word;
    Part part;
    bool kept; // the word stays in the text (the older lessons' answer line says what it is)
};

// English, Romanian without diacritics and with them (UTF-8).
constexpr PartWord PartWords[] = {
    {"Task:", Part::Task, false},          {"Sarcina:", Part::Task, false},
    {"Sarcin\xC4\x83:", Part::Task, false}, {"Watch for:", Part::WatchFor, false},
    {"Atentie:", Part::WatchFor, false},   {"Aten\xC8\x9Bie:", Part::WatchFor, false},
    {"Aten\xC5\xA3ie:", Part::WatchFor, false}, {"Answer:", Part::Answer, false},
    {"Raspuns:", Part::Answer, false},     {"R\xC4\x83spuns:", Part::Answer, false},
    {"The Run, quantum by quantum:", Part::Answer, true},
};

bool startsWithWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        const unsigned char a = static_cast<unsigned char>(line[k]), b = static_cast<unsigned char>(word[k]);
        if (a < 0x80 && b < 0x80 ? std::tolower(a) != std::tolower(b) : a != b) return false;
    }
    return true;
}

// The text of a comment line: after its '#' and one space.
std::string_view commentText(std::string_view line) {
    std::string_view c = line.substr(line.find('#') + 1);
    if (!c.empty() && c[0] == ' ') c.remove_prefix(1);
    while (!c.empty() && (c.back() == ' ' || c.back() == '\t')) c.remove_suffix(1);
    return c;
}

// A comment's text as a header part shows it (printable), in at most room bytes: past
// them it is cut short with "..." (a backslash only ever starts an escape, which is not
// cut, nor is a letter's bytes).
std::string shownText(std::string_view c, std::size_t room) {
    std::string shown = printable(c, room);
    if (shown.size() <= room) return shown;
    std::size_t cut = room >= 3 ? room - 3 : 0;
    const std::size_t escape = shown.rfind('\\', cut);
    if (escape != std::string::npos && escape + 4 > cut) cut = escape;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown.resize(cut);
    return room >= 3 ? shown + "..." : shown;
}

struct Paragraph {
    Part part = Part::Note;
    std::string text;     // shown, printable
    std::size_t begin = 0, end = 0; // its comment lines as written, in the header's comments
};

void addTo(std::string& part, const std::string& text) {
    if (!part.empty()) part += "\n\n";
    part += text;
}

} // namespace

LessonHeader readLessonHeader(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    LessonHeader h;
    std::vector<Paragraph> paragraphs;
    std::string separators; // blank lines waiting: kept only when a comment follows them
    bool open = false;      // a paragraph is being read
    std::size_t shownBytes = 0; // of the parts so far
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            separators.append(line).append(1, '\n');
            open = false;
            continue;
        }
        if (line[first] != '#') break;
        std::string written = separators;
        written.append(line).append(1, '\n');
        separators.clear();
        std::string_view c = commentText(line);
        if (c.empty()) {
            // A blank comment line ends the paragraph; it belongs to what follows it.
            separators = written;
            open = false;
            continue;
        }
        if (!open) {
            paragraphs.emplace_back();
            paragraphs.back().begin = h.comments.size();
            for (const PartWord& w : PartWords) {
                if (!startsWithWord(c, w.word)) continue;
                paragraphs.back().part = w.part;
                if (!w.kept) {
                    c.remove_prefix(std::string_view(w.word).size());
                    while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
                }
                break;
            }
            open = true;
        } else {
            paragraphs.back().text += '\n';
        }
        // The parts never take more than the lines as written: a megabyte of control
        // bytes, each shown as four characters, reads within the page's heap.
        h.comments += written;
        const std::string shown = shownText(c, h.comments.size() - std::min(h.comments.size(), shownBytes));
        shownBytes += shown.size() + 1;
        paragraphs.back().text += shown;
        paragraphs.back().end = h.comments.size();
    }

    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        Paragraph& p = paragraphs[k];
        if (p.part != Part::Answer && p.part != Part::WatchFor)
            h.commentsWithoutAnswers.append(h.comments, p.begin, p.end - p.begin);
        switch (p.part) {
        case Part::Note:
            if (k == 0) {
                // The first line is the title; the rest of its paragraph a note.
                const std::size_t end = p.text.find('\n');
                h.title = p.text.substr(0, end);
                if (end != std::string::npos) h.notes.push_back(std::move(p.text.erase(0, end + 1)));
            } else {
                h.notes.push_back(std::move(p.text));
            }
            break;
        case Part::Task: addTo(h.task, p.text); break;
        case Part::WatchFor: addTo(h.watchFor, p.text); break;
        case Part::Answer: addTo(h.answer, p.text); break;
        }
    }
    return h;
}

} // namespace tempora
