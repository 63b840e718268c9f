// The program in a web page: the canvas of web/shell.html. Every start takes the lesson
// and the speed the page's address holds (#lesson=TEXT&speed=X); a lesson with faults is
// shown on the page and nothing starts. The page starts it again after Exit, or when it
// is given another lesson or speed.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "command_line.h"
#include "lesson.h"
#include "model/scheduler_model.h"
#include "platform/web_backend.h"

namespace {

// What the page holds for the next start: "lesson", "name" or "speed" ("" when not given).
EM_JS(int, page_setting_size, (const char* what), {
    return lengthBytesUTF8(temporaPage.setting(UTF8ToString(what)));
});
EM_JS(void, page_setting, (const char* what, char* out, int size), {
    stringToUTF8(temporaPage.setting(UTF8ToString(what)), out, size);
});
EM_JS(void, page_show_messages, (const char* text, int size, int refused), {
    temporaPage.showMessages(UTF8ToString(text, size), refused !== 0);
});

std::string setting(const char* what) {
    std::string s(static_cast<std::size_t>(page_setting_size(what)), '\0');
    page_setting(what, s.data(), static_cast<int>(s.size()) + 1);
    return s;
}

void showMessages(const std::vector<std::string>& lines, bool refused) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    page_show_messages(text.data(), static_cast<int>(text.size()), refused ? 1 : 0);
}

void startUpDone(void* lesson) {
    tempora::applyLesson(*static_cast<const tempora::Lesson*>(lesson));
}

std::string writeConfiguration() {
    return tempora::lessonText(tempora::model, "Copied from the TEMPORA page");
}

// The page's lesson and speed for the next start; false when they are refused.
bool readSettings(tempora::Lesson& lesson, bool& haveLesson, double& speed) {
    using namespace tempora;
    std::vector<std::string> messages;
    bool refused = false;
    speed = 1;
    const std::string speedText = setting("speed");
    if (!speedText.empty() && !parseSpeed(speedText, speed)) {
        messages.push_back("#speed=" + printable(speedText) + ": needs a number from 0.25 to 16");
        refused = true;
    }
    const std::string text = setting("lesson");
    haveLesson = !text.empty();
    if (haveLesson) {
        std::string error;
        std::string name = setting("name");
        if (!readLesson(text, name.empty() ? "#lesson" : name, lesson, error, messages)) {
            messages.push_back(error);
            refused = true;
        }
    }
    showMessages(messages, refused);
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
        if (!readSettings(lesson, haveLesson, speed)) {
            backend.waitForRestart(false);
            continue;
        }
        ProgramHooks hooks;
        if (haveLesson) {
            hooks.context = &lesson;
            hooks.startUpDone = startUpDone;
        }
        backend.setSpeed(speed);
        runProgram(backend, hooks);
        backend.waitForRestart(true);
    }
}
