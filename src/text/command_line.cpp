/*
 * Parses a program's arguments against its option table and prints the help and version texts.
 * parseCommandLine walks the arguments once, hands option values to the table's take callbacks as
 * it meets them and collects the operands. It then answers --help or --version, and checks the
 * number of operands last. Errors go to standard error through fault() and end in Exit2; by then
 * earlier options have been taken and operands may be partly filled.
 */
#include "text/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "text/printable.h"

#ifndef TEMPORA_VERSION
// Used when the build defines no version of its own.
#define TEMPORA_VERSION "unknown"
#endif
#ifndef TEMPORA_BUG_REPORT
#define TEMPORA_BUG_REPORT "the TEMPORA developers"
#endif

namespace tempora {

namespace {

constexpr std::size_t HelpColumn = 26; // where the option texts start

// The table given plus the two every program has.
std::vector<const CommandLineOption*> allOptions(const CommandLine& cl,
                                                 const CommandLineOption& help,
                                                 const CommandLineOption& version) {
    // Holds pointers, not copies: the table, help and version must outlive the result, and the
    // parser compares these addresses to recognise an option.
    std::vector<const CommandLineOption*> all;
    for (const CommandLineOption& o : cl.options) all.push_back(&o);
    all.push_back(&help);
    all.push_back(&version);
    return all;
}

// Six blanks stand in for a missing letter, as wide as "  -h, ", so the long names line up.
std::string optionColumn(const CommandLineOption& o) {
    std::string s = o.letter ? std::string("  -") + o.letter + ", " : std::string("      ");
    s += "--";
    s += o.name;
    if (o.valueName) {
        s += '=';
        s += o.valueName;
    }
    return s;
}

void fault(const CommandLine& cl, const std::string& what) {
    std::cerr << cl.program << ": " << what << " (try --help)\n";
}

// The whole text on standard output, or "PROGRAM: cannot write standard output: reason" on
// standard error (a full disk, a closed pipe).
bool printAll(const CommandLine& cl, const std::string& text) {
    // Cleared so that a failure which sets no errno is reported as EIO and not with a stale
    // reason.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    const int err = errno ? errno : EIO;
    std::clearerr(stdout);
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", cl.program, std::strerror(err));
    return false;
}

} // namespace

std::string versionText(const char* program) {
    return std::string(program) + " (TEMPORA) " + TEMPORA_VERSION +
           "\n"
           "Copyright (C) 2026 The TEMPORA developers\n"
           "License MIT: the MIT License <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string commandLineHelp(const CommandLine& cl) {
    const CommandLineOption help{"help", 'h', nullptr, nullptr, "print this help and exit", nullptr};
    const CommandLineOption version{"version", 'V', nullptr, nullptr,
                                    "print the name and version and exit", nullptr};
    std::string out = std::string("Usage: ") + cl.program + " [OPTION]... " + cl.operands + "\n" +
                      cl.summary + "\n\nOptions:\n";
    for (const CommandLineOption* o : allOptions(cl, help, version)) {
        std::string col = optionColumn(*o);
        std::string text = o->help;
        std::size_t start = 0;
        bool first = true;
        // Uses <= so that an empty help text still prints its option. The last piece sets end to
        // the size, and start then passes it, which ends the loop.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = first ? col : std::string();
            // At least two blanks must separate the columns, so an option of 25 characters or more
            // gets a line of its own and its text starts on the next. "  -h, --help" has 12 and is
            // padded to 26.
            if (line.size() + 2 > HelpColumn) {
                out += line + "\n";
                line.clear();
            }
            line.resize(HelpColumn, ' ');
            out += line + text.substr(start, end - start) + "\n";
            first = false;
            start = end + 1;
        }
    }
    if (!cl.epilogue.empty()) out += "\n" + cl.epilogue;
    out += std::string("\nReport bugs to: ") + TEMPORA_BUG_REPORT + "\n";
    return out;
}

CommandLineOutcome parseCommandLine(const CommandLine& cl, int argc, const char* const* argv,
                                    std::vector<std::string>& operands) {
    // These two serve only for lookup, so their help texts stay empty.
    const CommandLineOption help{"help", 'h', nullptr, nullptr, "", nullptr};
    const CommandLineOption version{"version", 'V', nullptr, nullptr, "", nullptr};
    const std::vector<const CommandLineOption*> all = allOptions(cl, help, version);
    std::vector<const CommandLineOption*> given;
    bool wantHelp = false, wantVersion = false;
    bool optionsEnded = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Operands and options may be mixed. A lone "-" and an empty argument count as operands,
        // and after "--" everything does.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        const CommandLineOption* option = nullptr;
        std::string value;
        bool valueAttached = false;
        std::string shown; // the option as the messages name it
        if (arg[1] == '-') {
            std::size_t eq = arg.find('=');
            // The first '=' splits the argument: "--trace=a=b" gives the name "trace" and the
            // value "a=b". Names must match in full, abbreviations are not accepted.
            std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            // The last match wins, and the built-in two come last in the list, so a table entry
            // cannot replace --help or --version.
            for (const CommandLineOption* o : all)
                if (name == o->name) option = o;
            if (!option) {
                fault(cl, "unknown option '" + printable(arg.substr(0, eq)) + "'");
                return CommandLineOutcome::Exit2;
            }
            shown = "--" + name;
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                valueAttached = true;
            }
        } else {
            for (const CommandLineOption* o : all)
                if (o->letter && arg[1] == o->letter) option = o;
            if (!option) {
                fault(cl, "unknown option '" + printable(arg.substr(0, 2)) + "'");
                return CommandLineOutcome::Exit2;
            }
            shown = std::string("--") + option->name;
            if (arg.size() > 2) {
                // Letters cannot be bundled: "-hV" is refused as a whole. For an option with a
                // value, the rest of the argument is the value, so "-oX" gives "X" and "-o=X"
                // gives "=X".
                if (!option->valueName) {
                    fault(cl, "unknown option '" + printable(arg) + "'");
                    return CommandLineOutcome::Exit2;
                }
                value = arg.substr(2);
                valueAttached = true;
            }
        }

        // Only the long form gets here with an unwanted value; "--help=x" is refused before it can
        // count as a request for help.
        if (!option->valueName && valueAttached) {
            fault(cl, shown + " takes no value");
            return CommandLineOutcome::Exit2;
        }
        // The built-in options must leave the loop body here, since their take is null. It also
        // means they may be repeated.
        if (option == &help) {
            wantHelp = true;
            continue;
        }
        if (option == &version) {
            wantVersion = true;
            continue;
        }
        if (option->valueName && !valueAttached) {
            if (i + 1 >= argc) {
                fault(cl, shown + " needs " + option->needs);
                return CommandLineOutcome::Exit2;
            }
            // The next argument is the value whatever it looks like, even "--" or one that begins
            // with '-'; stepping i keeps it from being read again.
            value = argv[++i];
        }
        // Checked before take runs, so a repeated option cannot overwrite the first value.
        for (const CommandLineOption* g : given) {
            if (g == option) {
                fault(cl, shown + " is given twice");
                return CommandLineOutcome::Exit2;
            }
        }
        given.push_back(option);
        // Catches both "--name=" and an empty next argument, so take never sees an empty value for
        // an option that needs one.
        if (option->valueName && value.empty()) {
            fault(cl, shown + " needs " + option->needs);
            return CommandLineOutcome::Exit2;
        }
        // take returns an empty string to accept, or the words that complete "needs ...". An
        // option without a value is taken with an empty one.
        if (std::string wrong = option->take(cl.user_data, value); !wrong.empty()) {
            fault(cl, shown + " needs " + wrong + ", not '" + printable(value) + "'");
            return CommandLineOutcome::Exit2;
        }
    }

    // --help and --version answer even when the operands are missing.
    if (wantHelp || wantVersion) {
        // printAll writes through stdio, so anything std::cout still holds must go out first to
        // keep the order.
        std::cout.flush();
        const std::string text = wantHelp ? commandLineHelp(cl) : versionText(cl.program);
        return printAll(cl, text) ? CommandLineOutcome::Exit0 : CommandLineOutcome::Exit2;
    }
    if (static_cast<int>(operands.size()) > cl.maxOperands) {
        fault(cl, std::string("more than one ") + cl.operandName + " given");
        return CommandLineOutcome::Exit2;
    }
    if (static_cast<int>(operands.size()) < cl.minOperands) {
        fault(cl, std::string("no ") + cl.operandName + " given");
        return CommandLineOutcome::Exit2;
    }
    return CommandLineOutcome::Run;
}

} // namespace tempora
