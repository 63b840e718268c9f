// The command line of both programs: one table of options that parses argv and prints
// --help, so a new option is one row.
//
// GNU habits: "--name VALUE", "--name=VALUE", "-x VALUE", "-xVALUE"; "--" ends the options;
// "-" alone is an operand. --help and --version are added to every table; --help ends with
// where to report bugs, --version gives the copyright and the licence; a write error on
// standard output is a failure with its message. A fault gives one line on standard error
// naming the option, then exit status 2.
#pragma once

#include <string>
#include <vector>

#include "text/printable.h"

namespace tempora {

struct CommandLineOption {
    const char* name;      // long name without the dashes: "speed"
    char letter;           // short name, or 0
    const char* valueName; // "X" in the help; nullptr for an option without a value
    const char* needs;     // what the value is, for "--out needs a folder": "a folder"
    const char* help;      // the help text; '\n' starts a further line of it
    // Takes the value (empty for an option without one), with the table's user_data;
    // returns "" or what is wrong with it ("a number from 0.25 to 16"), which the message
    // shows after "--NAME needs".
    std::string (*take)(void* user_data, const std::string& value);
};

struct CommandLine {
    const char* program;     // "tempora-script"
    const char* operands;    // "SCRIPT" in the usage line
    const char* summary;     // one line under the usage line
    std::vector<CommandLineOption> options;
    int minOperands, maxOperands;
    const char* operandName; // "script", for "more than one script given"
    std::string epilogue;    // after the options in --help: further sections
    void* user_data = nullptr; // handed to every option's take
};

enum class CommandLineOutcome { Run, Exit0, Exit2 };

// Parses argv against the table; operands are appended to `operands`. --help and --version
// print on standard output (Exit0; Exit2 with "PROGRAM: cannot write standard output:
// reason" when it cannot be written); a fault prints its line on standard error (Exit2).
CommandLineOutcome parseCommandLine(const CommandLine& cl, int argc, const char* const* argv,
                                    std::vector<std::string>& operands);

// The text --help prints.
std::string commandLineHelp(const CommandLine& cl);

// What --version prints: "tempora-script (TEMPORA) 1.0.0", the version of the build, then
// the copyright and the licence, as GNU programs lay them out.
std::string versionText(const char* program);

} // namespace tempora
