// The program in a web page: the canvas of web/shell.html. Every start takes the lesson
// and the speed the page's address holds (#lesson=TEXT&speed=X); a lesson with faults is
// shown on the page and nothing starts. The page starts it again after Exit, or when it
// is given another lesson or speed. The page is given the schedule chart and its summary
// after every quantum, written as tempora-script's `chart` and `summary` write them.
#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "text/printable.h"
#include "lesson/lesson_text.h"
#include "model/scheduler_model.h"
#include "platform/web/web_backend.h"
#include "schedule/schedule_chart.h"

namespace {

// What the hooks and the configuration writer need of the start in progress.
struct PageRun {
    tempora::WebBackend* backend = nullptr;
    const tempora::Lesson* lesson = nullptr; // or null
    std::string loadedForm;                  // the lesson as applied
    std::vector<tempora::QuantumRecord> quanta;
    tempora::ScheduleTotals totals; // the summary's
    tempora::QuantumCount count; // as tempora-script counts the quanta
    bool started = false; // the main loop has polled
};

PageRun& runOf(void* user_data) { return *static_cast<PageRun*>(user_data); }

void giveChart(PageRun& run) {
    run.backend->give("chart", tempora::scheduleChartSvg(run.quanta, run.lesson ? run.lesson->title : ""));
    run.backend->give("summary", tempora::summaryCsv(run.totals));
}

void quantumDone(void* user_data) {
    PageRun& run = runOf(user_data);
    run.count.next();
    // The page has no program clock; no chart or summary shows the times.
    run.quanta.push_back(run.count.record(0));
    run.totals.add(run.quanta.back());
    giveChart(run);
}

// Between two Runs the main loop polls: the next quantum starts a Run. Its first poll comes
// before any key: the model holds the lesson just as it loaded.
void mainLoopPoll(void* user_data) {
    PageRun& run = runOf(user_data);
    run.count.restart();
    if (run.started) return;
    run.started = true;
    run.loadedForm = tempora::lessonText(tempora::model, "");
    giveChart(run);
}

// Copy link and Save lesson: the lesson as written while unchanged, else the teacher's
// header above the configuration.
std::string writeConfiguration(void* user_data) {
    const PageRun& run = runOf(user_data);
    return tempora::savedLessonText(tempora::model, run.lesson, run.loadedForm, "Made on the TEMPORA page");
}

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
    backend.setConfigurationWriter(writeConfiguration, &run);
    {
        // The chart's row labels in its own units (x y width height): the page keeps them in
        // view while the quanta scroll under them.
        using namespace chart;
        backend.give("chart-labels", "0 " + std::to_string(CycleTextY - 14) + " " + std::to_string(GridLeft) + " " +
                                         std::to_string(PairTextY + 4 - (CycleTextY - 14)));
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
        desc.hooks.user_data = &run;
        desc.hooks.quantumDone = quantumDone;
        desc.hooks.beforeMainLoopPoll = mainLoopPoll;
        runProgram(backend, desc);
        backend.waitForRestart(true);
    }
}

