// The program in a web page: the canvas of web/shell.html. Every start takes the lesson
// and the speed the page's address holds (#lesson=TEXT&speed=X); a lesson with faults is
// shown on the page and nothing starts. The page starts it again after Exit, or when it
// is given another lesson or speed.
#include <string>
#include <vector>

#include "app/program.h"
#include "command_line.h"
#include "lesson.h"
#include "model/scheduler_model.h"
#include "platform/web/web_backend.h"

namespace {

std::string writeConfiguration() {
    return tempora::lessonText(tempora::model, "Copied from the TEMPORA page");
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
    backend.setConfigurationWriter(writeConfiguration);
    for (;;) {
        Lesson lesson;
        bool haveLesson = false;
        double speed = 1;
        if (!readSettings(backend, lesson, haveLesson, speed)) {
            backend.waitForRestart(false);
            continue;
        }
        ProgramDesc desc;
        desc.speed = speed;
        if (haveLesson) desc.lesson = &lesson;
        runProgram(backend, desc);
        backend.waitForRestart(true);
    }
}
