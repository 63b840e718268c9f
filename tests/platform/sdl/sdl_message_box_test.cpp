// The message box's text: the lines wrapped to the screen's width, as many as fit its
// height, then how many more.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_message_box.h"

namespace tempora::test {
namespace {

// Checks the text a message box shows for a list of lines on a screen of a given size. The main
// test splits the text into rows, checks their number and width, then groups the rows by line and
// follows them through the source line, so that lost, changed or reordered text fails. Two smaller
// tests pin the exact result of a wrap between letters and of one at a blank.
std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

// Characters, not bytes: a UTF-8 letter is one.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    // A UTF-8 byte of the form 10xxxxxx continues a letter and is not counted: of C8 9B only C8
    // adds one.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

struct BoxCase {
    const char* name;
    std::vector<std::string> lines;
    int width, height;
    std::size_t maxColumns, maxRows; // what a box of that screen may hold
};

// The number makes each line different, so that a swapped or skipped line is noticed.
std::vector<std::string> repeated(const std::string& line, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(line + " " + std::to_string(i + 1));
    return lines;
}

const BoxCase boxCases[] = {
    {"ShortLinesAsTheyAre", {"lesson:3: cycle 7 does not exist", "lesson:4: quanta 0"}, 1280, 800, 100, 20},
    {"FiftyFaultsOnAProjector", repeated("lesson:3: cycle 7 does not exist (cycles are 0 to 4)", 50), 1280, 800,
     100, 20},
    {"ThreeThousandFaultsOnALaptop", repeated("lesson: cycle 7", 3000), 1366, 768, 107, 18},
    {"LongLinesWrappedAtBlanks", repeated(std::string(30, 'w') + " " + std::string(150, 'x') + " end of it", 3),
     1280, 800, 100, 20},
    {"OneMebibyteLine", {std::string(1 << 20, 'z')}, 1280, 800, 100, 20},
    {"UTF8Letters", {std::string(300, 'a') + "\xC8\x9B" + std::string(300, 'b')}, 1024, 768, 78, 18},
    {"TinyScreen", repeated("a fault", 10), 320, 200, 40, 4},
};

class MessageBoxText : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxText, FitsTheScreen) {
    const BoxCase& c = GetParam();
    const std::string text = messageBoxText(c.lines, c.width, c.height);
    const std::vector<std::string> rows = rowsOf(text);
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), c.maxRows);
    for (const std::string& r : rows) EXPECT_LE(characters(r), c.maxColumns) << r.substr(0, 120);
    // The rows are the lines in order, each whole or cut with "...", wrapped at a blank
    // (which the wrap drops) or between characters, then how many were left out.
    std::vector<std::vector<std::string>> shown; // the rows of each line shown
    for (const std::string& r : rows) {
        // A row that starts with two blanks continues the line before it. This works only while no
        // line in the table starts with two blanks itself.
        if (r.rfind("  ", 0) == 0 && !shown.empty()) shown.back().push_back(r.substr(2));
        else shown.push_back({r});
    }
    // The size test comes first because it keeps the index into c.lines in range. With 50 lines
    // and 20 groups, 19 groups are lines and the last must read "and 31 more".
    if (shown.size() <= c.lines.size() && shown.back()[0].rfind("and ", 0) == 0 && shown.back().size() == 1 &&
        shown.back()[0] != c.lines[shown.size() - 1]) {
        EXPECT_EQ("and " + std::to_string(c.lines.size() - (shown.size() - 1)) + " more", shown.back()[0]);
        shown.pop_back();
    } else {
        EXPECT_EQ(c.lines.size(), shown.size()) << "every line shown, or how many more";
    }
    ASSERT_LE(shown.size(), c.lines.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string& line = c.lines[i];
        std::size_t at = 0;
        for (std::size_t k = 0; k < shown[i].size(); ++k) {
            std::string piece = shown[i][k];
            // Dots count as a cut only where the line itself does not have them at this place.
            const bool cut = k + 1 == shown[i].size() && piece.size() >= 3 &&
                             piece.compare(piece.size() - 3, 3, "...") == 0 && line.compare(at, piece.size(), piece) != 0;
            if (cut) piece.resize(piece.size() - 3);
            // After a row of 30 w's, at is 30 and points to the dropped blank, so it moves to 31
            // before the x's are compared.
            if (k > 0 && line.compare(at, piece.size(), piece) != 0 && at < line.size() && line[at] == ' ') ++at;
            ASSERT_EQ(piece, line.substr(at, piece.size())) << "line " << i << ", row " << k;
            at += piece.size();
            // The rest of a cut line is not shown, so the position jumps to the end for the check
            // below.
            if (cut) at = line.size();
        }
        EXPECT_EQ(line.size(), at) << "line " << i << " is shown in part without \"...\"";
    }
    EXPECT_LE(text.size(), 4096u) << "what is shown is bounded, whatever the lines";
}

INSTANTIATE_TEST_SUITE_P(Screens, MessageBoxText, ::testing::ValuesIn(boxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The 99 letters and the first two-byte letter fill 100 columns with 101 bytes, so a limit counted
// in bytes would break this row too early.
TEST(MessageBoxText, KeepsUTF8LettersWhole) {
    const std::string text = messageBoxText({std::string(99, 'a') + "\xC8\x9B\xC8\x9B"}, 1280, 800);
    EXPECT_EQ(std::string(99, 'a') + "\xC8\x9B\n  \xC8\x9B\n", text);
}

// The 121 characters exceed 100 columns, so the row ends at the blank after 60 and the blank is
// dropped.
TEST(MessageBoxText, WrapsAtTheLastBlankThatFits) {
    const std::string text = messageBoxText({std::string(60, 'a') + " " + std::string(60, 'b')}, 1280, 800);
    EXPECT_EQ(std::string(60, 'a') + "\n  " + std::string(60, 'b') + "\n", text);
}

} // namespace
} // namespace tempora::test
