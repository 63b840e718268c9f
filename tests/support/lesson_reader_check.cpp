#include "lesson_reader_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "lesson.h"
#include "model/scheduler_model.h"

namespace tempora::test {

namespace {

const char* const Name = "fuzz.lesson";

bool oneReadableLine(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool namesItsLine(const std::string& s) {
    const std::string prefix = std::string(Name) + ":";
    if (s.rfind(prefix, 0) != 0) return false;
    std::size_t i = prefix.size();
    const std::size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > digits && s.compare(i, 2, ": ") == 0;
}

// The configuration a fresh program holds once the lesson is applied, as a lesson.
std::string applied(const Lesson& lesson) {
    model = SchedulerModel{};
    resetSchedulerModel();
    applyLesson(lesson);
    return lessonText(model, "written again");
}

} // namespace

std::string checkLessonReader(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    if (!readLesson(text, Name, lesson, error, warnings)) {
        if (!oneReadableLine(error)) return "a refusal with raw bytes: " + printable(error);
        if (!namesItsLine(error)) return "a refusal without the file and line: " + error;
        return {};
    }
    for (const std::string& w : warnings) {
        if (!oneReadableLine(w)) return "a warning with raw bytes: " + printable(w);
        if (!namesItsLine(w)) return "a warning without the file and line: " + w;
    }
    const std::string first = applied(lesson);
    Lesson again;
    if (!readLesson(first, Name, again, error, warnings))
        return "the lesson written out is refused: " + error + "\n" + first;
    const std::string second = applied(again);
    if (second != first) return "the lesson written out reads back differently:\n" + first + "---\n" + second;
    return {};
}

} // namespace tempora::test
