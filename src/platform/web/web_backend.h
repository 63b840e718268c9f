// Does: the canvas shows the framebuffer, scaled here to the canvas's size; keys from the
// page's queue; the thread handed back to the browser in every wait (ASYNCIFY); the
// page's settings (lesson, name, speed) and the copied link's configuration; lesson
// messages under the canvas; restart when the program ended or a lesson was refused.
//
// The web backend: shows the framebuffer on the page's canvas, takes the page's keys in PC
// codes and keeps the browser's time.
//
// A browser runs the page on one thread that must return to it to draw and to deliver
// events, while the program polls and delays in loops of its own. Built with ASYNCIFY,
// the backend hands the thread back in every wait: an idle poll waits for the next key or
// request (no timer: nothing is due until then), a busy one yields for a moment, a delay
// sleeps on one timer to the millisecond nearest its end, or while the page is paused
// (F9, Pause) until it goes on. The page around the canvas (web/) queues the
// keydown events; the backend takes them when it runs, so the page never calls into the
// program while it waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace tempora {

struct WebPageState;

class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;

    int start() override;
    // Tells the page that the program has ended; the last picture stays on the canvas.
    void stop() override;
    void beforePoll(bool idle) override;
    void delay(std::uint16_t programMs, double ms) override;
    void consoleLine(std::string_view line) override;
    // Kept until the screen no longer shows it; the page is told the texts shown at the
    // next present, for its words (a screen reader's live region) and its steady cursor.
    void textDrawn(int x, int y, std::string_view text, int colour) override;

    // Where the program stands when the page's request is answered.
    enum class At { Poll, Delay, Hold, Ended };
    // What the page asks of the program (the configuration for Copy link, a file to save, a
    // step back...): request in, answer out, by answer(user_data, request, at) at the
    // program's next poll or delay, at once when it waits idle (a request wakes the wait).
    // A step back (Back, Backspace in a manual Run) comes in the keys' order instead, at a
    // poll with no key before it queued; its answer goes nowhere.
    using Answerer = std::string (*)(void* user_data, const std::string& request, At at);
    void setAnswerer(Answerer answer, void* user_data) {
        answer_ = answer;
        answerData_ = user_data;
    }

    // Shows what the program drew so far now rather than at its next wait: the page's main
    // puts the first picture on the canvas before the work that need not come before it.
    void presentNow();

    // Called by the page's main at a wait before a quantum: while the page holds the Run
    // there (Predict in automatic mode, until the student answers or skips), waits,
    // answering the page's requests.
    void holdRun();

    // The polls so far: the page's main tells a wait's polls from the one that ended it.
    std::uint64_t polls() const { return polls_; }
    // Called at the start of every poll, after polls() has counted it: the page's main
    // learns there that a wait it told the page of was ended by the poll before.
    using PollListener = void (*)(void* user_data);
    void setPollListener(PollListener listener, void* user_data) {
        pollListener_ = listener;
        pollData_ = user_data;
    }

    // What the page holds for the next start: "lesson", "name" or "speed" of its address,
    // "" when not given.
    std::string setting(const char* what);
    // Lines under the canvas: a lesson's faults (refused) or warnings; "" for none.
    void showMessages(const std::string& text, bool refused);

    // Hands the page a text it shows around the canvas (what: "chart" for the schedule
    // chart, "summary" for its figures); the page keeps the latest of each.
    void give(const char* what, const std::string& text);

    // Called by the page's main when the program has ended (ended) or did not start (a
    // refused lesson): waits until the page starts it again.
    void waitForRestart(bool ended);

private:
    void answerPage(At at);
    void takeKeys(bool atPoll);
    void holdWhilePaused(At at);

    std::unique_ptr<WebPageState> page_; // what the canvas shows

    Answerer answer_ = nullptr;
    void* answerData_ = nullptr;
    std::uint64_t polls_ = 0;
    PollListener pollListener_ = nullptr;
    void* pollData_ = nullptr;
};

} // namespace tempora
