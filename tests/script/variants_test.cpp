// Exam variants as a teacher makes them: N lessons of one shape, each with its worksheet
// and its answers, all different Runs, the same files again from the same seed, and every
// answer sheet the Run that tempora-script makes of its lesson.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lesson/lesson_text.h"
#include "script/variants.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

// The lesson comes from the source tree, so the test works from whatever directory it is started
// in. EXPECT_TRUE is used because gtest's ASSERT macros return without a value and cannot stand in
// a function that returns a Lesson; after a failed read the caller still goes on, with whatever
// the reader left in `lesson`.
Lesson prepared(const std::string& name) {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(readLessonFile(std::string(TEMPORA_SOURCE_DIR) + "/lessons/" + name, lesson, error, warnings))
        << error;
    return lesson;
}

// Gives back what writeVariants returns: an empty string when the files were written, otherwise
// the reason for the refusal, which is why callers compare it with "". The order holds only a
// pointer to the lesson, which therefore has to live until the call is over. The report is
// dropped.
std::string made(const Lesson& lesson, int count, std::uint64_t seed, const fs::path& dir) {
    VariantsOrder order;
    order.lesson = &lesson;
    // The title starts every file name: the tests below look for names such as
    // `6-everything-at-once-variants.csv`.
    order.stem = lesson.title;
    order.count = count;
    order.seed = seed;
    order.outDir = dir.string();
    std::string report;
    return writeVariants(order, report);
}

// The Run column of the summary, variant by variant.
std::vector<std::string> runsOf(const fs::path& csv) {
    // The Run is the last column and is written with spaces and bars, never commas, so the text
    // after the last comma is the whole of it: a line ending in `,2027,1 2 | 3` gives `1 2 | 3`.
    std::istringstream in(readFile(csv));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "variant,lesson,seed,run");
    std::vector<std::string> runs;
    while (std::getline(in, line)) runs.push_back(line.substr(line.rfind(',') + 1));
    return runs;
}

// "1 2 2 | 3" from a trace's process column, a bar between cycles.
std::string runOfTrace(const fs::path& csv) {
    std::istringstream in(readFile(csv));
    std::string line, run;
    std::getline(in, line);
    int lastCycle = -1;
    while (std::getline(in, line)) {
        long long t;
        int cycle, quantum, cell, process;
        // Five fields are enough; the label and the reason after them are left unread. A line that
        // does not give all five numbers is skipped.
        if (std::sscanf(line.c_str(), "%lld,%d,%d,%d,%d", &t, &cycle, &quantum, &cell, &process) != 5) continue;
        // The separator goes in before a process, and not before the first. Rows with cycles 0, 0,
        // 1 and processes 1, 2, 3 build `1`, `1 2`, `1 2 | 3`, the form of the summary's Run
        // column, so the two can be compared as strings.
        if (!run.empty()) run += cycle != lastCycle ? " | " : " ";
        run += std::to_string(process);
        lastCycle = cycle;
    }
    return run;
}

TEST(Variants, ThirtyDifferentRunsEachWithItsSheets) {
    const Lesson lesson = prepared("6-everything-at-once.lesson");
    TempDir dir;
    ASSERT_EQ(made(lesson, 30, 2027, dir.path), "");
    const std::vector<std::string> runs = runsOf(dir.path / "6-everything-at-once-variants.csv");
    // Fatal, because the loop below indexes `runs` up to 29.
    ASSERT_EQ(runs.size(), 30u);
    EXPECT_EQ(std::set<std::string>(runs.begin(), runs.end()).size(), 30u) << "two variants with one Run";
    // Counted before the loop, which puts run.txt and t.csv into the same directory. Three files a
    // variant and one summary make 91.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 30 * 3 + 1);
    // Both ends of the numbering and the step from 9 to 10, where the padding zero goes away: 09,
    // then 10.
    for (int k : {1, 9, 10, 30}) {
        const std::string n = (k < 10 ? "0" : "") + std::to_string(k);
        const fs::path stem = dir.path / ("6-everything-at-once-" + n);
        for (const char* part : {".lesson", "-worksheet.pdf", "-answers.pdf"})
            EXPECT_TRUE(fs::is_regular_file(stem.string() + part)) << stem.string() + part;
        // The variant keeps the lesson's shape: counts, Repaus, priorities, mode.
        Lesson v;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(readLessonFile(stem.string() + ".lesson", v, error, warnings)) << error;
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(v.cycles, lesson.cycles);
        EXPECT_EQ(v.quanta, lesson.quanta);
        EXPECT_EQ(v.repaus, lesson.repaus);
        EXPECT_EQ(v.priority, lesson.priority);
        EXPECT_EQ(v.automatic, lesson.automatic);
        EXPECT_EQ(v.header.task, lesson.header.task);
        EXPECT_EQ(v.header.answer, ""); // another schedule: the lesson's answer would be wrong
        // Its answers are the Run tempora-script makes of it.
        std::ofstream(dir.path / "run.txt") << "F2 Down Down Down Down Down Down Enter Space wait run\n";
        // The script file is already complete here: the temporary stream that wrote it was closed
        // at the end of its statement.
        BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", stem.string() + ".lesson", "--trace",
                                 (dir.path / "t.csv").string(), (dir.path / "run.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Variants are numbered from 1 and the vector from 0, so variant 30 is runs[29].
        EXPECT_EQ(runOfTrace(dir.path / "t.csv"), runs[static_cast<std::size_t>(k - 1)]) << "variant " << k;
        BinaryRun text = runBinary({"/usr/bin/pdftotext", stem.string() + "-answers.pdf", "-"});
        std::string words;
        std::istringstream in(text.out);
        // Joining the words with single spaces undoes the line breaks and spacing of the page, so
        // a Run that wraps in the PDF is still found as one string. If pdftotext fails, the text
        // is empty and the search fails with it.
        for (std::string w; in >> w;) words += (words.empty() ? "" : " ") + w;
        EXPECT_NE(words.find("The Run, quantum by quantum: " + runs[static_cast<std::size_t>(k - 1)]),
                  std::string::npos)
            << "variant " << k;
    }
}

// Whole files are compared, PDFs included, so anything in them that changes from one writing to
// the next, such as a time of day, would fail the test.
TEST(Variants, TheSameSeedGivesTheSameBytesAnotherSeedOtherRuns) {
    const Lesson lesson = prepared("2-base-process.lesson");
    TempDir dir;
    const fs::path a = dir.path / "a", b = dir.path / "b", c = dir.path / "c";
    for (const fs::path& p : {a, b, c}) fs::create_directories(p);
    ASSERT_EQ(made(lesson, 5, 7, a), "");
    ASSERT_EQ(made(lesson, 5, 7, b), "");
    ASSERT_EQ(made(lesson, 5, 8, c), "");
    int files = 0;
    for (const auto& e : fs::directory_iterator(a)) {
        EXPECT_EQ(readFile(e.path()), readFile(b / e.path().filename())) << e.path().filename();
        ++files;
    }
    // Five variants of three files and the summary. The count also keeps the loop from passing on
    // an empty directory.
    EXPECT_EQ(files, 16);
    EXPECT_NE(runsOf(a / "2-base-process-variants.csv"), runsOf(c / "2-base-process-variants.csv"));
}

// A shape with fewer different Runs than asked for is said to have them, not padded.
TEST(Variants, AShapeWithFewRunsIsRefused) {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(readLesson("cycles 1\nquanta 1\ncycle 0: 1/1\nrepaus 6 7 8 9 10\n", "tiny", lesson, error, warnings));
    TempDir dir;
    const std::string fault = made(lesson, 5, 1, dir.path);
    EXPECT_EQ(fault, "the shape of tiny gives only 2 different Runs; asked for 5");
}

// The two forms without a script, as a teacher types them; and `compare` in a script gives
// the same picture as --compare when the Run made is the lesson's.
TEST(VariantsAndCompare, TheCommandLineForms) {
    TempDir dir;
    const std::string six = std::string(TEMPORA_SOURCE_DIR) + "/lessons/6-everything-at-once.lesson";
    // The test does not create `exam`; the program has to.
    BinaryRun r = runBinary({TEMPORA_SCRIPT_BINARY, "--variants", "4", "--seed", "11", "--lesson", six, "--out",
                             (dir.path / "exam").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("4 variants of 6-everything-at-once (seed 11)"), std::string::npos) << r.out;
    EXPECT_EQ(runsOf(dir.path / "exam" / "6-everything-at-once-variants.csv").size(), 4u);

    std::ofstream(dir.path / "seven.lesson") << "cycles 3\nquanta 5\ncycle 0: 2/1 5/2 3/2\ncycle 1: 1/2 4/1 5/2\n"
                                                "cycle 2: 5/3 2/2\nrepaus 4 6 7 8 10\npriority 9\nmode automatic\n";
    r = runBinary({TEMPORA_SCRIPT_BINARY, "--compare", six, (dir.path / "seven.lesson").string(), "--out",
                   dir.path.string(), "c.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(dir.path / "s.txt") << "F2 Down Down Down Down Down Down Enter Space wait run compare " << six
                                      << " w.svg\n";
    // Here the lesson loaded is the "now" side and the file named after `compare` the "before"
    // side, the same order as in --compare above. `wait run` lets the Run reach its end before the
    // picture is made.
    r = runBinary({TEMPORA_SCRIPT_BINARY, "--lesson", (dir.path / "seven.lesson").string(), "--out", dir.path.string(),
                   (dir.path / "s.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.path / "w.svg"), readFile(dir.path / "c.svg"));
    // Two empty files would also be equal, so one sentence of the explanation is looked for as
    // well.
    EXPECT_NE(readFile(dir.path / "c.svg").find("7 is in Repaus now, so level 1 is served"), std::string::npos);

    const struct {
        std::vector<std::string> args;
        const char* message;
    } faults[] = {
        {{"--variants", "4"}, "tempora-script: --variants needs a lesson (--lesson FILE) to make them of (try --help)\n"},
        {{"--variants", "100", "--lesson", six}, "tempora-script: --variants needs a whole number from 1 to 99, not '100' (try --help)\n"},
        {{"--seed", "3", "s.txt"}, "tempora-script: --seed is the seed of --variants (try --help)\n"},
        {{"--compare", six, six}, "tempora-script: --compare needs BEFORE.lesson NOW.lesson NAME.svg (try --help)\n"},
        {{"--compare", six, six, "c.png"}, "tempora-script: --compare writes an SVG picture: c.png does not end in .svg\n"},
        {{"--variants", "2", "--lesson", six, "s.txt"}, "tempora-script: --variants takes no script (try --help)\n"},
    };
    for (const auto& f : faults) {
        // Each case lists only its own arguments; the program's path goes in front. The whole of
        // stderr is compared, final newline included, so a second message would fail too.
        std::vector<std::string> args = {TEMPORA_SCRIPT_BINARY};
        args.insert(args.end(), f.args.begin(), f.args.end());
        r = runBinary(args);
        EXPECT_EQ(r.status, 2) << f.message;
        EXPECT_EQ(r.err, f.message);
    }
}

} // namespace
} // namespace tempora::test
