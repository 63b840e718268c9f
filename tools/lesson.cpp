// Index:
//   Reader         one line at a time into a Lesson, faults with their line
//   checkLesson    the limits that need the whole file (counts, cycles), the warnings
//   applyLesson    the lesson through the commands' operations
//   lessonText     the model written back as a lesson
#include "lesson.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.h"

namespace tempora {

namespace {

// The product is limited on its own: 5 cycles of 3 quanta make 15 and pass, while 5 of 4 make 20
// and are refused by checkLesson, although each number is within its own range.
constexpr int MaxCycles = 5, MaxQuanta = 9, MaxProduct = 15, MaxSlotQuanta = 9;
constexpr std::size_t MaxLessonBytes = 1 << 20;

struct Fault {
    std::size_t line;
    std::string what;
};

// "12" -> 12; false for anything but 1 to 4 digits.
bool smallNumber(std::string_view s, std::int16_t& v) {
    // The length limit is what keeps the cast below lossless: four digits reach 9999 at most,
    // which fits 16 bits. A sign is not a digit, so "-1" fails here and callers never see a
    // negative value; leading zeros are accepted.
    if (s.empty() || s.size() > 4) return false;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    v = static_cast<std::int16_t>(n);
    return true;
}

// Folds ASCII letters only, independent of the locale; bytes of accented letters pass through
// unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string quoted(std::string_view s) {
    // A word is quoted whole only up to a length a message can carry.
    std::string w(s.substr(0, 40));
    // A word of 41 bytes or more shows its first 40 and three dots, so a long line of junk cannot
    // flood the message.
    if (s.size() > 40) w += "...";
    // Appended, not concatenated: GCC 12 at -O3 warns falsely (-Wrestrict) on the sum.
    std::string out(1, '\'');
    out += printable(w);
    out += '\'';
    return out;
}

// The words are views into the line, not copies, so they are valid only while the text they were
// cut from is.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    // The carriage return counts as a blank, so a line that ended in CRLF leaves no stray
    // character on its last word.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // Trailing blanks bring the loop here with i equal to start; without the test they would
        // add an empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Fills a Lesson from lines fed in file order. Its methods return a fault's text without a
// position, and readLesson puts the name and line in front. After a fault the lesson may be partly
// filled, so nothing should be read from it.
class Reader {
public:
    explicit Reader(Lesson& lesson) : l_(lesson) {}

    // Returns a fault's text, or "" when the line is fine.
    std::string line(std::size_t n, std::string_view text) {
        // Kept for once() and cycle(), which record where a word was given.
        n_ = n;
        // Everything from the first '#' is dropped, even inside a word. With no '#', find gives
        // npos and substr keeps the whole line.
        std::vector<std::string_view> w = wordsOf(text.substr(0, text.find('#')));
        if (w.empty()) return "";
        // The word as written is kept for the message, while the lower-case copy is used for
        // matching. Both are taken before the erase, which moves the arguments to the front of w.
        const std::string_view given = w[0];
        const std::string word = lower(given);
        w.erase(w.begin());
        if (word == "cycles") return count(l_.cyclesLine, "cycles", w, MaxCycles, l_.cycles);
        if (word == "quanta") return count(l_.quantaLine, "quanta", w, MaxQuanta, l_.quanta);
        if (word == "cycle") return cycle(w);
        if (word == "repaus") return processes(l_.repausLine, "repaus", w, 1, 10, l_.repaus);
        if (word == "priority")
            return processes(l_.priorityLine, "priority", w, BaseProcess + 1, 10, l_.priority);
        if (word == "mode") return mode(w);
        return "unknown word " + quoted(given) +
               " (the words are cycles, quanta, cycle, repaus, priority, mode)";
    }

private:
    // Zero in `at` means the word has not been seen, which works because lines are numbered from
    // 1. The first call stores the current line there, so a second one can name it.
    std::string once(int& at, const char* word) {
        if (at != 0) return std::string(word) + " is given twice (first on line " + std::to_string(at) + ")";
        at = static_cast<int>(n_);
        return "";
    }

    // The value is stored only after the checks pass. A word that is left out keeps the default in
    // Lesson, which is 1 for both cycles and quanta.
    std::string count(int& at, const char* word, const std::vector<std::string_view>& w, int hi,
                      std::int16_t& value) {
        if (std::string e = once(at, word); !e.empty()) return e;
        const std::string range = "1 to " + std::to_string(hi);
        if (w.size() != 1) return std::string(word) + " needs one number from " + range;
        std::int16_t v;
        if (!smallNumber(w[0], v)) return quoted(w[0]) + " is not a number";
        if (v < 1 || v > hi)
            return std::string(word) + " must be from " + range + ", not " + std::to_string(v);
        value = v;
        return "";
    }

    // Takes its words by value because it strips the number and colon from the front, leaving only
    // the slots.
    std::string cycle(std::vector<std::string_view> w) {
        // "cycle 1: ..." with the colon on the number or on its own.
        if (w.empty()) return "cycle needs its number and a colon: cycle 0: 2/1 5/1";
        std::string_view number = w[0];
        // "cycle 1: 2/1" arrives as "1:" and "2/1", "cycle 1 : 2/1" as "1", ":" and "2/1". "cycle
        // 1:2/1" is refused, as its first word does not end in a colon.
        if (!number.empty() && number.back() == ':') {
            number.remove_suffix(1);
            w.erase(w.begin());
        } else if (w.size() >= 2 && w[1] == ":") {
            w.erase(w.begin(), w.begin() + 2);
        } else {
            return "cycle needs its number and a colon: cycle 0: 2/1 5/1";
        }
        std::int16_t c;
        if (!smallNumber(number, c)) return quoted(number) + " is not a cycle number";
        // Only the table's size is checked here, before c is used as an index. Whether c is below
        // the lesson's own cycle count is left to checkLesson, since the "cycles" line may come
        // later in the file.
        if (c >= TableCycles)
            return "cycle " + std::to_string(c) + " does not exist (cycles are 0 to 4)";
        if (l_.cycleLine[c] != 0)
            return "cycle " + std::to_string(c) + " is given twice (first on line " +
                   std::to_string(l_.cycleLine[c]) + ")";
        // Marks the cycle as given even when no slots follow, so "cycle 0:" means an empty row,
        // not start-up's.
        l_.cycleLine[c] = static_cast<int>(n_);
        const std::string where = "cycle " + std::to_string(c) + ": ";
        if (w.size() > static_cast<std::size_t>(TableSlots))
            return where + "more than " + std::to_string(TableSlots) + " slots";
        for (std::string_view slot : w) {
            // "2/1" splits into "2" and "1". "21" has no slash and is refused, and so is "2/1/3",
            // whose second part "1/3" is not a number.
            std::size_t slash = slot.find('/');
            LessonSlot s{};
            std::string_view p = slot.substr(0, slash);
            std::string_view q = slash == std::string_view::npos ? std::string_view() : slot.substr(slash + 1);
            // For "-" the process is never parsed and stays at the 0 set by the initialiser, the
            // model's mark for a slot without a process.
            bool empty = p == "-";
            if (slash == std::string_view::npos || (!empty && !smallNumber(p, s.process)) ||
                !smallNumber(q, s.quanta))
                return where + quoted(slot) + " is not process/quanta (as in 2/1)";
            // A written 0 is refused, so "-" is the only way to get an empty slot.
            if (!empty && (s.process < 1 || s.process > BaseProcess))
                return where + quoted(slot) + ": a slot holds a process from 1 to 5 (or - for none)";
            // There is no lower limit: 0 quanta is loaded, and oddity mentions it later.
            if (s.quanta > MaxSlotQuanta)
                return where + quoted(slot) + ": a slot has at most " + std::to_string(MaxSlotQuanta) +
                       " quanta";
            l_.slots[c].push_back(s);
        }
        return "";
    }

    // Shared by repaus and priority, with lo and hi as the accepted range. `out` keeps the order
    // written and also serves as the list for finding duplicates. The word alone, with no numbers,
    // is valid and leaves the list empty.
    std::string processes(int& at, const char* word, const std::vector<std::string_view>& w,
                          int lo, int hi, std::vector<std::int16_t>& out) {
        if (std::string e = once(at, word); !e.empty()) return e;
        for (std::string_view s : w) {
            std::int16_t p;
            if (!smallNumber(s, p)) return quoted(s) + " is not a process number";
            // The base process lies inside the range 1 to 10, so it needs a test of its own. The
            // std::string makes this a comparison of text; two char pointers would compare
            // addresses.
            if (word == std::string("repaus") && p == BaseProcess)
                return "the base process 5 is always active; it cannot be in Repaus";
            if (p < lo || p > hi)
                return std::string(word) + " takes processes " + std::to_string(lo) + " to " +
                       std::to_string(hi) + ", not " + std::to_string(p);
            for (std::int16_t earlier : out)
                if (earlier == p) return "process " + std::to_string(p) + " is given twice";
            out.push_back(p);
        }
        return "";
    }

    std::string mode(const std::vector<std::string_view>& w) {
        if (std::string e = once(l_.modeLine, "mode"); !e.empty()) return e;
        // A wrong number of words becomes an empty string, which then fails the test below with
        // the same message.
        const std::string m = w.size() == 1 ? lower(w[0]) : std::string();
        if (m != "automatic" && m != "manual") return "mode is automatic or manual";
        l_.automatic = m == "automatic";
        return "";
    }

    Lesson& l_;
    std::size_t n_ = 0;
};

// The row the model holds for cycle c once the lesson is applied.
std::vector<LessonSlot> effectiveRow(const Lesson& l, int c) {
    // A given row counts even if it has no slots; the defaults below are only for a cycle whose
    // line is absent.
    if (l.cycleLine[c] != 0) return l.slots[c];
    if (c == 0) return {{BaseProcess, 1}}; // start-up's table
    return {};
}

// Whether a Run gets through a cycle of this row: a slot starts when the quanta of the
// slots before it are used up, and the cycle ends when that happens exactly at `quanta`.
bool runEndsCycle(const std::vector<LessonSlot>& row, int quanta) {
    // With 2/2 5/1 3/4 and 3 quanta, switchAt goes to 2 at quantum 0 and to 3 at quantum 2, so the
    // cycle ends although the sum is 7. With 2/1 5/1 it stops at 2, and the cycle never ends.
    int switchAt = 0, slot = 0;
    for (int quantum = 0; quantum < quanta; ++quantum) {
        if (quantum == switchAt && slot < TableSlots) {
            // Slots past the end of the row add nothing. Once a slot adds 0, switchAt falls behind
            // quantum and no later slot starts.
            switchAt += slot < static_cast<int>(row.size()) ? row[slot].quanta : 0;
            ++slot;
        }
    }
    return switchAt == quanta;
}

// What the editors would not have made of a cycle, or "".
std::string oddity(const Lesson& l, int c) {
    // Reports one oddity per cycle: a wrong sum hides any empty slot, and among slots the first
    // one wins.
    const std::vector<LessonSlot> row = effectiveRow(l, c);
    int sum = 0;
    for (const LessonSlot& s : row) sum += s.quanta;
    if (sum != l.quanta)
        return "the quanta add up to " + std::to_string(sum) + ", not " + std::to_string(l.quanta) +
               (runEndsCycle(row, l.quanta) ? "; as written, the Run ends the cycle after " +
                                                  std::to_string(l.quanta) + " quanta"
                                            : "; as written, the Run never ends this cycle");
    for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k].process == 0)
            return "slot " + std::to_string(k) + " has no process; the base process stands in";
        if (row[k].quanta == 0) return "slot " + std::to_string(k) + " has no quanta";
    }
    return "";
}

// Runs after the last line because the words may come in any order. It stops at the first fault
// and returns false; warnings alone leave the result true.
bool checkLesson(const Lesson& l, std::vector<Fault>& faults, std::vector<Fault>& warnings) {
    // The later of the two lines, or 0 if neither is given. A message using it always has a real
    // line: with both left out, one cycle of one quantum matches start-up's row and the product is
    // 1.
    const std::size_t sizeLine = static_cast<std::size_t>(std::max(l.cyclesLine, l.quantaLine));
    if (l.cycles * l.quanta > MaxProduct) {
        faults.push_back({sizeLine, "cycles times quanta is " + std::to_string(l.cycles * l.quanta) +
                                        "; at most " + std::to_string(MaxProduct)});
        return false;
    }
    // Rows at or above the cycle count would never run, so giving one is a fault. With "cycles 2",
    // a line for cycle 2, 3 or 4 ends up here.
    for (int c = l.cycles; c < TableCycles; ++c) {
        if (l.cycleLine[c] != 0) {
            faults.push_back({static_cast<std::size_t>(l.cycleLine[c]),
                              "cycle " + std::to_string(c) + " is beyond the cycles (" +
                                  std::to_string(l.cycles) + ": cycle 0 to " +
                                  std::to_string(l.cycles - 1) + ")"});
            return false;
        }
    }
    for (int c = 0; c < l.cycles; ++c) {
        std::string odd = oddity(l, c);
        if (odd.empty()) continue;
        if (l.cycleLine[c] != 0)
            warnings.push_back({static_cast<std::size_t>(l.cycleLine[c]),
                                "cycle " + std::to_string(c) + ": " + odd});
        else
            warnings.push_back({sizeLine, "cycle " + std::to_string(c) + " is not given: " + odd});
    }
    return true;
}

} // namespace

bool readLesson(std::string_view text, const std::string& name, Lesson& lesson,
                std::string& error, std::vector<std::string>& warnings) {
    // Reset first, so words left out get their defaults, not values from a lesson read earlier
    // into the same object.
    lesson = Lesson{};
    warnings.clear();
    const std::string shownName = printable(name);
    auto at = [&](std::size_t line) { return shownName + ":" + std::to_string(line) + ": "; };

    // Some editors put a UTF-8 byte order mark at the start; left in, it would become part of the
    // first word.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Reader reader(lesson);
    std::size_t n = 0;
    // The n == 0 part lets an empty text pass once as one blank line. A final newline does not
    // produce an extra line.
    while (!text.empty() || n == 0) {
        ++n;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; then everything left is consumed, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (std::string e = reader.line(n, line); !e.empty()) {
            error = at(n) + e;
            return false;
        }
    }

    std::vector<Fault> faults, notes;
    if (!checkLesson(lesson, faults, notes)) {
        error = at(faults.front().line) + faults.front().what;
        return false;
    }
    for (const Fault& w : notes) warnings.push_back(at(w.line) + "warning: " + w.what);
    return true;
}

bool readLessonFile(const std::string& path, Lesson& lesson, std::string& error,
                    std::vector<std::string>& warnings) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + printable(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, got);
        // Checked after each block, so a huge or endless file is given up after at most one block
        // beyond the limit. Exactly 1 MiB is still accepted.
        if (text.size() > MaxLessonBytes) {
            std::fclose(f);
            error = printable(path) + ": too long for a lesson (more than 1 MiB)";
            return false;
        }
    }
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. errno is
    // copied next because fclose may change it.
    const bool failed = std::ferror(f);
    const int reason = errno;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + printable(path) + ": " + std::strerror(reason);
        return false;
    }
    // The path goes in as it is, since readLesson makes it printable itself.
    return readLesson(text, path, lesson, error, warnings);
}

std::string lessonText(const SchedulerModel& m, const std::string& header) {
    std::string out;
    std::size_t start = 0;
    // Each header line gets its own '#', blank ones included. An empty header writes nothing, and
    // a final newline adds no extra line.
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string::npos) end = header.size();
        out += "# " + header.substr(start, end - start) + "\n";
        start = end + 1;
    }
    auto line = [&](std::string text, const char* comment) {
        if (comment) {
            // Short lines are padded to 24 characters so that their comments line up; longer ones
            // are never cut.
            if (text.size() < 24) text.resize(24, ' ');
            text += " # ";
            text += comment;
        }
        out += text + "\n";
    };

    line("cycles " + std::to_string(m.cycleCount), nullptr);
    line("quanta " + std::to_string(m.quantaPerCycle), nullptr);
    // The "cycles" line above shows the model's count as it stands, but the loop must not run past
    // the table's rows.
    const int cycles = std::min<int>(m.cycleCount, TableCycles);
    for (int c = 0; c < cycles; ++c) {
        // Only the unused slots at the end are dropped. One in the middle is written as "-/0", so
        // the slots after it keep their positions when the text is read back.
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
    // One longer than the process count, because processes are numbered from 1.
    std::vector<bool> written(ProcessCount + 1, false);
    for (int k = 1; k <= ListSlots; ++k) {
        std::int16_t p = m.syncSleepList[k];
        // An entry counts only if it names a synchronous process that is asleep now and not yet
        // written. A process listed twice would be refused by the Reader as a duplicate.
        if (p >= 1 && p <= BaseProcess && m.sleeping[p] == 1 && !written[p]) {
            repaus.append(1, ' ').append(std::to_string(p));
            written[p] = true;
        }
    }
    // Adds the sleepers the list did not yield, in number order.
    for (int p = 1; p <= ProcessCount; ++p) {
        if (m.sleeping[p] == 1 && !written[p]) repaus.append(1, ' ').append(std::to_string(p));
    }
    // "repaus" has 6 letters, so a longer text means at least one process was added. The test on
    // "priority" below works the same way with 8.
    line(repaus, repaus.size() > 6 ? "processes in Repaus; all others ready" : "nobody in Repaus");

    std::string priority = "priority";
    for (int p = BaseProcess + 1; p <= ProcessCount; ++p)
        if (m.asyncPriority[p] != 0) priority.append(1, ' ').append(std::to_string(p));
    line(priority, priority.size() > 8 ? "asynchronous processes on level 1; the others on 0"
                                       : "every asynchronous process on level 0");
    line(std::string("mode ") + (m.automaticMode ? "automatic" : "manual"), "automatic or manual");
    return out;
}

} // namespace tempora
