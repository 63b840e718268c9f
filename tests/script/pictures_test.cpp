// The pictures words of the script driver as a teacher uses them: a Run recorded as a GIF,
// larger shots, and the chart and summary of the schedule, read back from the files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/framebuffer.h"
#include "support/run_scripts.h"
#include "support/scenario.h"
#include "schedule/schedule_chart.h"
#include "script/script_driver.h"
#include "lesson/lesson_text.h"
#include "script/script_language.h"
#include "support/picture_files.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

// The script run with its files in dir; every shot also kept in memory with its time.
struct Outcome {
    ScriptResult result;
    std::map<std::string, Screen> shots;
    Screen finalScreen; // when the driver stopped the program
};

// The lesson of lessons/ named name.
Lesson preparedLesson(const std::string& name) {
    // The check is EXPECT because ASSERT returns without a value, which this function cannot do;
    // after a failure the test goes on with lesson as readLessonFile left it.
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    fs::path path = fs::path(TEMPORA_SOURCE_DIR) / "lessons" / name;
    EXPECT_TRUE(readLessonFile(path.string(), lesson, error, warnings)) << error;
    return lesson;
}

// The process order, the tables and the GIF length expected below hold for this lesson, so an edit
// to its file changes them too.
const char* const ReadmeLesson = "6-everything-at-once.lesson";

Outcome runWithFiles(const std::string& script, const fs::path& dir, int scale = 1,
                     const std::string& trace = "", double speed = 1,
                     const std::string& lesson = "") {
    Outcome o;
    ScriptOptions options;
    if (!lesson.empty()) options.lesson = preparedLesson(lesson);
    options.outDir = dir.string();
    options.scale = scale;
    options.speed = speed;
    if (!trace.empty()) options.traceFile = (dir / trace).string();
    HookLambdas hooks;
    // The screen is copied at each shot because the framebuffer is shared and later words draw
    // over it. A name shot twice keeps the later picture.
    hooks.onShot = [&](const std::string& name, std::uint64_t t) {
        Screen& s = o.shots[name];
        std::memcpy(s.pixels, framebuffer.pixels, sizeof s.pixels);
        s.backgroundColour = drawing.backgroundColour;
        s.timeMs = t;
    };
    o.result = runScript(script, options, hooks.hooks());
    o.finalScreen = snapshotScreen();
    return o;
}

// Each script has to fail in parseScript, before a word is carried out. A missing argument is
// blamed on the word that lacks it ('speed', not 'record'), a bad one on the argument itself. 1e1
// would be 10 and in range, yet is refused: a speed takes no exponent.
TEST(PicturesWords, RejectedWithLineAndWord) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"record", "line 1, word 'record': missing argument"},
        {"record a.png", "line 1, word 'a.png': record needs a plain file name ending in .gif"},
        {"record ../a.gif",
         "line 1, word '../a.gif': record needs a plain file name ending in .gif"},
        {"record a.gif speed", "line 1, word 'speed': missing argument"},
        {"record a.gif speed 0.1", "line 1, word '0.1': speed needs a number from 0.25 to 16"},
        {"record a.gif speed 17", "line 1, word '17': speed needs a number from 0.25 to 16"},
        {"record a.gif speed 1e1", "line 1, word '1e1': speed needs a number from 0.25 to 16"},
        {"record a.gif\nrecord b.gif",
         "line 2, word 'record': a recording is already open (stop ends it)"},
        {"F2 stop", "line 1, word 'stop': stop without a record before it"},
        {"record a.gif stop stop", "line 1, word 'stop': stop without a record before it"},
        {"chart a.csv", "line 1, word 'a.csv': chart needs a plain file name ending in .svg"},
        {"summary a.svg", "line 1, word 'a.svg': summary needs a plain file name ending in .csv"},
        {"summary", "line 1, word 'summary': missing argument"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptWord> words;
        std::string error;
        EXPECT_FALSE(parseScript(c.script, words, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    std::vector<ScriptWord> words;
    std::string error;
    ASSERT_TRUE(parseScript("record a.gif speed 2.5 s stop record b.gif", words, error)) << error;
    // Eight pieces of text make four words, since record takes its name and speed with it. The
    // second record is allowed after the stop and needs no stop of its own.
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0].speed, 2.5);
    EXPECT_EQ(words[1].kind, ScriptWord::Kind::Key);
    EXPECT_EQ(words[3].speed, 1.0);
}

// One cycle of four quanta: 2, then the base slot (7 from level 0 twice), then 3.
RunScript oneCycleRun() {
    // The table gives 1 + 2 + 1 = 4 quanta to slots 2, 5 and 3, matching setQuanta(4). With 6, 8
    // and 10 asleep and 9 on level 1, process 7 is alone on level 0 and gets both base quanta.
    RunScript s;
    s.setCycles(1).setQuanta(4).activations({{2, 5, 3}}).quantumTable({{1, 2, 1}});
    s.sleepAll({6, 8, 10}).priority(9, 1).automatic();
    return s.openRun();
}

// A shot every 700 ms through a Run, each half-way between two of its 100 ms steps (at a
// change itself, the picture before and the one after are both "at" that moment);
// start.png and end.png are taken at the same moments as record and stop.
std::string recordedRun(const std::string& recordWord, int shots) {
    RunScript s = oneCycleRun();
    // The wait of 350 ms sets the half-step: shots follow at 1050, 1750, 2450 ms, each 50 past a
    // multiple of 100. start.png comes before the record word, so its time is the recording's
    // start.
    s.keys("shot start.png " + recordWord + " Space wait 350");
    for (int k = 0; k < shots; ++k)
        s.keys("wait 700 shot g" + std::to_string(k) + ".png");
    // 34 shots end at 350 + 34 * 700 = 24150 ms, and 300 more keeps the half-step at 24450. Esc
    // follows stop, so leaving the Run is not recorded.
    return s.keys("wait 300 shot end.png stop Esc").text;
}

// The PNG file and the GIF frame of each moment are both held against the screen copied in memory,
// so an error the two files share would still show.
TEST(Record, TheGifShowsWhatTheShotsShowAtTheSameTimes) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        TempDir dir;
        Outcome o = runWithFiles(recordedRun("record run.gif", 34), dir.path, scale);
        ASSERT_EQ(o.result.status, 0) << o.result.message;
        GifMovie movie = readGif((dir.path / "run.gif").string());
        ASSERT_TRUE(movie.ok) << movie.error;
        EXPECT_EQ(movie.width, ScreenWidth * scale);

        std::uint64_t start = o.shots.at("start.png").timeMs;
        std::uint64_t end = o.shots.at("end.png").timeMs;
        // GIF delays count hundredths of a second. Adding 5 before the division rounds to the
        // nearest: 24454 ms gives 2445, 24455 ms gives 2446.
        EXPECT_EQ(movie.totalCs, (end - start + 5) / 10) << "the delays add up to the recording";
        for (const auto& [name, shot] : o.shots) {
            // The Space typed with the record word changes the picture at that moment.
            if (name == "start.png") continue;
            SCOPED_TRACE(name + " at " + std::to_string(shot.timeMs) + " ms");
            RgbImage expected = screenColours(shot, scale);
            // A larger shot is the same picture with every pixel repeated.
            EXPECT_EQ(firstDifference(readPng((dir.path / name).string()), expected), "");
            std::uint64_t t = (shot.timeMs - start + 5) / 10;
            EXPECT_EQ(firstDifference(movie.at(t).picture, expected), "");
        }
    }
}

TEST(Scale, TheOptionTakesOneToEight) {
    TempDir dir;
    std::ofstream(dir.path / "s.txt") << "shot a.png record b.gif F2 wait 100 stop\n";
    auto run = [&](const std::string& scale) {
        // scale stays unquoted so that the shell splits it into option and value, and '' arrives
        // as an empty argument. 2> empties err.txt at each start.
        std::string command = "'" TEMPORA_SCRIPT_BINARY "' --out '" + dir.path.string() +
                              "' " + scale + " '" + (dir.path / "s.txt").string() + "' 2>'" +
                              (dir.path / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string needs = "tempora-script: --scale needs a whole number from 1 to 8";
    const std::pair<const char*, std::string> bads[] = {
        {"--scale 0", needs + ", not '0' (try --help)\n"},
        {"--scale 9", needs + ", not '9' (try --help)\n"},
        {"--scale x", needs + ", not 'x' (try --help)\n"},
        {"--scale 2.5", needs + ", not '2.5' (try --help)\n"},
        {"--scale ''", needs + " (try --help)\n"},
    };
    for (const auto& [bad, message] : bads) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run(bad), 2);
        EXPECT_EQ(readFile(dir.path / "err.txt"), message);
        // The shot is the script's first word, so no a.png means that none ran. The good run makes
        // that file and must come after this loop.
        EXPECT_FALSE(fs::exists(dir.path / "a.png"));
    }
    ASSERT_EQ(run("--scale 3"), 0) << readFile(dir.path / "err.txt");
    EXPECT_EQ(readPng((dir.path / "a.png").string()).width, 3 * ScreenWidth);
    EXPECT_EQ(readGif((dir.path / "b.gif").string()).height, 3 * ScreenHeight);
}

// The length of the GIF is the recorded time divided by the speed. The third script has neither
// stop nor end.png, so the run's own end time and final screen are used instead.
TEST(Record, SpeedAndTheEndOfTheScript) {
    struct Case {
        const char* name;
        std::string script;
        double speed;
    } cases[] = {
        {"speed 4 plays four times as fast", recordedRun("record run.gif speed 4", 10), 4},
        {"speed 0.5 at half speed", recordedRun("record run.gif speed 0.5", 3), 0.5},
        {"the end of the script ends the recording",
         oneCycleRun().keys("shot start.png record run.gif Space wait 9050").text, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Outcome o = runWithFiles(c.script, dir.path);
        ASSERT_EQ(o.result.status, 0) << o.result.message;
        GifMovie movie = readGif((dir.path / "run.gif").string());
        ASSERT_TRUE(movie.ok) << movie.error;
        bool stopped = o.shots.count("end.png") > 0;
        std::uint64_t end = stopped ? o.shots.at("end.png").timeMs : o.result.timeMs;
        double ms = static_cast<double>(end - o.shots.at("start.png").timeMs);
        // For speed 0.5 the waits are 350 + 3 * 700 + 300 = 2750 ms, which play as 5500 ms, or 550
        // hundredths. At speed 4, 7650 ms give 191.25, rounded to 191.
        EXPECT_EQ(movie.totalCs, static_cast<std::uint64_t>(std::llround(ms / c.speed / 10)));
        EXPECT_EQ(firstDifference(movie.frames.back().picture,
                                  screenColours(stopped ? o.shots.at("end.png") : o.finalScreen)),
                  "");
    }
}

TEST(Record, WithSpeedTheGifStillPlaysAtTheProgramsPaceUnlessTheWordSaysOtherwise) {
    // The whole Run, from the Space to its finished screen; the clock at --speed 4 runs a
    // quarter as long.
    auto movieOf = [](const char* record, double speed, std::uint32_t waitMs) {
        TempDir dir;
        std::string script = oneCycleRun()
                                 .keys(std::string(record) + " Space wait " +
                                       std::to_string(waitMs) + " stop Esc")
                                 .text;
        Outcome o = runWithFiles(script, dir.path, 1, "", speed);
        EXPECT_EQ(o.result.status, 0) << o.result.message;
        return readGif((dir.path / "run.gif").string());
    };
    // All three cover the same stretch of the Run, as 6000 ms at speed 4 equals 24000 ms at speed
    // 1. The second must also keep the first one's delays; the third plays in a quarter of the
    // time.
    GifMovie paced = movieOf("record run.gif", 1, 24000);
    GifMovie fast = movieOf("record run.gif", 4, 6000);
    GifMovie quarter = movieOf("record run.gif speed 4", 4, 6000);
    ASSERT_TRUE(paced.ok && fast.ok && quarter.ok);
    ASSERT_EQ(fast.frames.size(), paced.frames.size());
    ASSERT_EQ(quarter.frames.size(), paced.frames.size());
    std::uint64_t pacedSoFar = 0, quarterSoFar = 0;
    // Every frame but the last, which lasts until the stop, a different moment of the Run.
    for (std::size_t k = 0; k + 1 < paced.frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_EQ(firstDifference(fast.frames[k].picture, paced.frames[k].picture), "");
        EXPECT_EQ(fast.frames[k].delayCs, paced.frames[k].delayCs);
        pacedSoFar += static_cast<std::uint64_t>(paced.frames[k].delayCs);
        quarterSoFar += static_cast<std::uint64_t>(quarter.frames[k].delayCs);
        // Delays are whole hundredths, so a quarter of one may not be exact and the running sums
        // are compared. Frames of 10 should reach 2.5, 5, 7.5 and 10; delays of 3, 2, 3 and 2
        // reach 3, 5, 8 and 10, within 1 each time.
        EXPECT_NEAR(static_cast<double>(quarterSoFar), static_cast<double>(pacedSoFar) / 4, 1.0);
    }
}

TEST(Record, AFileThatCannotBeWrittenFailsTheScript) {
    TempDir dir;
    // A missing output folder is made, so the files' own names are folders here.
    fs::path out = dir.path / "out";
    // A folder in the file's place stops the write for root as well, which missing permissions
    // would not.
    for (const char* name : {"a.gif", "a.svg", "a.csv"}) fs::create_directories(out / name);
    for (const char* word : {"record a.gif F2 wait 100 stop", "chart a.svg", "summary a.csv"}) {
        SCOPED_TRACE(word);
        ScriptOptions options;
        options.outDir = out.string();
        ScriptResult r = runScript(word, options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.message.rfind("cannot write " + out.string() + "/a.", 0), 0u) << r.message;
        EXPECT_NE(r.message.find(": Is a directory"), std::string::npos) << r.message;
    }
}

// The README's lesson (three cycles of five quanta: both levels, a Repaus stand-in), run to
// its end; then 7 goes to Repaus and the second Run's base slots go to 9 on level 1.
std::string twoRunsWithBothLevels() {
    RunScript s;
    // first.csv is written before the second Run opens, so it counts 15 quanta; all.csv counts the
    // 30 of both.
    s.openRun().keys("Space wait 82000 summary first.csv Esc");
    s.sleep(7).openRun().keys("Space wait 82000 chart chart.svg summary all.csv Esc");
    return s.text;
}

struct TraceRow {
    int cycle, quantum, cell, process;
};

// Rows keep the file's order, so a row's index is the quantum's number across both Runs. The time
// column is dropped, and fields that a short line lacks stay 0.
std::vector<TraceRow> readTrace(const fs::path& p) {
    std::vector<TraceRow> rows;
    std::istringstream in(readFile(p));
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        TraceRow r{};
        unsigned long long t = 0;
        std::sscanf(line.c_str(), "%llu,%d,%d,%d,%d", &t, &r.cycle, &r.quantum, &r.cell,
                    &r.process);
        rows.push_back(r);
    }
    return rows;
}

TEST(ChartAndSummary, AgreeWithTheTraceOverTwoRuns) {
    TempDir dir;
    Outcome o = runWithFiles(twoRunsWithBothLevels(), dir.path, 1, "trace.csv", 1, ReadmeLesson);
    ASSERT_EQ(o.result.status, 0) << o.result.message;
    std::vector<TraceRow> trace = readTrace(dir.path / "trace.csv");
    // Who ran, as the trace has it: the lesson's header, then the same with 9 for 7.
    const int ran[] = {2, 7, 7, 3, 3, 1, 1, 5, 7, 7, 7, 7, 7, 2, 2,
                       2, 9, 9, 3, 3, 1, 1, 5, 9, 9, 9, 9, 9, 2, 2};
    // Slots are not processes: slot 4 ran process 5 because 4 sleeps, and slot 5 is the base slot,
    // run by 7 and later by 9. k % 15 reuses the list for the second Run.
    const int slot[] = {2, 5, 5, 3, 3, 1, 1, 4, 5, 5, 5, 5, 5, 2, 2};
    ASSERT_EQ(trace.size(), std::size(ran));
    for (std::size_t k = 0; k < trace.size(); ++k)
        EXPECT_EQ(trace[k].process, ran[k]) << "quantum " << k;

    // share is in thousandths: 7 of 15 quanta is 467E-3. longestGap is the longest stretch without
    // the process, those at both ends included: process 1 runs in quanta 5 and 6, missing 5 before
    // and 8 after, so 8. One that never ran has all 15.
    EXPECT_EQ(readFile(dir.path / "first.csv"), "process,kind,quanta,share,longestGap,state\n"
                                                "1,sync,2,133E-3,8,ready\n"
                                                "2,sync,3,200E-3,12,ready\n"
                                                "3,sync,2,133E-3,10,ready\n"
                                                "4,sync,0,0,15,sleeping\n"
                                                "5,sync,1,67E-3,7,ready\n"
                                                "6,async0,0,0,15,sleeping\n"
                                                "7,async0,7,467E-3,5,ready\n"
                                                "8,async0,0,0,15,sleeping\n"
                                                "9,async1,0,0,15,ready\n"
                                                "10,async0,0,0,15,sleeping\n");
    // A gap can span both Runs: process 1 runs in quanta 5, 6, 20 and 21, and the 13 between them
    // exceed the 8 at the end. Process 7 misses the last 17 and is listed as sleeping by now.
    EXPECT_EQ(readFile(dir.path / "all.csv"), "process,kind,quanta,share,longestGap,state\n"
                                              "1,sync,4,133E-3,13,ready\n"
                                              "2,sync,6,200E-3,12,ready\n"
                                              "3,sync,4,133E-3,13,ready\n"
                                              "4,sync,0,0,30,sleeping\n"
                                              "5,sync,2,67E-3,14,ready\n"
                                              "6,async0,0,0,30,sleeping\n"
                                              "7,async0,7,233E-3,17,sleeping\n"
                                              "8,async0,0,0,30,sleeping\n"
                                              "9,async1,7,233E-3,16,ready\n"
                                              "10,async0,0,0,30,sleeping\n");

    fs::path svg = dir.path / "chart.svg";
    ASSERT_EQ(xmlProblems(svg.string()), "");
    RgbImage png = renderSvg(svg.string());
    // The two Runs fill columns 0 to 29, so the picture must reach past the start of column 30
    // before pixels are read.
    ASSERT_GT(png.width, chart::columnX(30)) << "rsvg-convert";
    for (std::size_t k = 0; k < trace.size(); ++k) {
        SCOPED_TRACE("quantum " + std::to_string(k));
        int x = chart::columnX(static_cast<int>(k)) + chart::CellWidth / 2;
        for (int p = 1; p <= 10; ++p) {
            // An index into KindColour, split like the kind column of the tables: 0 for sync, 1
            // for level 0, 2 for process 9 on level 1.
            int kind = p <= 5 ? 0 : p == 9 ? 2 : 1;
            // Repaus: 4, 6, 8 and 10 in the lesson, 7 as well in the second Run.
            const bool sleeping = p == 4 || p == 6 || p == 8 || p == 10 || (p == 7 && k >= 15);
            // Running comes before sleeping, and white is left for ready: process 7 has its kind's
            // colour in column 1 and the Repaus shade in column 16.
            std::uint32_t expected = p == trace[k].process ? standardPalette[chart::KindColour[kind]]
                                     : sleeping            ? chart::RepausShade
                                                           : 0xFFFFFF;
            EXPECT_EQ(png.at(x, chart::rowY(p) + chart::RowHeight / 2), expected)
                << "process " << p;
        }
        // SVG elements are in a namespace, so a plain text in the XPath would not match them;
        // local-name() does. A missing label gives an empty string.
        std::string above = xmlQuery(svg.string(), "string(//*[local-name()='text'][@y='" +
                                                       std::to_string(chart::SlotTextY) +
                                                       "'][@x='" + std::to_string(x) + "'])");
        EXPECT_EQ(above, std::to_string(slot[k % 15]));
        if (trace[k].quantum == 0) {
            std::string cycle = xmlQuery(
                svg.string(), "string(//*[local-name()='text'][@y='" +
                                  std::to_string(chart::CycleTextY) + "'][@x='" +
                                  std::to_string(chart::columnX(static_cast<int>(k)) + 4) + "'])");
            EXPECT_EQ(cycle, std::to_string(trace[k].cycle));
        }
    }
}

// The files in docs must equal new ones byte for byte, so a change to the drawing, the file
// formats or the lesson fails here until they are made again from pictures.txt.
TEST(Pictures, TheReadmePicturesAreWhatTheirScriptMakes) {
    TempDir dir;
    fs::path docs = fs::path(TEMPORA_SOURCE_DIR) / "docs";
    ScriptOptions options;
    options.outDir = dir.path.string();
    options.lesson = preparedLesson(ReadmeLesson);
    ScriptResult r = runScript(readFile(docs / "pictures.txt"), options);
    ASSERT_EQ(r.status, 0) << r.message;
    for (const char* name : {"run.gif", "schedule.svg", "schedule.csv"}) {
        SCOPED_TRACE(name);
        // EXPECT_EQ would print both contents on a mismatch, and a GIF is not readable text.
        EXPECT_TRUE(readFile(dir.path / name) == readFile(docs / name))
            << "docs/" << name << " is not what docs/pictures.txt makes now";
    }
    GifMovie movie = readGif((dir.path / "run.gif").string());
    ASSERT_TRUE(movie.ok) << movie.error;
    // From the record word to stop: 1 s, the Run to its last quantum, 2 s of the finished screen.
    EXPECT_EQ(movie.totalCs, 8202u);
}

} // namespace
} // namespace tempora::test
