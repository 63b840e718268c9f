/*
 * Checks parseScript without running any script: text goes in, and out come ScriptWord records or
 * a single error message. The tests cover refused words, words that take arguments, the codes of
 * typed keys, and the handling of comments and line numbers. They also check readsQuanta, which
 * tells from a word's kind whether it needs the quanta run so far.
 */
#include <gtest/gtest.h>

#include "script/script_language.h"
#include "support/scenario.h"

namespace tempora::test {
namespace {

// The message names the word at fault: the command when its argument is missing, the argument when
// it is bad. A path is refused even with the right ending, and 'runs' shows that run must match
// whole.
TEST(ScriptParse, RejectsBadWordsWithLineAndWord) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"Enter\nFoo", "line 2, word 'Foo': unknown key word"},
        {"wait", "line 1, word 'wait': missing argument"},
        {"wait x", "line 1, word 'x': wait needs a number of milliseconds (0 to 999999999) or run"},
        {"shot ../a.png", "line 1, word '../a.png': shot needs a plain file name ending in .png"},
        {"state a.png", "line 1, word 'a.png': state needs a plain file name ending in .json"},
        {"F13", "line 1, word 'F13': unknown key word"},
        {"Ctrl+", "line 1, word 'Ctrl+': unknown key word"},
        {"wait runs", "line 1, word 'runs': wait needs a number of milliseconds (0 to 999999999) or run"},
        {"worksheet w.png", "line 1, word 'w.png': worksheet needs a plain file name ending in .pdf"},
        {"answers ../a.pdf", "line 1, word '../a.pdf': answers needs a plain file name ending in .pdf"},
        {"answers", "line 1, word 'answers': missing argument"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptWord> words;
        std::string error;
        EXPECT_FALSE(parseScript(c.script, words, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

TEST(ScriptParse, WaitRunAndTheHandouts) {
    std::vector<ScriptWord> words;
    std::string error;
    ASSERT_TRUE(parseScript("wait run worksheet w.pdf answers a.pdf wait 5", words, error)) << error;
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0].kind, ScriptWord::Kind::WaitRun);
    // The text joins the command and its argument, though both are one word in the list.
    EXPECT_EQ(words[0].text, "wait run");
    EXPECT_EQ(words[1].kind, ScriptWord::Kind::Worksheet);
    EXPECT_EQ(words[1].name, "w.pdf");
    EXPECT_EQ(words[2].kind, ScriptWord::Kind::Answers);
    EXPECT_EQ(words[3].kind, ScriptWord::Kind::Wait);
    // The words that need the quanta run so far.
    EXPECT_FALSE(readsQuanta(ScriptWord::Kind::Answers)); // the answers come from the forecast
    EXPECT_TRUE(readsQuanta(ScriptWord::Kind::Chart));
    EXPECT_FALSE(readsQuanta(ScriptWord::Kind::Summary)); // its totals are kept as the quanta come
    EXPECT_FALSE(readsQuanta(ScriptWord::Kind::Worksheet));
}

// Keys without a character have charCode 0 and are told apart by scan code. Shift changes the
// character alone: c and C are both 0x2E, and ! shares the 1 key's 0x02. Ctrl with a letter gives
// its place in the alphabet, so Ctrl+C is 3 in either case, while Ctrl+3 and Alt+m give 0.
TEST(ScriptParse, KeyWordsGiveUsLayoutCodes) {
    struct Case {
        const char* word;
        int charCode, scanCode;
    } cases[] = {
        {"F1", 0, 0x3B},    {"F5", 0, 0x3F},     {"F10", 0, 0x44},   {"F11", 0, 0x57},
        {"F12", 0, 0x58},   {"Up", 0, 0x48},     {"Down", 0, 0x50},  {"Left", 0, 0x4B},
        {"Right", 0, 0x4D}, {"Enter", 13, 0x1C}, {"Esc", 27, 0x01},  {"Space", 32, 0x39},
        {"Tab", 9, 0x0F},   {"Backspace", 8, 0x0E}, {"Home", 0, 0x47}, {"End", 0, 0x4F},
        {"PgUp", 0, 0x49},  {"PgDn", 0, 0x51},   {"Ins", 0, 0x52},   {"Del", 0, 0x53},
        {"c", 'c', 0x2E},   {"C", 'C', 0x2E},    {"5", '5', 0x06},   {",", ',', 0x33},
        {"!", '!', 0x02},   {"Ctrl+C", 3, 0x2E}, {"Ctrl+c", 3, 0x2E}, {"Alt+m", 0, 0x32},
        {"Ctrl+3", 0, 0x04}, {"Alt+0", 0, 0x0B},
    };
    for (const Case& c : cases) {
        std::vector<ScriptWord> words;
        std::string error;
        ASSERT_TRUE(parseScript(c.word, words, error)) << c.word << ": " << error;
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].key.charCode, c.charCode) << c.word;
        EXPECT_EQ(words[0].key.scanCode, c.scanCode) << c.word;
    }
}

TEST(ScriptParse, CommentsAndBlanks) {
    std::vector<ScriptWord> words;
    std::string error;
    ASSERT_TRUE(parseScript("# start\n  F2\tDown # open\n\nwait 250 shot a.png\n", words, error));
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0].line, 2);
    EXPECT_EQ(words[2].kind, ScriptWord::Kind::Wait);
    EXPECT_EQ(words[2].waitMs, 250u);
    EXPECT_EQ(words[3].name, "a.png");
    EXPECT_EQ(words[3].line, 4);
}

} // namespace
} // namespace tempora::test
