// Lessons: the reader's faults and warnings, a lesson applied as the dialogs would apply
// it, save and load giving the same configuration, and the prepared lessons of lessons/
// doing what their headers say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "text/command_line.h"
#include "lesson/lesson_text.h"
#include "support/run_scripts.h"
#include "support/fuzz_session.h"
#include "support/picture_files.h"
#include "support/run_binary.h"
#include "support/scenario.h"
#include "support/screen_reader.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

TEST(LessonRead, EveryFaultGivesItsLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"cycles 1\n\nfoo 3", "l:3: unknown word 'foo' (the words are cycles, quanta, cycle, repaus, priority, mode, "
                              "request; or cicluri, cuante, ciclu, prioritate, mod, primitiva)"},
        {"cycles x", "l:1: 'x' is not a number"},
        {"cycles", "l:1: cycles needs one number from 1 to 5"},
        {"cycles 2 3", "l:1: cycles needs one number from 1 to 5"},
        {"cycles 6", "l:1: cycles must be from 1 to 5, not 6"},
        {"cycles 0", "l:1: cycles must be from 1 to 5, not 0"},
        {"quanta 10", "l:1: quanta must be from 1 to 9, not 10"},
        {"quanta 99999", "l:1: '99999' is not a number"},
        {"cycles 2\ncycles 3", "l:2: cycles is given twice (first on line 1)"},
        {"quanta 4\n# more\ncycles 4", "l:3: cycles times quanta is 16; at most 15"},
        {"cycles 4\nquanta 4", "l:2: cycles times quanta is 16; at most 15"},
        {"cycles 2\ncycle 1: 1/1\ncycle 1: 2/1", "l:3: cycle 1 is given twice (first on line 2)"},
        {"cycle 1: 1/1\ncycles 1", "l:1: cycle 1 is beyond the cycles (1: cycle 0 to 0)"},
        {"cycle 5: 1/1", "l:1: cycle 5 does not exist (cycles are 0 to 4)"},
        {"cycle 0 1/1", "l:1: cycle needs its number and a colon: cycle 0: 2/1 5/1"},
        {"cycle x: 1/1", "l:1: 'x' is not a cycle number"},
        {"cycle 0: 1-1", "l:1: cycle 0: '1-1' is not process/quanta (as in 2/1)"},
        {"cycle 0: 1/", "l:1: cycle 0: '1/' is not process/quanta (as in 2/1)"},
        {"cycle 0: 6/1", "l:1: cycle 0: '6/1': a slot holds a process from 1 to 5 (or - for none)"},
        {"cycle 0: 0/1", "l:1: cycle 0: '0/1': a slot holds a process from 1 to 5 (or - for none)"},
        {"cycle 0: 1/10", "l:1: cycle 0: '1/10': a slot has at most 9 quanta"},
        {"quanta 9\ncycle 0: 1/1 1/1 1/1 1/1 1/1 1/1", "l:2: cycle 0: more than 5 slots"},
        {"repaus 4 5", "l:1: the base process 5 is always active; it cannot be in Repaus"},
        {"repaus 11", "l:1: repaus takes processes 1 to 10, not 11"},
        {"repaus 0", "l:1: repaus takes processes 1 to 10, not 0"},
        {"repaus 4 x", "l:1: 'x' is not a process number"},
        {"repaus 4 8 4", "l:1: process 4 is given twice"},
        {"repaus 4\nrepaus 3", "l:2: repaus is given twice (first on line 1)"},
        {"priority 3", "l:1: priority takes processes 6 to 10, not 3"},
        {"mode fast", "l:1: mode is automatic (automat) or manual"},
        {"mode", "l:1: mode is automatic (automat) or manual"},
        {"mod rapid", "l:1: mod is automatic (automat) or manual"},
        {"cycles 2\ncicluri 3", "l:2: cicluri is given twice (first on line 1)"},
        {"ciclu 0 1/1", "l:1: ciclu needs its number and a colon: ciclu 0: 2/1 5/1"},
        {"prioritate 4", "l:1: prioritate takes processes 6 to 10, not 4"},
        // Requests: cycle.quantum, process, code, target.
        {"request 0.0 5 1", "l:1: request needs a cycle.quantum, a process, a code and a target: request 1.0 1 1 3"},
        {"primitiva 0.0 5 1 3 4", "l:1: primitiva needs a cycle.quantum, a process, a code and a target: primitiva 1.0 1 1 3"},
        {"request 0 5 1 3", "l:1: request: '0' is not cycle.quantum (as in 0.1)"},
        {"request 0.x 5 1 3", "l:1: request: '0.x' is not cycle.quantum (as in 0.1)"},
        {"request 5.0 5 1 3", "l:1: request: cycle 5 does not exist (cycles are 0 to 4)"},
        {"request 0.9 5 1 3", "l:1: request: quantum 9 does not exist (quanta are 0 to 8)"},
        {"request 0.0 11 1 3", "l:1: request: the process is a process from 1 to 10, not 11"},
        {"request 0.0 p 1 3", "l:1: request: 'p' is not a process number"},
        {"request 0.0 5 3 3", "l:1: request: the code is 1, 2 or 4, not '3'"},
        {"request 0.0 5 0 3", "l:1: request: the code is 1, 2 or 4, not '0'"},
        {"request 0.0 5 1 0", "l:1: request: the target is a process from 1 to 10, not 0"},
        {"request 0.0 5 1 3\nrequest 0.0 5 2 4", "l:2: request 0.0 of process 5 is given twice (first on line 1)"},
        {"cycles 2\nquanta 2\ncycle 0: 5/2\ncycle 1: 5/2\nrequest 2.0 5 1 3",
         "l:5: request 2.0: cycle 2 is beyond the cycles (2: cycle 0 to 1)"},
        {"quanta 2\ncycle 0: 5/2\nrequest 0.2 5 1 3", "l:3: request 0.2: quantum 2 is beyond the quanta (2: quantum 0 to 1)"},
        {"cycles \x1b[2J", "l:1: '\\x1b[2J' is not a number"},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(readLesson(c.text, "l", lesson, error, warnings)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// One reading gives every fault of the file, with the warnings, in line order; a mistake in
// a count does not bring the checks that need it down with it.
TEST(LessonRead, EveryFaultAtOnceInLineOrder) {
    struct Case {
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"cycles 2\nquanta 3\ncycle 0: 1/1 2/2 3/2\nrepaus 5\nmode fast\nfoo\ncycle 1: 7/1",
         {"l:3: warning: cycle 0: the quanta add up to 5, not 3; as written, the Run ends the cycle after 3 quanta",
          "l:4: the base process 5 is always active; it cannot be in Repaus",
          "l:5: mode is automatic (automat) or manual",
          "l:6: unknown word 'foo' (the words are cycles, quanta, cycle, repaus, priority, mode, request; or "
          "cicluri, cuante, ciclu, prioritate, mod, primitiva)",
          "l:7: cycle 1: '7/1': a slot holds a process from 1 to 5 (or - for none)"}},
        // A fault of the whole file stands at its own line, among the others.
        {"quanta 4\ncycle 3: 1/4\ncycles 4\nrepaus 11",
         {"l:3: cycles times quanta is 16; at most 15", "l:4: repaus takes processes 1 to 10, not 11"}},
        {"cycles x\ncycle 3: 1/1\nquanta 0", {"l:1: 'x' is not a number", "l:3: quanta must be from 1 to 9, not 0"}},
        // A fault in one count hides only the checks that need that count.
        {"quanta x\ncycle 3: 1/1\nrequest 4.0 1 1 3\nrequest 0.7 1 1 3",
         {"l:1: 'x' is not a number", "l:2: cycle 3 is beyond the cycles (1: cycle 0 to 0)",
          "l:3: request 4.0: cycle 4 is beyond the cycles (1: cycle 0 to 0)"}},
        {"cycles x\nquanta 2\nrequest 0.7 1 1 3",
         {"l:1: 'x' is not a number", "l:3: request 0.7: quantum 7 is beyond the quanta (2: quantum 0 to 1)"}},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        std::vector<std::string> messages;
        EXPECT_FALSE(readLesson(c.text, "l", lesson, messages)) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
        // The one-refusal form carries the same lines.
        std::string error;
        std::vector<std::string> warnings;
        readLesson(c.text, "l", lesson, error, warnings);
        std::string joined;
        for (const std::string& m : c.messages) joined += (joined.empty() ? "" : "\n") + m;
        EXPECT_EQ(error, joined);
    }
}

// CR, LF and CRLF all end a line; the screen's Romanian words read as today's.
TEST(LessonRead, LineEndsAndTheScreensWords) {
    const std::string english = "cycles 2\nquanta 3\ncycle 0: 2/1 5/1 3/1\ncycle 1: 1/2 4/1\n"
                                "repaus 4 8\npriority 9 10\nmode automatic\nrequest 1.0 1 2 4\n";
    const std::string romanian = "cicluri 2\ncuante 3\nciclu 0: 2/1 5/1 3/1\nCiclu 1: 1/2 4/1\n"
                                 "repaus 4 8\nprioritate 9 10\nmod automat\nprimitiva 1.0 1 2 4\n";
    auto applied = [](const std::string& text) {
        Lesson lesson;
        std::vector<std::string> messages;
        EXPECT_TRUE(readLesson(text, "l", lesson, messages)) << text;
        EXPECT_EQ(messages, std::vector<std::string>{}) << text;
        resetSchedulerModel();
        applyLesson(lesson);
        return lessonText(model, "");
    };
    const std::string expected = applied(english);
    EXPECT_NE(expected.find("request 1.0 1 2 4"), std::string::npos) << expected;
    EXPECT_NE(expected.find("mode automatic"), std::string::npos) << expected;
    auto withEnds = [](std::string text, const std::string& end) {
        std::string out;
        for (char c : text) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    for (const char* end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(printable(end));
        EXPECT_EQ(applied(withEnds(english, end)), expected);
        EXPECT_EQ(applied(withEnds(romanian, end)), expected);
    }
    for (const char* m : {"mode automat", "mod automatic", "MOD Automat"}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(applied(m), applied("mode automatic"));
    }
    EXPECT_EQ(applied("mod manual"), applied("mode manual"));
    // A CR-only file with a fault names the fault's own line.
    Lesson lesson;
    std::vector<std::string> messages;
    EXPECT_FALSE(readLesson("cycles 1\rquanta 3\rcycle 0: 1/3\rmode fast\r", "l", lesson, messages));
    EXPECT_EQ(messages, std::vector<std::string>{"l:4: mode is automatic (automat) or manual"});
}

// The header of a teacher's own lesson, Romanian letters and all: the one fixture that the
// handouts, the saves and the page (tests/web/teach_test.mjs) are checked against too.
std::string partsLesson() {
    std::ifstream in(std::string(TEMPORA_SOURCE_DIR) + "/tests/lesson/parts.lesson", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The header: the comment lines before the first word, in its parts; the title of the
// lesson: the file's name.
TEST(LessonRead, HeaderInItsPartsAndTitle) {
    Lesson lesson;
    std::vector<std::string> messages;
    ASSERT_TRUE(readLesson(partsLesson(), "some/where/Lec\xC8\x9Bia 8.lesson", lesson, messages));
    EXPECT_EQ(lesson.title, "Lec\xC8\x9Bia 8");
    const LessonHeader& h = lesson.header;
    EXPECT_EQ(h.title, "Lec\xC8\x9Bia 8: procesul de baz\xC4\x83 \xC8\x99i cozile");
    EXPECT_EQ(h.notes, (std::vector<std::string>{"the title's paragraph goes on: a note", "A plain note,\non two lines."}));
    EXPECT_EQ(h.task, "say which process runs each quantum.");
    EXPECT_EQ(h.watchFor, "the base process's slot goes to 7.");
    EXPECT_EQ(h.answer, "2 7 7 3.");
    EXPECT_TRUE(h.comments.ends_with("# R\xC4\x83spuns: 2 7 7 3.\n")) << h.comments;
    EXPECT_EQ(h.commentsWithoutAnswers.find("Atentie"), std::string::npos);
    EXPECT_EQ(h.commentsWithoutAnswers.find("spuns"), std::string::npos);
    EXPECT_TRUE(h.commentsWithoutAnswers.ends_with("#\n# Task: say which process runs each quantum.\n"))
        << h.commentsWithoutAnswers;

    struct Case {
        const char* what;
        const char* text;
        const char* title;
        const char* task;
        const char* watchFor;
        const char* answer;
    } cases[] = {
        {"the words in either language, any case", "# T\n#\n# sarcina: a\n#\n# WATCH FOR: b\n#\n# Raspuns: c\n",
         "T", "a", "b", "c"},
        {"an older lesson's Run line is an answer", "# T\n#\n# The Run, quantum by quantum: 1 2\n", "T", "", "",
         "The Run, quantum by quantum: 1 2"},
        {"two of a kind", "# T\n#\n# Task: a\n#\n# Task: b\n", "T", "a\n\nb", "", ""},
        {"a blank line ends a paragraph too", "# T\n\n# Answer: a\n", "T", "", "", "a"},
        {"a first paragraph that is a task has no title", "# Task: a\n", "", "a", "", ""},
        {"CR line ends, a byte-order mark", "\xEF\xBB\xBF# T\r#\r# Task: a\rcycles 1\r", "T", "a", "", ""},
        {"control characters escaped", "# T\x1b[2J\n", "T\\x1b[2J", "", "", ""},
    };
    for (const Case& c : cases) {
        const LessonHeader p = readLessonHeader(c.text);
        EXPECT_EQ(p.title, c.title) << c.what;
        EXPECT_EQ(p.task, c.task) << c.what;
        EXPECT_EQ(p.watchFor, c.watchFor) << c.what;
        EXPECT_EQ(p.answer, c.answer) << c.what;
    }
}

// The same file gives the same answer everywhere: a UTF-16 lesson (an editor's "Unicode",
// which a browser reads by its byte-order mark) reads as its UTF-8 text; a file that only
// starts as UTF-16 is refused in one clear line.
TEST(LessonRead, AUtf16LessonReadsAsItsText) {
    auto utf16 = [](const std::string& s, bool little) {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (std::size_t i = 0; i < s.size(); ++i) {
            // s is ASCII but for the one letter ș (U+0219).
            unsigned c = static_cast<unsigned char>(s[i]);
            if (c == 0xC8) {
                c = 0x0219;
                ++i;
            }
            out += little ? std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)}
                          : std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        }
        return out;
    };
    const std::string text = "# \xC8\x99i cozile\r\ncycles 2\r\nquanta 3\r\n";
    Lesson plain, little, big;
    std::vector<std::string> messages;
    ASSERT_TRUE(readLesson(text, "l", plain, messages));
    ASSERT_TRUE(readLesson(utf16(text, true), "l", little, messages)) << messages.front();
    ASSERT_TRUE(readLesson(utf16(text, false), "l", big, messages)) << messages.front();
    for (const Lesson* l : {&little, &big}) {
        EXPECT_EQ(l->cycles, 2);
        EXPECT_EQ(l->quanta, 3);
        EXPECT_EQ(l->header.title, "\xC8\x99i cozile");
        EXPECT_EQ(l->source, text);
    }
    EXPECT_FALSE(readLesson(std::string("\xFF\xFE#\x00 \x00\x00\xDC", 8), "l", little, messages));
    EXPECT_EQ(messages, std::vector<std::string>{"l:1: the file starts as UTF-16 but is not UTF-16 here; save it as UTF-8"});

    // The program takes the file as the page does: the same configuration, and the same
    // answer to a broken one.
    TempDir dir;
    const std::string lesson = text + "cycle 0: 1/1 5/2\r\ncycle 1: 2/3\r\nrepaus 2\r\n";
    std::ofstream(dir.path / "s.txt") << "state s.json\n";
    std::string states[2];
    for (int form = 0; form < 2; ++form) {
        const fs::path folder = dir.path / (form ? "utf16" : "utf8");
        fs::create_directories(folder);
        std::ofstream(folder / "l.lesson", std::ios::binary) << (form ? utf16(lesson, true) : lesson);
        BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", (folder / "l.lesson").string(), "--out",
                                 folder.string(), (dir.path / "s.txt").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        states[form] = readFile(folder / "s.json");
    }
    EXPECT_NE(states[0], "");
    EXPECT_EQ(states[0], states[1]);
    std::ofstream(dir.path / "broken.lesson", std::ios::binary) << std::string("\xFF\xFE#\x00 \x00\x00\xDC", 8);
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", (dir.path / "broken.lesson").string(),
                             (dir.path / "s.txt").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("broken.lesson:1: the file starts as UTF-16 but is not UTF-16 here; save it as UTF-8"),
              std::string::npos)
        << r.err;
}

// A pipe gives its lesson; a FIFO that nobody writes to is given up on, not waited for for
// good.
TEST(LessonRead, APipeAndAFifoWithoutAWriter) {
    TempDir dir;
    const std::string fifo = (dir.path / "l.lesson").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "# From a pipe\ncycles 2\n"; });
    Lesson lesson;
    std::vector<std::string> messages;
    EXPECT_TRUE(readLessonFile(fifo, lesson, messages));
    writer.join();
    EXPECT_EQ(lesson.cycles, 2);
    EXPECT_EQ(lesson.header.title, "From a pipe");
    EXPECT_FALSE(readLessonFile(fifo, lesson, messages));
    EXPECT_EQ(messages, std::vector<std::string>{"cannot read " + fifo + ": nothing came to read in 10 seconds"});
}

// A text (the page's address) over the files' bound of 1 MiB is refused as a file is; one
// just within it, all comments but the lesson, reads.
TEST(LessonRead, TextOverOneMiBRefusedAsAFileIs) {
    const std::string lessonLines = "cycles 1\nquanta 2\n";
    std::string within = std::string((1 << 20) - lessonLines.size() - 1, '#') + "\n" + lessonLines;
    ASSERT_EQ(within.size(), std::size_t{1} << 20);
    Lesson lesson;
    std::vector<std::string> messages;
    EXPECT_TRUE(readLesson(within, "within.lesson", lesson, messages));
    EXPECT_EQ(lesson.quanta, 2);
    EXPECT_FALSE(readLesson("#" + within, "over.lesson", lesson, messages));
    EXPECT_EQ(messages, std::vector<std::string>{"over.lesson: too long for a lesson (more than 1 MiB)"});
}

// However many lines are faulty, the messages are the first 50 in line order and one line
// counting the rest, the name in them cut to 1 KiB: a megabyte of faults reads in bounded
// memory (the page's heap is 16 MiB).
TEST(LessonRead, ManyFaultsGiveTheFirstFiftyAndACount) {
    std::string text;
    for (int k = 0; k < 400000; ++k) text += "x\n";
    text += "cycles 9\n"; // a fault of its own past the cut
    const std::string longName(20000, 'n');
    struct Case {
        std::string text, name;
        std::size_t faults; // lines at fault
    } cases[] = {
        {text, "l", 400001},
        // Faults found after the lines (a cycle beyond the cycles) take their line's place.
        {"cycles 1\ncycle 2: 1/1\n" + text.substr(0, 2 * 60), longName, 61},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        std::vector<std::string> messages;
        EXPECT_FALSE(readLesson(c.text, c.name, lesson, messages));
        ASSERT_EQ(messages.size(), 51u);
        const std::string shown = c.name.size() > 1024 ? c.name.substr(0, 1024) + "..." : c.name;
        for (std::size_t k = 0; k < 50; ++k) EXPECT_EQ(messages[k].rfind(shown + ":", 0), 0u) << messages[k];
        EXPECT_EQ(messages[0].substr(shown.size()).rfind(c.faults == 61 ? ":2: cycle 2 is beyond" : ":1: unknown word 'x'", 0), 0u)
            << messages[0];
        EXPECT_EQ(messages[49].substr(shown.size(), 4), c.faults == 61 ? ":51:" : ":50:");
        EXPECT_EQ(messages[50], shown + ": and " + std::to_string(c.faults - 50) + " more");
        std::string error;
        std::vector<std::string> warnings;
        readLesson(c.text, c.name, lesson, error, warnings);
        EXPECT_TRUE(warnings.empty());
    }
}

// A header of nearly 1 MiB reads with its parts no larger than it was written, as the
// page's heap needs: letters in Romanian kept as they are; a line of control bytes, which
// shows each as four characters, cut short with "...".
TEST(LessonRead, AHeaderIsNeverShownLargerThanWritten) {
    struct Case {
        const char* what;
        std::string line, shown; // one comment line, and how the note's first line starts
        bool cut;                // and ends in "..."
    } cases[] = {
        {"Romanian letters", "# \xc8\x98tefan \xc8\x99i \xc4\x83\xc3\xae\xc3\xa2 \xe2\x80\x9e" "ciclul\xe2\x80\x9d\n",
         "\xc8\x98tefan \xc8\x99i \xc4\x83\xc3\xae\xc3\xa2 \xe2\x80\x9e" "ciclul\xe2\x80\x9d", false},
        {"control bytes", "# ab\x01\x02\x1b\x7f\x01\x02\x1b\x7f\n", "ab\\x01\\x02", true},
    };
    for (const Case& c : cases) {
        std::string big = "# Title\n#\n";
        while (big.size() < 1000000) big += c.line;
        Lesson lesson;
        std::vector<std::string> messages;
        ASSERT_TRUE(readLesson(big + "cycles 1\n", "big", lesson, messages)) << c.what;
        ASSERT_EQ(lesson.header.notes.size(), 1u) << c.what;
        const std::string& note = lesson.header.notes[0];
        EXPECT_LE(note.size(), big.size()) << c.what;
        const std::string first = note.substr(0, note.find('\n'));
        EXPECT_EQ(first.rfind(c.shown, 0), 0u) << c.what << ": " << first;
        EXPECT_EQ(first.size() >= 3 && first.compare(first.size() - 3, 3, "...") == 0, c.cut) << c.what << ": " << first;
        EXPECT_EQ(lesson.header.comments, big) << c.what;
    }
}

TEST(LessonRead, OddCyclesLoadWithOneWarningEach) {
    struct Case {
        const char* text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"# all as the editors make them\n", {}},
        {"\xEF\xBB\xBF" "Cycles 2\r\nQUANTA 3\r\ncycle 0 : 2/1 5/1 3/1\r\ncycle 1: 1/2 4/1\r\nMode Automatic\r\n", {}},
        {"cycles 2\nquanta 3\ncycle 0: 1/1 2/2 3/2\ncycle 1: 1/1 2/1",
         {"l:3: warning: cycle 0: the quanta add up to 5, not 3; as written, the Run ends the cycle after 3 quanta",
          "l:4: warning: cycle 1: the quanta add up to 2, not 3; as written, the Run never ends this cycle"}},
        {"quanta 3\ncycle 0: -/1 2/2", {"l:2: warning: cycle 0: slot 0 has no process; the base process stands in"}},
        {"quanta 3\ncycle 0: 1/3 2/0", {"l:2: warning: cycle 0: slot 1 has no quanta"}},
        // The quanta add up, but the slot without quanta stops the slots before the last.
        {"quanta 3\ncycle 0: 1/2 2/0 3/1",
         {"l:2: warning: cycle 0: slot 1 has no quanta; as written, the Run never ends this cycle"}},
        // A slot without a process stands for the base process's: its quanta decide as well.
        {"quanta 3\ncycle 0: 1/2 -/0 3/1",
         {"l:2: warning: cycle 0: slot 1 has no process; the base process stands in; as written, the Run "
          "never ends this cycle"}},
        {"quanta 3\ncycle 0: 1/3 -/0", {"l:2: warning: cycle 0: slot 1 has no process; the base process stands in"}},
        {"quanta 2\ncycle 0:", {"l:2: warning: cycle 0: the quanta add up to 0, not 2; as written, the Run never ends this cycle"}},
        // Start-up's table stands where a cycle is left out.
        {"cycles 2", {"l:1: warning: cycle 1 is not given: the quanta add up to 0, not 1; as written, the Run never ends this cycle"}},
        {"quanta 2\ncycles 1", {"l:2: warning: cycle 0 is not given: the quanta add up to 1, not 2; as written, the Run never ends this cycle"}},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_TRUE(readLesson(c.text, "l", lesson, error, warnings)) << c.text << ": " << error;
        EXPECT_EQ(warnings, c.warnings) << c.text;
    }
}

// What a lesson is: the counts, the rows of the cycles, Repaus and its order, priorities,
// mode. "" when a and b hold the same.
std::string configurationDifference(const SchedulerModel& a, const SchedulerModel& b) {
    std::ostringstream d;
    if (a.cycleCount != b.cycleCount) d << "cycleCount " << a.cycleCount << " vs " << b.cycleCount << "; ";
    if (a.quantaPerCycle != b.quantaPerCycle) d << "quantaPerCycle; ";
    for (int c = 0; c < std::min<int>(a.cycleCount, TableCycles); ++c)
        for (int s = 0; s < TableSlots; ++s) {
            if (a.activationTable[c][s] != b.activationTable[c][s]) d << "activation " << c << "," << s << "; ";
            if (a.quantumTable[c][s] != b.quantumTable[c][s]) d << "quanta " << c << "," << s << "; ";
        }
    for (int p = 1; p <= ProcessCount; ++p)
        if (a.sleeping[p] != b.sleeping[p]) d << "sleeping " << p << "; ";
    for (int p = 6; p <= ProcessCount; ++p)
        if (a.asyncPriority[p] != b.asyncPriority[p]) d << "priority " << p << "; ";
    if (a.automaticMode != b.automaticMode) d << "mode; ";
    for (int k = 1; k <= ListSlots; ++k)
        if (a.syncSleepList[k] != b.syncSleepList[k]) d << "syncSleepList slot " << k << "; ";
    return d.str();
}

std::string listsDifference(const SchedulerModel& a, const SchedulerModel& b) {
    std::ostringstream d;
    const std::pair<const char*, ProcessList SchedulerModel::*> lists[] = {
        {"syncReadyList", &SchedulerModel::syncReadyList}, {"syncSleepList", &SchedulerModel::syncSleepList},
        {"asyncQueue0", &SchedulerModel::asyncQueue0},     {"asyncQueue1", &SchedulerModel::asyncQueue1},
        {"asyncSleepList", &SchedulerModel::asyncSleepList},
    };
    for (const auto& [name, list] : lists)
        for (int k = 1; k <= ListSlots; ++k)
            if ((a.*list)[k] != (b.*list)[k]) d << name << " slot " << k << "; ";
    return d.str();
}

Lesson read(const std::string& text) {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(readLesson(text, "lesson", lesson, error, warnings)) << error << "\n" << text;
    return lesson;
}

Scenario withLesson(const std::string& lessonText, const std::string& script) {
    ScriptOptions options;
    options.lesson = read(lessonText);
    return runScenario(script, options);
}

TEST(LessonApply, GivesWhatTheDialogsMake) {
    // The same configuration typed through the menus, Repaus in a chosen order.
    RunScript typed;
    typed.setCycles(2).setQuanta(3).activations({{2, 5, 3}, {1, 4}}).quantumTable({{1, 1, 1}, {2, 1}});
    typed.sleepAll({4, 8, 2}).priority(9, 1).priority(10, 1).automatic();
    Scenario byKeys = runScenario(typed.keys("wait 20000 state s.json").text);
    ASSERT_EQ(byKeys.result.status, 0) << byKeys.result.message;

    Scenario byLesson = withLesson("cycles 2\nquanta 3\ncycle 0: 2/1 5/1 3/1\ncycle 1: 1/2 4/1\n"
                                   "repaus 4 8 2\npriority 9 10\nmode automatic\n",
                                   "wait 100 state s.json");
    ASSERT_EQ(byLesson.result.status, 0) << byLesson.result.message;
    const SchedulerModel& a = byKeys.state("s.json").model;
    const SchedulerModel& b = byLesson.state("s.json").model;
    EXPECT_EQ(configurationDifference(a, b), "");
    EXPECT_EQ(listsDifference(a, b), "");
    // The rest of start-up stands: the main screen, no menu open.
    EXPECT_EQ(byLesson.state("s.json").menu.activeMenu, -1);
}

TEST(LessonApply, LeavesOutLinesAtTheirStartUpValues) {
    Scenario plain = runScenario("wait 100 state s.json");
    Scenario empty = withLesson("# nothing\n", "wait 100 state s.json");
    EXPECT_EQ(configurationDifference(plain.state("s.json").model, empty.state("s.json").model), "");
    EXPECT_EQ(listsDifference(plain.state("s.json").model, empty.state("s.json").model), "");
}

// The teacher's comment lines at the head of a lesson, whatever its line ends.
TEST(LessonSave, TheHeaderIsTheCommentLinesAtTheHead) {
    struct Case {
        const char* text;
        const char* header;
    } cases[] = {
        {"# a\n#  b\ncycles 1\n# c\n", "# a\n#  b\n"},
        {"# a\r\n\r\n  # b\r\n\r\ncycles 1\r\n", "# a\n\n  # b\n"},
        {"# a\r# b\rquanta 2", "# a\n# b\n"},
        {"\xEF\xBB\xBF# a\n", "# a\n"},
        {"cycles 1\n# a\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(readLessonHeader(c.text).comments, c.header) << c.text;
}

// Every save (the script word, the window's Ctrl+S, the page's Save and Copy link) writes
// through one function: the lesson as written while its configuration stands, else the
// configuration under the title, notes and task, never the Watch for or the answer written
// for another configuration.
TEST(LessonSave, KeepsTheTeachersTextAndDropsAnAnswerThatNoLongerHolds) {
    const std::string header = "# Lesson.\n#\n# <b>as written</b>\n#\n# Task: the mode?\n";
    const std::string withHeader = header + "#\n# Answer: manual.\ncycles  1\nmode manual   # comment\n";
    struct Case {
        const char* what;
        std::string lesson;
        const char* keys;
        std::string startsWith;
        const char* mode; // empty: the lesson as written, whole
    } cases[] = {
        {"unchanged", withHeader, "", withHeader, ""},
        {"after a Run", withHeader, "F2 Down Down Down Down Down Down Enter Space wait 30000 Esc", withHeader, ""},
        {"changed", withHeader, "F5 Down Enter", header + "cycles 1\nquanta 1\n", "mode automatic"},
        {"changed, no header", "cycles 1\n", "F5 Down Enter", "# Saved by tempora-script (save a.lesson).\n",
         "mode automatic"},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        std::vector<std::string> messages;
        ASSERT_TRUE(readLesson(c.lesson, "l", lesson, messages)) << c.what;
        std::string text;
        HookLambdas hooks;
        hooks.onSave = [&](const std::string&, const std::string& t) { text = t; };
        ScriptOptions options;
        options.writeFiles = false;
        options.lesson = lesson;
        runScript(std::string(c.keys) + " wait 100 save a.lesson", options, hooks.hooks());
        if (std::string(c.mode).empty()) {
            EXPECT_EQ(text, c.startsWith) << c.what;
            continue;
        }
        EXPECT_EQ(text.substr(0, c.startsWith.size()), c.startsWith) << c.what << "\n" << text;
        EXPECT_NE(text.find(std::string("\n") + c.mode + " "), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.find("Answer"), std::string::npos) << c.what << "\n" << text;
    }
}

// The page's Save lesson and Copy link, with no lesson or one: the same function.
TEST(LessonSave, WithoutALessonTheFallbackHeads) {
    const std::string text = "# Watch for: the mode.\ncycles  1   # one\nmode manual\n";
    Lesson lesson;
    std::vector<std::string> messages;
    ASSERT_TRUE(readLesson(text, "l", lesson, messages));
    std::string loaded;
    std::vector<std::string> saved;
    HookLambdas hooks;
    hooks.onSave = [&](const std::string&, const std::string&) {
        if (loaded.empty()) loaded = lessonText(model, "");
        saved.push_back(savedLessonText(model, &lesson, loaded, "Made on the page"));
        saved.push_back(savedLessonText(model, nullptr, loaded, "Made on the page"));
    };
    ScriptOptions options;
    options.writeFiles = false;
    options.lesson = lesson;
    runScript("wait 10 save a.lesson F5 Down Enter wait 100 save b.lesson", options, hooks.hooks());
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0], text);
    EXPECT_EQ(saved[1].substr(0, 19), "# Made on the page\n");
    // Changed: its one paragraph was a Watch for, so the fallback heads it.
    EXPECT_EQ(saved[2].substr(0, 19), "# Made on the page\n");
    EXPECT_NE(saved[2].find("\nmode automatic "), std::string::npos) << saved[2];
    EXPECT_EQ(saved[3].substr(0, 19), "# Made on the page\n");
}

// Sessions of the fuzz harness's keys, each ending in a save: what it wrote, loaded on a
// fresh start, is the configuration it was saved from, and saved again gives the same text.
TEST(LessonSave, LoadingWhatSaveWroteGivesTheSameConfiguration) {
    std::mt19937 random(20261221u);
    std::uniform_int_distribution<int> length(20, 400);
    std::uniform_int_distribution<int> byte(0, 223); // keys only: pauses come from the waits
    struct Seen {
        int cycles = 0, sleeping = 0, priority = 0, automatic = 0, odd = 0;
    } seen;
    for (int session = 0; session < 300; ++session) {
        std::vector<std::uint8_t> input(static_cast<std::size_t>(length(random)));
        for (std::uint8_t& b : input) b = static_cast<std::uint8_t>(byte(random));
        // Every key gets its time: the dialogs and the Run take theirs.
        std::string keys;
        std::istringstream words(fuzzInputAsScript(input.data(), input.size()));
        for (std::string w; words >> w;) keys += w + " wait 300 ";
        SchedulerModel saved{};
        std::string text;
        HookLambdas hooks;
        hooks.onSave = [&](const std::string&, const std::string& t) {
            saved = model;
            text = t;
        };
        ScriptOptions options;
        options.writeFiles = false;
        ScriptResult r = runScript(keys + " wait 30000 save a.lesson", options, hooks.hooks());
        if (text.empty()) continue; // the keys ended the program through Exit
        const std::string replay = "\nreplay:\n" + fuzzInputAsScript(input.data(), input.size());

        Lesson lesson;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(readLesson(text, "a.lesson", lesson, error, warnings)) << error << "\n" << text << replay;
        std::string again;
        HookLambdas againHooks;
        SchedulerModel loaded{};
        againHooks.onSave = [&](const std::string&, const std::string& t) {
            loaded = model;
            again = t;
        };
        ScriptOptions withLessonOptions = options;
        withLessonOptions.lesson = lesson;
        runScript("wait 10 save a.lesson", withLessonOptions, againHooks.hooks());
        ASSERT_EQ(configurationDifference(saved, loaded), "") << text << replay;
        ASSERT_EQ(again, text) << replay;

        seen.cycles += saved.cycleCount > 1;
        seen.sleeping += text.find("repaus ") != std::string::npos;
        seen.priority += text.find("priority ") != std::string::npos;
        seen.automatic += saved.automaticMode;
        seen.odd += !warnings.empty();
        (void)r;
    }
    // The sample reaches into every part of a lesson, odd tables included.
    EXPECT_GT(seen.cycles, 10);
    EXPECT_GT(seen.sleeping, 10);
    EXPECT_GT(seen.priority, 10);
    EXPECT_GT(seen.automatic, 10);
    EXPECT_GT(seen.odd, 10);
}

// ---- The prepared lessons ----------------------------------------------------------------

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunRow {
    int cycle, process;
    bool operator==(const RunRow& o) const { return cycle == o.cycle && process == o.process; }
};

// "# The Run, quantum by quantum: 1 2 2 | 3 4" -> (0,1) (0,2) (0,2) (1,3) (1,4)
std::vector<RunRow> promisedRun(const std::string& lesson) {
    const std::string mark = "# The Run, quantum by quantum:";
    std::vector<RunRow> rows;
    std::size_t at = lesson.find(mark);
    if (at == std::string::npos) return rows;
    std::istringstream words(lesson.substr(at + mark.size(), lesson.find('\n', at) - at - mark.size()));
    int cycle = 0;
    for (std::string w; words >> w;) {
        if (w == "|")
            ++cycle;
        else
            rows.push_back({cycle, std::stoi(w)});
    }
    return rows;
}

TEST(PreparedLessons, EachRunsAsItsHeaderSays) {
    const fs::path folder = fs::path(TEMPORA_SOURCE_DIR) / "lessons";
    TempDir tmp;
    const fs::path work = tmp.path;
    // Comenzi -> Run, Space; the wait is longer than any of these Runs.
    std::ofstream(work / "run.txt") << "F2 Down Down Down Down Down Down Enter Space wait 120000\n";
    int lessons = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".lesson") continue;
        ++lessons;
        SCOPED_TRACE(e.path().filename().string());
        const std::string text = slurp(e.path());
        const std::vector<RunRow> promised = promisedRun(text);
        ASSERT_FALSE(promised.empty()) << "no \"The Run, quantum by quantum:\" line";
        EXPECT_NE(text.find("# Watch for:"), std::string::npos);

        BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", e.path().string(), "--trace",
                                 (work / "trace.csv").string(), (work / "run.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // A lesson that tells of its warning has one, the others none.
        const bool warns = text.find("warns") != std::string::npos;
        EXPECT_EQ(r.err.find(": warning: ") != std::string::npos, warns) << r.err;

        std::istringstream csv(slurp(work / "trace.csv"));
        std::string line;
        std::getline(csv, line);
        std::vector<RunRow> ran;
        while (std::getline(csv, line)) {
            int timeMs, cycle, quantum, cell, process;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d,%d,%d", &timeMs, &cycle, &quantum, &cell, &process), 5);
            ran.push_back({cycle, process});
        }
        // The same quanta in the same cycles, and no more: the Run came to its end.
        ASSERT_EQ(ran.size(), promised.size());
        for (std::size_t i = 0; i < ran.size(); ++i) {
            EXPECT_EQ(ran[i].cycle, promised[i].cycle) << "quantum " << i;
            EXPECT_EQ(ran[i].process, promised[i].process) << "quantum " << i;
        }
    }
    EXPECT_GE(lessons, 5);
}

// `wait run` ends a recording at the Run's last frame, whatever the length of the Run: the
// GIF stops where the last quantum was marked, on the picture the Run ends with.
TEST(PreparedLessons, WaitRunEndsARecordingAtTheRunsLastFrame) {
    const fs::path folder = fs::path(TEMPORA_SOURCE_DIR) / "lessons";
    TempDir dir;
    std::ofstream(dir.path / "run.txt")
        << "F2 Down Down Down Down Down Down Enter wait 1000 record run.gif Space wait run stop shot end.png\n";
    int lessons = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".lesson") continue;
        ++lessons;
        SCOPED_TRACE(e.path().filename().string());
        BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", e.path().string(), "--out", dir.path.string(),
                                 "--trace", (dir.path / "trace.csv").string(), (dir.path / "run.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string trace = slurp(dir.path / "trace.csv");
        const std::string last = trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
        const long lastQuantumMs = std::stol(last);
        GifMovie movie = readGif((dir.path / "run.gif").string());
        ASSERT_TRUE(movie.ok) << movie.error;
        // Recorded from 1000 ms on; the delays are in hundredths, rounded.
        const long gifMs = static_cast<long>(movie.totalCs) * 10;
        EXPECT_GE(gifMs, lastQuantumMs - 1000 - 10);
        EXPECT_LE(gifMs, lastQuantumMs - 1000 + 20);
        EXPECT_EQ(firstDifference(movie.frames.back().picture, readPng((dir.path / "end.png").string())), "");
    }
    EXPECT_GE(lessons, 6);
}

// `wait run` at once when no Run is open; refused, with its line, when the Run cannot end:
// one waiting for Space, one with a cycle whose quanta do not add up.
TEST(ScriptWaitRun, AtOnceWithoutARunAndRefusedWhenTheRunCannotEnd) {
    Scenario none = runScenario("wait 500 wait run state s.json");
    ASSERT_EQ(none.result.status, 0) << none.result.message;
    EXPECT_EQ(none.state("s.json").timeMs, 500u);
    // A Run broken off by Esc is over too.
    Scenario broken = runScenario("F2 Down Down Down Down Down Down Enter Esc wait run state s.json");
    ASSERT_EQ(broken.result.status, 0) << broken.result.message;
    EXPECT_TRUE(broken.quanta.empty());

    Scenario begin = runScenario("F2 Down Down Down Down Down Down Enter\n  wait run");
    EXPECT_EQ(begin.result.status, 2);
    EXPECT_EQ(begin.result.message,
              "line 2, word 'wait run': the Run waits for a key (Space to begin, and in manual mode for every quantum)");
    // Manual mode: Space for each quantum, the last one shown is the end.
    Scenario manual = runScenario("F2 Down Down Down Down Down Down Enter Space wait run state s.json");
    ASSERT_EQ(manual.result.status, 0) << manual.result.message;
    EXPECT_EQ(manual.quanta.size(), 1u);

    ScriptOptions options;
    options.lesson = read("cycles 2\nquanta 2\ncycle 0: 1/2\ncycle 1: 2/1\nmode automatic\n");
    Scenario endless = runScenario("F2 Down Down Down Down Down Down Enter Space wait run", options);
    EXPECT_EQ(endless.result.status, 2);
    EXPECT_EQ(endless.result.message,
              "line 1, word 'wait run': cycle 1 goes on past its last quantum (2 a cycle; the quanta of its "
              "slots do not add up to that): the Run never ends");
    EXPECT_EQ(endless.quanta.size(), 4u); // cycle 0's two, then cycle 1's up to one past its two
}

// The README's slides script, on every lesson: every picture, and the lesson saved at the
// end is the one it started with.
TEST(PreparedLessons, TheSlidesScriptMakesItsPicturesFromAnyLesson) {
    const fs::path folder = fs::path(TEMPORA_SOURCE_DIR) / "lessons";
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".lesson") continue;
        SCOPED_TRACE(e.path().filename().string());
        TempDir tmp;
        const fs::path out = tmp.path;
        BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", e.path().string(), "--out", out.string(),
                                 (folder / "slides.txt").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        int pictures = 0;
        for (const fs::directory_entry& f : fs::directory_iterator(out)) pictures += f.path().extension() == ".png";
        EXPECT_EQ(pictures, 8);
        Lesson before = read(slurp(e.path())), after = read(slurp(out / "09-the-lesson.lesson"));
        resetSchedulerModel();
        applyLesson(before);
        const SchedulerModel started = model;
        resetSchedulerModel();
        applyLesson(after);
        EXPECT_EQ(configurationDifference(started, model), "");
    }
}

// The bodies' requests of lessons/7-requests.lesson: the pair labels on the timeline, in the
// trace and on the screen, process 3 given the processor by code 1, and a request of a
// process that does not run its quantum doing nothing; save writes the requests again.
TEST(PreparedLessons, TheRequestLessonShowsItsPairsAndTheSwitch) {
    Lesson lesson;
    std::vector<std::string> messages;
    ASSERT_TRUE(readLessonFile(std::string(TEMPORA_SOURCE_DIR) + "/lessons/7-requests.lesson", lesson, messages));
    ASSERT_EQ(lesson.requests.size(), 4u);
    ScriptOptions options;
    options.lesson = lesson;
    Scenario s = runScenario("F2 Down Down Down Down Down Down Enter Space wait 120000 shot end.png "
                             "state end.json Esc wait 100 save again.lesson",
                             options);
    ASSERT_EQ(s.result.status, 0) << s.result.message;
    struct {
        char process;
        const char* label;
    } expected[] = {{'1', "3,1"}, {'3', "3"}, {'2', "4,2"}, {'2', "2"}, {'6', "10,6"}, {'7', "7"}};
    ASSERT_EQ(s.quanta.size(), std::size(expected));
    const Screen& end = s.shot("end.png");
    const int w = 580 / 6;
    for (std::size_t k = 0; k < s.quanta.size(); ++k) {
        SCOPED_TRACE("quantum " + std::to_string(k));
        EXPECT_EQ(s.quanta[k].runningProcess, expected[k].process);
        EXPECT_EQ(s.quanta[k].label, expected[k].label);
        // The cell's label on the Run screen, in the timeline's text colour.
        EXPECT_TRUE(hasText(end, 10 + 25 + static_cast<int>(k) * w, 30 + 40, expected[k].label, 0));
    }
    // The quantum step clears every request it has acted on.
    EXPECT_EQ(s.state("end.json").model.primitiveCode[0], 0);

    // Without the requests the same table runs by its slots alone.
    ScriptOptions plain;
    Lesson without = lesson;
    without.requests.clear();
    plain.lesson = without;
    Scenario p = runScenario("F2 Down Down Down Down Down Down Enter Space wait 120000", plain);
    std::string ran;
    for (const Quantum& q : p.quanta) ran += q.label + " ";
    EXPECT_EQ(ran, "1 1 2 2 6 7 ");
}

// Code 1 naming any process, in a synchronous slot and in the base process's, in two Runs
// one after the other: the slot's quanta go to the process named, the Runs end as their
// tables say, and the lists the requests disturb stay within their slots.
TEST(PreparedLessons, RequestsNamingEveryKindOfProcess) {
    ScriptOptions options;
    options.lesson = read("cycles 1\nquanta 9\ncycle 0: 1/3 5/6\nrepaus 2 8\npriority 9 10\nmode automatic\n"
                          "request 0.0 1 1 6\nrequest 0.1 6 1 8\nrequest 0.2 8 1 2\nrequest 0.3 6 1 10\n"
                          "request 0.4 7 1 10\nrequest 0.5 6 1 10\nrequest 0.6 9 1 1\nrequest 0.7 7 2 5\n"
                          "request 0.8 6 4 9\n");
    // The menu keeps its row: Run again is F2 Enter.
    Scenario s = runScenario("F2 Down Down Down Down Down Down Enter Space wait run Esc wait 100 "
                             "F2 Enter Space wait run state s.json",
                             options);
    ASSERT_EQ(s.result.status, 0) << s.result.message;
    ASSERT_EQ(s.quanta.size(), 18u);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE("Run " + std::to_string(r + 1));
        const Quantum* q = &s.quanta[9 * r];
        // In the slot of 1: 6 (asynchronous), then 8 (in Repaus), each as the one before named it.
        EXPECT_EQ(q[0].runningProcess, '1');
        EXPECT_EQ(q[0].label, "6,1");
        EXPECT_EQ(q[1].runningProcess, '6');
        EXPECT_EQ(q[1].label, "8,6");
        EXPECT_EQ(q[2].runningProcess, '8');
        EXPECT_EQ(q[2].label, "2,8");
    }
    const SchedulerModel& m = s.state("s.json").model;
    EXPECT_LE(m.asyncQueue0Count, ListSlots);
    EXPECT_LE(m.asyncQueue1Count, ListSlots);
    EXPECT_EQ(m.primitiveCode[0], 0);
}

TEST(LessonSave, WritesTheRequestsBack) {
    Lesson lesson;
    std::vector<std::string> messages;
    ASSERT_TRUE(readLesson("cycles 2\nquanta 2\ncycle 0: 1/2\ncycle 1: 5/2\nrequest 1.1 7 4 10\n"
                           "primitiva 0.0 1 1 3\n",
                           "l", lesson, messages));
    ScriptOptions options;
    options.lesson = lesson;
    options.writeFiles = false;
    HookLambdas hooks;
    std::vector<std::string> saves;
    hooks.onSave = [&](const std::string&, const std::string& t) { saves.push_back(t); };
    // Fewer cycles, through the menu: a request beyond them is not written.
    ASSERT_EQ(runScript("wait 10 save a.lesson F2 Enter 1 Enter wait 3000 save b.lesson", options, hooks.hooks())
                  .status,
              0);
    ASSERT_EQ(saves.size(), 2u);
    // Unchanged, the lesson as written; changed, in the save's own words.
    EXPECT_EQ(saves[0], lesson.source);
    EXPECT_NE(saves[1].find("\nrequest 0.0 1 1 3 "), std::string::npos) << saves[1];
    EXPECT_EQ(saves[1].find("request 1.1"), std::string::npos) << saves[1];
    for (const std::string& t : saves) {
        Lesson again;
        EXPECT_TRUE(readLesson(t, "saved", again, messages)) << t;
    }
}

TEST(PreparedLessons, AFaultyLessonStartsNothing) {
    TempDir tmp;
    const fs::path work = tmp.path;
    std::ofstream(work / "bad.lesson") << "cycles 2\nquanta 3\ncycle 2: 1/3\n";
    std::ofstream(work / "s.txt") << "F2 Esc\n";
    BinaryRun script = runBinary({TEMPORA_SCRIPT_BINARY, "-o", work.string(), "--lesson", "bad.lesson", "s.txt"},
                                 work.string());
    EXPECT_EQ(script.status, 2);
    const std::string messages =
        "bad.lesson:2: warning: cycle 0 is not given: the quanta add up to 1, not 3; as written, the Run never ends this cycle\n"
        "{}bad.lesson:2: warning: cycle 1 is not given: the quanta add up to 0, not 3; as written, the Run never ends this cycle\n"
        "{}bad.lesson:3: cycle 2 is beyond the cycles (2: cycle 0 to 1)\n";
    auto prefixed = [&](const std::string& program) {
        std::string out = program + messages;
        for (std::size_t at; (at = out.find("{}")) != std::string::npos;) out.replace(at, 2, program);
        return out;
    };
    EXPECT_EQ(script.err, prefixed("tempora-script: "));
    // The window program stops before its graphics start, so no "Graphics error:" line.
    BinaryRun window = runBinary({TEMPORA_BINARY, "bad.lesson"}, work.string());
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.err, prefixed("tempora: "));
}

} // namespace
} // namespace tempora::test
