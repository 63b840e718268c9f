// Index:
//   Reader         one line at a time into a Lesson, every fault with its line
//   checkLesson    the limits that need the whole file (counts, cycles, requests), the warnings
//   readLesson     the lines, then the whole file, the messages in line order
//   lessonText     the model and the bodies' requests written back as a lesson
//   headedLessonText, savedLessonText  what a save writes, keeping the teacher's header
#include "lesson/lesson_text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/printable.h"
#include "run/run.h"

namespace tempora {

namespace {

constexpr int MaxCycles = 5, MaxQuanta = 9, MaxProduct = 15, MaxSlotQuanta = 9;
constexpr std::size_t MaxLessonBytes = 1 << 20;

struct Fault {
    std::size_t line;
    std::string what;
};

// The messages a reading gives at most, the rest counted in one line ("and 3 more"): a
// megabyte of faulty lines is read in bounded memory, and the page's heap is 16 MiB.
constexpr std::size_t MostMessages = 50;
// The part of a lesson's name its messages repeat (a name from the page's address can be
// any length).
constexpr std::size_t MostNameBytes = 1024;

// Faults (or warnings) in line order (on one line, in the order found), the first
// MostMessages kept and the rest counted.
class FaultList {
public:
    void push_back(Fault f) {
        if (kept_.size() == MostMessages && f.line >= kept_.back().line) {
            ++more_;
            return;
        }
        auto at = std::upper_bound(kept_.begin(), kept_.end(), f.line,
                                   [](std::size_t line, const Fault& k) { return line < k.line; });
        kept_.insert(at, std::move(f));
        if (kept_.size() > MostMessages) {
            kept_.pop_back();
            ++more_;
        }
    }
    const std::vector<Fault>& kept() const { return kept_; }
    std::size_t more() const { return more_; }
    bool empty() const { return kept_.empty(); }

private:
    std::vector<Fault> kept_;
    std::size_t more_ = 0;
};

// "12" -> 12; false for anything but 1 to 4 digits.
bool smallNumber(std::string_view s, std::int16_t& v) {
    if (s.empty() || s.size() > 4) return false;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    v = static_cast<std::int16_t>(n);
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string quoted(std::string_view s) {
    // A word is quoted whole only up to a length a message can carry.
    std::string w(s.substr(0, 40));
    if (s.size() > 40) w += "...";
    // Appended, not concatenated: GCC 12 at -O3 warns falsely (-Wrestrict) on the sum.
    std::string out(1, '\'');
    out += printable(w);
    out += '\'';
    return out;
}

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// One key word in its two forms: today's and the screen's Romanian.
struct KeyWord {
    const char* english;
    const char* romanian;
};
constexpr KeyWord Cycles{"cycles", "cicluri"}, Quanta{"quanta", "cuante"}, Cycle{"cycle", "ciclu"},
    Repaus{"repaus", "repaus"}, Priority{"priority", "prioritate"}, Mode{"mode", "mod"},
    Request{"request", "primitiva"};

bool is(const std::string& word, const KeyWord& k) {
    return word == k.english || word == k.romanian;
}

class Reader {
public:
    explicit Reader(Lesson& lesson) : l_(lesson) {}

    // Whether a count line was refused: the checks of the whole file that need it are left out.
    bool cyclesFaulty = false, quantaFaulty = false; // a count line the file got wrong
    bool cycleFaulty[TableCycles] = {};

    // Returns a fault's text, or "" when the line is fine.
    std::string line(std::size_t n, std::string_view text) {
        n_ = n;
        std::vector<std::string_view> w = wordsOf(text.substr(0, text.find('#')));
        if (w.empty()) return "";
        const std::string_view given = w[0];
        const std::string word = lower(given);
        w.erase(w.begin());
        std::string e;
        if (is(word, Cycles)) {
            e = count(l_.cyclesLine, word, w, MaxCycles, l_.cycles);
            cyclesFaulty |= !e.empty();
        } else if (is(word, Quanta)) {
            e = count(l_.quantaLine, word, w, MaxQuanta, l_.quanta);
            quantaFaulty |= !e.empty();
        } else if (is(word, Cycle)) {
            e = cycle(word, w);
        } else if (is(word, Repaus)) {
            e = processes(l_.repausLine, word, w, 1, 10, true, l_.repaus);
        } else if (is(word, Priority)) {
            e = processes(l_.priorityLine, word, w, BaseProcess + 1, 10, false, l_.priority);
        } else if (is(word, Mode)) {
            e = mode(word, w);
        } else if (is(word, Request)) {
            e = request(word, w);
        } else {
            e = "unknown word " + quoted(given) +
                " (the words are cycles, quanta, cycle, repaus, priority, mode, request; or "
                "cicluri, cuante, ciclu, prioritate, mod, primitiva)";
        }
        return e;
    }

private:
    std::string once(int& at, const std::string& word) {
        if (at != 0) return word + " is given twice (first on line " + std::to_string(at) + ")";
        at = static_cast<int>(n_);
        return "";
    }

    std::string count(int& at, const std::string& word, const std::vector<std::string_view>& w, int hi,
                      std::int16_t& value) {
        if (std::string e = once(at, word); !e.empty()) return e;
        const std::string range = "1 to " + std::to_string(hi);
        if (w.size() != 1) return word + " needs one number from " + range;
        std::int16_t v;
        if (!smallNumber(w[0], v)) return quoted(w[0]) + " is not a number";
        if (v < 1 || v > hi) return word + " must be from " + range + ", not " + std::to_string(v);
        value = v;
        return "";
    }

    std::string cycle(const std::string& word, std::vector<std::string_view> w) {
        // "cycle 1: ..." with the colon on the number or on its own.
        const std::string form = word + " needs its number and a colon: " + word + " 0: 2/1 5/1";
        if (w.empty()) return form;
        std::string_view number = w[0];
        if (!number.empty() && number.back() == ':') {
            number.remove_suffix(1);
            w.erase(w.begin());
        } else if (w.size() >= 2 && w[1] == ":") {
            w.erase(w.begin(), w.begin() + 2);
        } else {
            return form;
        }
        std::int16_t c;
        if (!smallNumber(number, c)) return quoted(number) + " is not a cycle number";
        if (c >= TableCycles) return word + " " + std::to_string(c) + " does not exist (cycles are 0 to 4)";
        if (l_.cycleLine[c] != 0)
            return word + " " + std::to_string(c) + " is given twice (first on line " +
                   std::to_string(l_.cycleLine[c]) + ")";
        l_.cycleLine[c] = static_cast<int>(n_);
        std::string e = slots(c, w);
        if (!e.empty()) {
            cycleFaulty[c] = true;
            l_.slots[c].clear();
            return word + " " + std::to_string(c) + ": " + e;
        }
        return "";
    }

    std::string slots(int c, const std::vector<std::string_view>& w) {
        if (w.size() > static_cast<std::size_t>(TableSlots))
            return "more than " + std::to_string(TableSlots) + " slots";
        for (std::string_view slot : w) {
            std::size_t slash = slot.find('/');
            LessonSlot s{};
            std::string_view p = slot.substr(0, slash);
            std::string_view q = slash == std::string_view::npos ? std::string_view() : slot.substr(slash + 1);
            bool empty = p == "-";
            if (slash == std::string_view::npos || (!empty && !smallNumber(p, s.process)) ||
                !smallNumber(q, s.quanta))
                return quoted(slot) + " is not process/quanta (as in 2/1)";
            if (!empty && (s.process < 1 || s.process > BaseProcess))
                return quoted(slot) + ": a slot holds a process from 1 to 5 (or - for none)";
            if (s.quanta > MaxSlotQuanta)
                return quoted(slot) + ": a slot has at most " + std::to_string(MaxSlotQuanta) + " quanta";
            l_.slots[c].push_back(s);
        }
        return "";
    }

    std::string processes(int& at, const std::string& word, const std::vector<std::string_view>& w,
                          int lo, int hi, bool sleep, std::vector<std::int16_t>& out) {
        if (std::string e = once(at, word); !e.empty()) return e;
        std::vector<std::int16_t> taken;
        for (std::string_view s : w) {
            std::int16_t p;
            if (!smallNumber(s, p)) return quoted(s) + " is not a process number";
            if (sleep && p == BaseProcess)
                return "the base process 5 is always active; it cannot be in Repaus";
            if (p < lo || p > hi)
                return word + " takes processes " + std::to_string(lo) + " to " + std::to_string(hi) +
                       ", not " + std::to_string(p);
            for (std::int16_t earlier : taken)
                if (earlier == p) return "process " + std::to_string(p) + " is given twice";
            taken.push_back(p);
        }
        out = taken;
        return "";
    }

    std::string mode(const std::string& word, const std::vector<std::string_view>& w) {
        if (std::string e = once(l_.modeLine, word); !e.empty()) return e;
        const std::string m = w.size() == 1 ? lower(w[0]) : std::string();
        if (m != "automatic" && m != "automat" && m != "manual")
            return word + " is automatic (automat) or manual";
        l_.automatic = m != "manual";
        return "";
    }

    // request C.Q P CODE TARGET
    std::string request(const std::string& word, const std::vector<std::string_view>& w) {
        if (w.size() != 4)
            return word + " needs a cycle.quantum, a process, a code and a target: " + word +
                   " 1.0 1 1 3";
        LessonRequest r{};
        r.line = static_cast<int>(n_);
        const std::size_t dot = w[0].find('.');
        if (dot == std::string_view::npos || !smallNumber(w[0].substr(0, dot), r.cycle) ||
            !smallNumber(w[0].substr(dot + 1), r.quantum))
            return word + ": " + quoted(w[0]) + " is not cycle.quantum (as in 0.1)";
        if (r.cycle >= TableCycles) return word + ": cycle " + std::to_string(r.cycle) + " does not exist (cycles are 0 to 4)";
        if (r.quantum >= MaxQuanta)
            return word + ": quantum " + std::to_string(r.quantum) + " does not exist (quanta are 0 to 8)";
        auto process = [&](std::string_view s, const char* what, std::int16_t& p) {
            if (!smallNumber(s, p)) return quoted(s) + " is not a process number";
            if (p < 1 || p > ProcessCount)
                return std::string(what) + " is a process from 1 to 10, not " + std::to_string(p);
            return std::string();
        };
        if (std::string e = process(w[1], "the process", r.process); !e.empty()) return word + ": " + e;
        if (!smallNumber(w[2], r.code) || (r.code != 1 && r.code != 2 && r.code != 4))
            return word + ": the code is 1, 2 or 4, not " + quoted(w[2]);
        if (std::string e = process(w[3], "the target", r.target); !e.empty()) return word + ": " + e;
        for (const LessonRequest& earlier : l_.requests)
            if (earlier.cycle == r.cycle && earlier.quantum == r.quantum && earlier.process == r.process)
                return word + " " + std::to_string(r.cycle) + "." + std::to_string(r.quantum) +
                       " of process " + std::to_string(r.process) + " is given twice (first on line " +
                       std::to_string(earlier.line) + ")";
        l_.requests.push_back(r);
        return "";
    }

    Lesson& l_;
    std::size_t n_ = 0;
};

// The row the model holds for cycle c once the lesson is applied.
std::vector<LessonSlot> effectiveRow(const Lesson& l, int c) {
    if (l.cycleLine[c] != 0) return l.slots[c];
    if (c == 0) return {{BaseProcess, 1}}; // start-up's table
    return {};
}

// Whether a Run gets through a cycle of this row: a slot starts when the quanta of the
// slots before it are used up, and the cycle ends when that happens exactly at `quanta`.
bool runEndsCycle(const std::vector<LessonSlot>& row, int quanta) {
    int switchAt = 0, slot = 0;
    for (int quantum = 0; quantum < quanta; ++quantum) {
        if (quantum == switchAt && slot < TableSlots) {
            switchAt += slot < static_cast<int>(row.size()) ? row[slot].quanta : 0;
            ++slot;
        }
    }
    return switchAt == quanta;
}

// What the editors would not have made of a cycle, or "".
std::string oddity(const Lesson& l, int c) {
    const std::vector<LessonSlot> row = effectiveRow(l, c);
    int sum = 0;
    for (const LessonSlot& s : row) sum += s.quanta;
    if (sum != l.quanta)
        return "the quanta add up to " + std::to_string(sum) + ", not " + std::to_string(l.quanta) +
               (runEndsCycle(row, l.quanta) ? "; as written, the Run ends the cycle after " +
                                                  std::to_string(l.quanta) + " quanta"
                                            : "; as written, the Run never ends this cycle");
    // The quanta add up, yet a slot without quanta can leave the cycle short of its end.
    const std::string ending = runEndsCycle(row, l.quanta) ? "" : "; as written, the Run never ends this cycle";
    for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k].process == 0)
            return "slot " + std::to_string(k) + " has no process; the base process stands in" + ending;
        if (row[k].quanta == 0) return "slot " + std::to_string(k) + " has no quanta" + ending;
    }
    return "";
}

// The limits that need the whole file. Checks that need a count the file got wrong are
// left out, so one mistake gives one message; those that need only the other count still
// run, so every fault comes out at once.
void checkLesson(const Lesson& l, const Reader& reader, FaultList& faults, FaultList& warnings) {
    if (reader.cyclesFaulty && reader.quantaFaulty) return;
    const std::size_t sizeLine = static_cast<std::size_t>(std::max(l.cyclesLine, l.quantaLine));
    const bool bothCounts = !reader.cyclesFaulty && !reader.quantaFaulty;
    const bool sizeFits = l.cycles * l.quanta <= MaxProduct;
    if (bothCounts && !sizeFits)
        faults.push_back({sizeLine, "cycles times quanta is " + std::to_string(l.cycles * l.quanta) +
                                        "; at most " + std::to_string(MaxProduct)});
    for (int c = reader.cyclesFaulty ? TableCycles : l.cycles; c < TableCycles; ++c) {
        if (l.cycleLine[c] != 0)
            faults.push_back({static_cast<std::size_t>(l.cycleLine[c]),
                              "cycle " + std::to_string(c) + " is beyond the cycles (" +
                                  std::to_string(l.cycles) + ": cycle 0 to " +
                                  std::to_string(l.cycles - 1) + ")"});
    }
    for (const LessonRequest& r : l.requests) {
        const std::string at = "request " + std::to_string(r.cycle) + "." + std::to_string(r.quantum) + ": ";
        if (r.cycle >= l.cycles && !reader.cyclesFaulty)
            faults.push_back({static_cast<std::size_t>(r.line),
                              at + "cycle " + std::to_string(r.cycle) + " is beyond the cycles (" +
                                  std::to_string(l.cycles) + ": cycle 0 to " +
                                  std::to_string(l.cycles - 1) + ")"});
        else if (r.quantum >= l.quanta && !reader.quantaFaulty)
            faults.push_back({static_cast<std::size_t>(r.line),
                              at + "quantum " + std::to_string(r.quantum) + " is beyond the quanta (" +
                                  std::to_string(l.quanta) + ": quantum 0 to " +
                                  std::to_string(l.quanta - 1) + ")"});
    }
    if (!bothCounts || !sizeFits) return;
    for (int c = 0; c < l.cycles; ++c) {
        if (reader.cycleFaulty[c]) continue;
        std::string odd = oddity(l, c);
        if (odd.empty()) continue;
        if (l.cycleLine[c] != 0)
            warnings.push_back({static_cast<std::size_t>(l.cycleLine[c]),
                                "cycle " + std::to_string(c) + ": " + odd});
        else
            warnings.push_back({sizeLine, "cycle " + std::to_string(c) + " is not given: " + odd});
    }
}

// "12-lesson" of "some/folder/12-lesson.lesson".
std::string titleOf(const std::string& name) {
    std::string t = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    const std::string extension = ".lesson";
    if (t.size() > extension.size() && t.compare(t.size() - extension.size(), extension.size(), extension) == 0)
        t.resize(t.size() - extension.size());
    return printable(t);
}

// One message of a lesson's reading, and whether it is only a warning.
struct Message {
    std::string text;
    bool warning;
};

// A text that starts with a UTF-16 byte-order mark, as UTF-8: an editor's "Unicode" file
// reads as the same lesson here as in a browser, which follows the mark too. False when it
// is not well-formed UTF-16.
bool fromUtf16(std::string_view text, std::string& out) {
    const bool little = static_cast<unsigned char>(text[0]) == 0xFF;
    auto unit = [&](std::size_t i) {
        const unsigned a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
        return little ? a | b << 8 : a << 8 | b;
    };
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 2; i < text.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= text.size()) return false;
            const unsigned low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

bool readMessages(std::string_view text, const std::string& name, Lesson& lesson,
                  std::vector<Message>& messages) {
    std::string converted;
    if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") &&
        text.size() <= 2 * MaxLessonBytes) {
        if (!fromUtf16(text, converted)) {
            // The line it went wrong on: the lines read well before it.
            const auto line = 1 + std::count(converted.begin(), converted.end(), '\n');
            lesson = Lesson{};
            messages.assign(1, {printable(name) + ":" + std::to_string(line) +
                                    ": the file starts as UTF-16 but is not UTF-16 here; save it as UTF-8",
                                false});
            return false;
        }
        text = converted;
    }
    lesson = Lesson{};
    lesson.source.assign(text);
    lesson.title = titleOf(name);
    messages.clear();
    std::string shownName = printable(name.substr(0, MostNameBytes));
    if (name.size() > MostNameBytes) shownName += "...";
    // A text from elsewhere than a file (the page's address) has the files' bound too.
    if (text.size() > MaxLessonBytes) {
        messages.push_back({shownName + ": too long for a lesson (more than 1 MiB)", false});
        return false;
    }

    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Reader reader(lesson);
    FaultList faults, notes;
    lesson.header = readLessonHeader(text);
    for (std::size_t n = 1; !text.empty(); ++n) {
        const std::string_view line = takeLine(text);
        if (std::string e = reader.line(n, line); !e.empty()) faults.push_back({n, e});
    }
    checkLesson(lesson, reader, faults, notes);

    // Faults and warnings by line; on one line, in the order found; the first MostMessages.
    std::vector<std::pair<Fault, bool>> all;
    for (const Fault& f : faults.kept()) all.push_back({f, false});
    for (const Fault& w : notes.kept()) all.push_back({w, true});
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first.line < b.first.line; });
    std::size_t more = faults.more() + notes.more(), faultsShown = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const auto& [f, warning] = all[k];
        if (k >= MostMessages) {
            ++more;
            continue;
        }
        if (!warning) ++faultsShown;
        messages.push_back({shownName + ":" + std::to_string(f.line) + (warning ? ": warning: " : ": ") + f.what,
                            warning});
    }
    const std::size_t faultCount = faults.kept().size() + faults.more();
    if (more > 0)
        messages.push_back({shownName + ": and " + std::to_string(more) + " more", faultsShown == faultCount});
    return faultCount == 0;
}

// How long a pipe or a device has to give its lesson: a FIFO no program writes to would
// otherwise hold the start for good.
constexpr int PipeWaitMs = 10000;

bool readMessagesFromFile(const std::string& path, Lesson& lesson, std::vector<Message>& messages) {
    messages.clear();
    auto cannot = [&](const std::string& why) {
        lesson = Lesson{};
        messages.push_back({"cannot read " + printable(path) + ": " + why, false});
        return false;
    };
    // Opened without waiting for a writer; read as a file, or a pipe within its time.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cannot(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return cannot(std::strerror(reason));
    }
    const bool waits = !S_ISREG(st.st_mode);
    std::string text;
    char buf[65536];
    // Twice the bound: a UTF-16 lesson takes two bytes a letter.
    const std::size_t most = 2 * MaxLessonBytes;
    for (;;) {
        if (waits) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, PipeWaitMs);
            if (ready == 0) {
                ::close(fd);
                return cannot("nothing came to read in " + std::to_string(PipeWaitMs / 1000) + " seconds");
            }
            if (ready < 0 && errno == EINTR) continue;
        }
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            const int reason = errno;
            ::close(fd);
            return cannot(std::strerror(reason));
        }
        text.append(buf, static_cast<std::size_t>(got));
        if (text.size() > most) break;
    }
    ::close(fd);
    const bool utf16 = text.size() >= 2 && (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0);
    if (text.size() > (utf16 ? most : MaxLessonBytes)) {
        lesson = Lesson{};
        messages.push_back({printable(path) + ": too long for a lesson (more than 1 MiB)", false});
        return false;
    }
    return readMessages(text, path, lesson, messages);
}

std::vector<std::string> texts(const std::vector<Message>& messages) {
    std::vector<std::string> out;
    for (const Message& m : messages) out.push_back(m.text);
    return out;
}

bool split(bool ok, const std::vector<Message>& messages, std::string& error,
           std::vector<std::string>& warnings) {
    error.clear();
    warnings.clear();
    for (const Message& m : messages) {
        if (m.warning) warnings.push_back(m.text);
        if (!ok) error += (error.empty() ? "" : "\n") + m.text;
    }
    return ok;
}

} // namespace

bool readLesson(std::string_view text, const std::string& name, Lesson& lesson,
                std::vector<std::string>& messages) {
    std::vector<Message> m;
    const bool ok = readMessages(text, name, lesson, m);
    messages = texts(m);
    return ok;
}

bool readLessonFile(const std::string& path, Lesson& lesson, std::vector<std::string>& messages) {
    std::vector<Message> m;
    const bool ok = readMessagesFromFile(path, lesson, m);
    messages = texts(m);
    return ok;
}

bool readLesson(std::string_view text, const std::string& name, Lesson& lesson, std::string& error,
                std::vector<std::string>& warnings) {
    std::vector<Message> m;
    return split(readMessages(text, name, lesson, m), m, error, warnings);
}

bool readLessonFile(const std::string& path, Lesson& lesson, std::string& error,
                    std::vector<std::string>& warnings) {
    std::vector<Message> m;
    return split(readMessagesFromFile(path, lesson, m), m, error, warnings);
}

std::string lessonText(const SchedulerModel& m, const std::string& header) {
    std::string out;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string::npos) end = header.size();
        out += "# " + header.substr(start, end - start) + "\n";
        start = end + 1;
    }
    auto line = [&](std::string text, const char* comment) {
        if (comment) {
            if (text.size() < 24) text.resize(24, ' ');
            text += " # ";
            text += comment;
        }
        out += text + "\n";
    };

    line("cycles " + std::to_string(m.cycleCount), nullptr);
    line("quanta " + std::to_string(m.quantaPerCycle), nullptr);
    const int cycles = std::min<int>(m.cycleCount, TableCycles);
    for (int c = 0; c < cycles; ++c) {
        int used = TableSlots;
        while (used > 0 && m.activationTable[c][used - 1] == 0 && m.quantumTable[c][used - 1] == 0)
            --used;
        std::string text = "cycle " + std::to_string(c) + ":";
        for (int s = 0; s < used; ++s) {
            const std::int16_t p = m.activationTable[c][s];
            // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the sum.
            text += ' ';
            text += p == 0 ? std::string("-") : std::to_string(p);
            text += '/';
            text += std::to_string(m.quantumTable[c][s]);
        }
        line(text, c == 0 ? "process/quanta, one per activation slot, in order" : nullptr);
    }

    // The synchronous processes in the order they went to Repaus (the sleep list's), then
    // the asynchronous ones.
    std::string repaus = "repaus";
    std::vector<bool> written(ProcessCount + 1, false);
    for (int k = 1; k <= ListSlots; ++k) {
        std::int16_t p = m.syncSleepList[k];
        if (p >= 1 && p <= BaseProcess && m.sleeping[p] == 1 && !written[p]) {
            repaus.append(1, ' ').append(std::to_string(p));
            written[p] = true;
        }
    }
    for (int p = 1; p <= ProcessCount; ++p) {
        if (m.sleeping[p] == 1 && !written[p]) repaus.append(1, ' ').append(std::to_string(p));
    }
    line(repaus, repaus.size() > 6 ? "processes in Repaus; all others ready" : "nobody in Repaus");

    std::string priority = "priority";
    for (int p = BaseProcess + 1; p <= ProcessCount; ++p)
        if (m.asyncPriority[p] != 0) priority.append(1, ' ').append(std::to_string(p));
    line(priority, priority.size() > 8 ? "asynchronous processes on level 1; the others on 0"
                                       : "every asynchronous process on level 0");
    line(std::string("mode ") + (m.automaticMode ? "automatic" : "manual"), "automatic or manual");

    bool first = true;
    for (const std::string& text : requestLines(m, bodyRequests)) {
        line(text, first ? "cycle.quantum process code target: the body's request" : nullptr);
        first = false;
    }
    return out;
}

std::vector<std::string> requestLines(const SchedulerModel& m, const BodyRequests& requests) {
    std::vector<std::string> lines;
    for (int c = 0; c < TableCycles; ++c)
        for (int q = 0; q < RequestQuanta; ++q)
            for (int p = 1; p <= ProcessCount; ++p) {
                const std::int16_t code = requests.code[c][q][p];
                // One the counts have left behind never runs, and would not read back.
                if (code == 0 || c >= m.cycleCount || q >= m.quantaPerCycle) continue;
                lines.push_back("request " + std::to_string(c) + "." + std::to_string(q) + " " + std::to_string(p) +
                                " " + std::to_string(code) + " " + std::to_string(processNumber(requests.target[c][q][p])));
            }
    return lines;
}

bool configurationUnchanged(const SchedulerModel& m, std::string_view loadedForm) {
    return !loadedForm.empty() && lessonText(m, "") == loadedForm;
}

std::string savedLessonText(const SchedulerModel& m, const Lesson* lesson, std::string_view loadedForm,
                            const std::string& fallback) {
    if (lesson && !lesson->source.empty() && configurationUnchanged(m, loadedForm)) return lesson->source;
    if (!lesson || lesson->header.commentsWithoutAnswers.empty()) return lessonText(m, fallback);
    return lesson->header.commentsWithoutAnswers + lessonText(m, "");
}

} // namespace tempora
