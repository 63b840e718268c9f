// The command-line manners of both programs: --help, --version, and one line naming a
// wrong option with exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

namespace fs = std::filesystem;

// The test's folder, with a script in it.
struct Folder : TempDir {
    // TempDir is built first, so path exists here. The temporary stream closes at the end of the
    // statement, which puts the script on disk before a program is run.
    Folder() { std::ofstream(path / "s.txt") << "F2 Esc\n"; }
};

// Empty args mean the program is run with no arguments at all.
struct FaultCase {
    std::vector<std::string> args; // after the program
    const char* line;              // what follows "PROGRAM: " on standard error
};

// Runs program once per case and compares standard error as a whole, so a second line or a missing
// newline fails as much as a wrong word. program is the path to run, name the prefix expected in
// the message.
void expectFaults(const char* program, const char* name, const std::vector<FaultCase>& cases) {
    Folder dir;
    for (const FaultCase& c : cases) {
        std::vector<std::string> args = {program};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The cases name s.txt without a folder, so the run is given the one that holds it.
        BinaryRun r = runBinary(args, dir.path.string());
        // Puts the expected line into the failure messages of the checks below, which tells the
        // cases of the loop apart.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(name) + ": " + c.line + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// The message names the option without its value (--foo=1 is reported as --foo), and an escape
// byte in it must come out as the four characters \x1b, so that it cannot act on the terminal.
TEST(CommandLine, ScriptDriverRefusesAWrongLineWithOneLineNamingIt) {
    // Most cases include a valid s.txt, so the option is what is wrong. For --speed, 17 and 0.2
    // lie just outside the range, while 1e1 would be 10 and is refused for its form. The short and
    // long forms count as one option: -o with --out is a repeat, and so is the same value given
    // twice.
    expectFaults(TEMPORA_SCRIPT_BINARY, "tempora-script",
                 {
                     {{"--foo", "s.txt"}, "unknown option '--foo' (try --help)"},
                     {{"--foo=1", "s.txt"}, "unknown option '--foo' (try --help)"},
                     {{"-x", "s.txt"}, "unknown option '-x' (try --help)"},
                     {{"--sp\x1b[2J", "s.txt"}, "unknown option '--sp\\x1b[2J' (try --help)"},
                     {{"s.txt", "--out"}, "--out needs a folder (try --help)"},
                     {{"--out=", "s.txt"}, "--out needs a folder (try --help)"},
                     {{"s.txt", "--lesson"}, "--lesson needs a lesson file (try --help)"},
                     {{"s.txt", "--trace"}, "--trace needs a file name (try --help)"},
                     {{"s.txt", "--speed"}, "--speed needs a number from 0.25 to 16 (try --help)"},
                     {{"--speed", "17", "s.txt"},
                      "--speed needs a number from 0.25 to 16, not '17' (try --help)"},
                     {{"--speed=0.2", "s.txt"},
                      "--speed needs a number from 0.25 to 16, not '0.2' (try --help)"},
                     {{"--speed=1e1", "s.txt"},
                      "--speed needs a number from 0.25 to 16, not '1e1' (try --help)"},
                     {{"--speed=-2", "s.txt"},
                      "--speed needs a number from 0.25 to 16, not '-2' (try --help)"},
                     {{"--graphics-error", "x", "s.txt"},
                      "--graphics-error needs a non-zero integer code, not 'x' (try --help)"},
                     {{"-o", "a", "--out=b", "s.txt"}, "--out is given twice (try --help)"},
                     {{"--speed=2", "--speed=2", "s.txt"}, "--speed is given twice (try --help)"},
                     {{"--help=yes"}, "--help takes no value (try --help)"},
                     {{"s.txt", "s.txt"}, "more than one script given (try --help)"},
                     {{}, "no script given (try --help)"},
                 });
}

TEST(CommandLine, WindowProgramRefusesAWrongLineBeforeTheGraphicsStart) {
    // Nothing starts: no "Graphics error:" line, although there is no display.
    expectFaults(TEMPORA_BINARY, "tempora",
                 {
                     {{"--out", "x"}, "unknown option '--out' (try --help)"},
                     {{"--speed"}, "--speed needs a number from 0.25 to 16 (try --help)"},
                     {{"--speed", "0"}, "--speed needs a number from 0.25 to 16, not '0' (try --help)"},
                     {{"a.lesson", "b.lesson"}, "more than one lesson given (try --help)"},
                     {{"missing.lesson"}, "cannot read missing.lesson: No such file or directory"},
                 });
}

// A value may follow an equals sign, be the next argument, or be joined to a short option, as in
// -tt.csv for t.csv. After -- the script name is still taken as the script. 0.25 and 16 are the
// ends of the speed range and both are accepted. Only the exit status is checked, not the files.
TEST(CommandLine, EveryOptionFormTakesItsValue) {
    // One folder serves all the runs, so a later run may find t.csv from an earlier one; it is
    // removed with the folder at the end.
    Folder dir;
    const std::vector<std::vector<std::string>> lines = {
        {"--speed=2", "s.txt"}, {"--speed", "0.25", "s.txt"}, {"-o", ".", "s.txt"},
        {"-o.", "s.txt"},       {"--out=.", "--", "s.txt"},   {"--trace", "t.csv", "s.txt"},
        {"-tt.csv", "s.txt"},   {"--speed", "16", "s.txt"},
    };
    for (const auto& line : lines) {
        std::vector<std::string> args = {TEMPORA_SCRIPT_BINARY};
        args.insert(args.end(), line.begin(), line.end());
        BinaryRun r = runBinary(args, dir.path.string());
        // Standard error is added to the message, as it holds the program's own reason for a
        // refusal.
        EXPECT_EQ(r.status, 0) << line[0] << ": " << r.err;
    }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string start;                // how standard output begins
        std::vector<std::string> mention; // and what it holds
    } cases[] = {
        {TEMPORA_SCRIPT_BINARY, {"--help"}, "Usage: tempora-script [OPTION]... SCRIPT\n",
         {"  -o, --out=DIR ", "  -l, --lesson=FILE ", "      --speed=X ", "  -t, --trace=FILE ",
          "      --graphics-error=CODE\n", "  -h, --help ", "  -V, --version ", "wait MS",
          "shot NAME.png", "state NAME.json", "save NAME.lesson", "Exit status:"}},
        // --help answers even with the script missing or other options around it.
        {TEMPORA_SCRIPT_BINARY, {"--speed", "2", "-h"}, "Usage: tempora-script", {}},
        {TEMPORA_BINARY, {"--help"}, "Usage: tempora [OPTION]... [LESSON]\n",
         {"      --speed=X ", "  -h, --help ", "  -V, --version ", "Keys:\n"}},
        {TEMPORA_SCRIPT_BINARY, {"--version"}, "tempora-script (TEMPORA) " TEMPORA_VERSION "\n", {}},
        {TEMPORA_BINARY, {"-V"}, "tempora (TEMPORA) " TEMPORA_VERSION "\n", {}},
        // The output folder takes every word's file, whatever the word.
        {TEMPORA_SCRIPT_BINARY, {"--help"}, "Usage:", {"  -o, --out=DIR           write every file a script word writes into DIR\n"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.program};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // No folder is passed: these options must answer without a script or lesson to read.
        BinaryRun r = runBinary(args);
        SCOPED_TRACE(c.start);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // substr cuts at the end of the output, so output shorter than the expected start fails
        // the comparison and does not throw.
        EXPECT_EQ(r.out.substr(0, c.start.size()), c.start);
        // The texts keep their spaces and newlines, so they check the layout too:
        // --graphics-error=CODE must end its line, while --out=DIR must be followed by a space.
        for (const std::string& m : c.mention) EXPECT_NE(r.out.find(m), std::string::npos) << m;
        // A help line fits a terminal and a man page.
        std::size_t start = 0;
        while (start < r.out.size()) {
            std::size_t end = r.out.find('\n', start);
            // The newline is not counted: a line of 80 bytes passes, one of 81 fails.
            EXPECT_LE(end - start, 80u) << r.out.substr(start, end - start);
            start = end + 1;
        }
    }
}

// As GNU programs: --version gives the copyright and the licence under the name and
// version, --help ends with where to report bugs.
TEST(CommandLine, VersionHasTheCopyrightAndHelpWhereToReportBugs) {
    // Compared together with the name line as the complete output of --version, so any text added
    // there must be added here too.
    const std::string licence = "Copyright (C) 2026 The TEMPORA developers\n"
                                "License MIT: the MIT License <https://opensource.org/licenses/MIT>.\n"
                                "This is free software: you are free to change and redistribute it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n";
    for (const char* program : {TEMPORA_BINARY, TEMPORA_SCRIPT_BINARY}) {
        SCOPED_TRACE(program);
        const BinaryRun version = runBinary({program, "--version"});
        EXPECT_EQ(version.status, 0);
        // The expected name is the file name of the binary's path. TEMPORA_VERSION has to be a
        // string literal, as it is joined to its neighbours at compile time.
        EXPECT_EQ(version.out, std::string(fs::path(program).filename()) + " (TEMPORA) " TEMPORA_VERSION "\n" + licence);
        const BinaryRun help = runBinary({program, "--help"});
        EXPECT_EQ(help.status, 0);
        // The leading newline makes the report line start a line of its own.
        const std::string last = "\nReport bugs to: the TEMPORA developers\n";
        // Must stop the test, not just record a failure: with shorter output the subtraction below
        // would wrap around and substr would throw.
        ASSERT_GE(help.out.size(), last.size());
        EXPECT_EQ(help.out.substr(help.out.size() - last.size()), last);
    }
}

// A write error on standard output is a failure with its reason, as GNU programs report it,
// never exit status 0.
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenAreAFailure) {
    for (const char* program : {TEMPORA_BINARY, TEMPORA_SCRIPT_BINARY})
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            // Each write to /dev/full fails for lack of space. The shell takes program as $0 and
            // option as $1, quoted so that a path with spaces stays one word, and exec replaces
            // the shell, so status and standard error come from the program itself.
            const BinaryRun r = runBinary({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", program, option});
            // The same status as for a wrong command line; the message tells the two apart.
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, std::string(fs::path(program).filename()) +
                                 ": cannot write standard output: No space left on device\n");
        }
}

} // namespace
} // namespace tempora::test
