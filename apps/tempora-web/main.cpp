// The program in a web page: the canvas of web/shell.html. Every start takes the lesson
// and the speed the page's address holds (#lesson=TEXT&speed=X); a lesson with faults is
// shown on the page and nothing starts. The page starts it again after Exit, or when it
// is given another lesson or speed.
//
// What the page's panel shows of the program comes from here (page_events.cpp): the
// lesson's header in its parts, each quantum with its reason, the live chart a column at a
// time, the summary, the Run's waits (Predict, Back), the comparison; and what it asks
// (a save, a step back, Compare) is answered here at the program's next poll or delay.
#include <string>
#include <vector>

#include "app/program.h"
#include "lesson/lesson_text.h"
#include "page_events.h"
#include "platform/web/web_backend.h"
#include "schedule/schedule_chart.h"
#include "text/printable.h"

namespace {

// The page's lesson and speed for the next start; false when they are refused.
bool readSettings(tempora::WebBackend& page, tempora::Lesson& lesson, bool& haveLesson,
                  double& speed) {
    using namespace tempora;
    std::vector<std::string> messages;
    bool refused = false;
    speed = 1;
    const std::string speedText = page.setting("speed");
    if (!speedText.empty() && !parseSpeed(speedText, speed)) {
        messages.push_back("#speed=" + printable(speedText) + ": needs a number from 0.25 to 16");
        refused = true;
    }
    const std::string text = page.setting("lesson");
    haveLesson = !text.empty();
    // The notes beside the canvas, from the one reader of a header, refused or not.
    giveHeader(page, readLessonHeader(text));
    if (haveLesson) {
        std::string name = page.setting("name");
        std::vector<std::string> read;
        if (!readLesson(text, name.empty() ? "#lesson" : name, lesson, read)) refused = true;
        messages.insert(messages.end(), read.begin(), read.end());
    }
    std::string shown;
    for (const std::string& line : messages) shown += line + "\n";
    page.showMessages(shown, refused);
    return !refused;
}

} // namespace

int main() {
    using namespace tempora;
    WebBackend backend;
    PageRun run; // the start in progress, afresh for each
    backend.setAnswerer(answerPage, &run);
    backend.setPollListener(pagePolled, &run);
    {
        // The chart's row labels in its own units (x y width height): the page keeps them in
        // view while the quanta scroll under them.
        using namespace chart;
        backend.give("chart-labels", "0 " + std::to_string(CycleTextY - 14) + " " + std::to_string(GridLeft) + " " +
                                         std::to_string(PairTextY + 4 - (CycleTextY - 14)));
        // Where its columns stand (x of the first, width, y and height of the grid), for the
        // column under the pointer.
        backend.give("chart-grid", std::to_string(GridLeft) + " " + std::to_string(CellWidth) + " " +
                                       std::to_string(GridTop) + " " + std::to_string(10 * RowHeight));
    }
    for (;;) {
        Lesson lesson;
        bool haveLesson = false;
        double speed = 1;
        run = PageRun{};
        run.backend = &backend;
        if (!readSettings(backend, lesson, haveLesson, speed)) {
            backend.waitForRestart(false);
            continue;
        }
        ProgramDesc desc;
        desc.speed = speed;
        if (haveLesson) desc.lesson = run.lesson = &lesson;
        desc.hooks = pageHooks(run);
        runProgram(backend, desc);
        backend.waitForRestart(true);
    }
}
