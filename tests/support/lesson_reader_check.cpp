#include "lesson_reader_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "text/command_line.h"
#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"

namespace tempora::test {

namespace {

const char* const Name = "fuzz.lesson";

// Letters of any language (UTF-8), but nothing that would act rather than show: what
// printable() would escape in it is its backslashes alone.
bool oneReadableLine(const std::string& s) {
    std::string backslashes;
    for (char c : s) backslashes += c == '\\' ? std::string("\\x5c") : std::string(1, c);
    return printable(s) == backslashes;
}

bool namesItsLine(const std::string& s) {
    const std::string prefix = std::string(Name) + ":";
    if (s.rfind(prefix, 0) != 0) return false;
    std::size_t i = prefix.size();
    const std::size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // At least one digit is needed: "fuzz.lesson:12: text" passes, "fuzz.lesson:: text" does not.
    return i > digits && s.compare(i, 2, ": ") == 0;
}

// The configuration a fresh program holds once the lesson is applied, as a lesson.
std::string applied(const Lesson& lesson) {
    // Without a new model, settings left by an earlier lesson could show up in the text.
    model = SchedulerModel{};
    resetSchedulerModel();
    applyLesson(lesson);
    return lessonText(model, "written again");
}

// The line a message names (names its line is checked first).
std::size_t lineOf(const std::string& s) {
    // stoul stops at the colon after the digits and would throw if there were none.
    return std::stoul(s.substr(std::string(Name).size() + 1));
}

} // namespace

std::string checkLessonReader(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Lesson lesson;
    std::vector<std::string> messages;
    const bool read = readLesson(text, Name, lesson, messages);
    std::size_t previous = 0;
    for (const std::string& m : messages) {
        if (!oneReadableLine(m)) return "a message with raw bytes: " + printable(m);
        if (!namesItsLine(m)) return "a message without the file and line: " + m;
        // Several messages may name the same line; only a step back is an error.
        if (lineOf(m) < previous) return "a message out of line order: " + m;
        previous = lineOf(m);
    }
    const bool anyFault = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find(": warning: ") == std::string::npos;
    });
    // Reading must succeed exactly when no message is a fault, so equal values are the two broken
    // cases.
    if (anyFault == read) return read ? "a fault, and the lesson read all the same" : "refused without a fault";
    if (!read) return {};
    std::string error;
    std::vector<std::string> warnings;
    const std::string first = applied(lesson);
    Lesson again;
    if (!readLesson(first, Name, again, error, warnings))
        return "the lesson written out is refused: " + error + "\n" + first;
    const std::string second = applied(again);
    // Both texts come from lessonText, so the layout of the input plays no part here.
    if (second != first) return "the lesson written out reads back differently:\n" + first + "---\n" + second;
    return {};
}

} // namespace tempora::test
