// Key queue, keyboard poll, delay and console: the program's only input and timing.
#include "backend.h"
#include "framebuffer.h"
#include "key_queue.h"
#include "platform.h"
#include "platform_state.h"

namespace tempora {

// Starting the history afresh keeps polls made under the previous backend out of the next one's
// idle test.
void setBackend(Backend* b) {
    backendLink.backend = b;
    pollHistory = PollHistory{};
}
Backend* currentBackend() { return backendLink.backend; }

bool pushKey(PcKey key) {
    if (keyQueue.size == KeyQueueCapacity) return false;
    // The free slot follows the newest key and wraps round: head 250 with 10 keys queued gives 260
    // % 256 = slot 4.
    keyQueue.keys[(keyQueue.head + keyQueue.size) % KeyQueueCapacity] = key;
    ++keyQueue.size;
    return true;
}

bool popKey(PcKey& key) {
    if (keyQueue.size == 0) return false;
    key = keyQueue.keys[keyQueue.head];
    keyQueue.head = (keyQueue.head + 1) % KeyQueueCapacity;
    --keyQueue.size;
    return true;
}

bool keyQueueEmpty() { return keyQueue.size == 0; }
std::size_t keyQueueSize() { return keyQueue.size; }
void clearKeyQueue() { keyQueue = KeyQueue{}; }

void pollKey(KeyEvent& event) {
    // In quiet mode the poll reports the preset key and returns before touching the queue, the
    // history or the backend, so keys already queued stay there.
    if (quietMode.on) {
        event = {KeyPressed, quietMode.answerCharCode, quietMode.answerScanCode};
        return;
    }
    Backend* backend = backendLink.backend;
    // Idle means the program is spinning: the last poll found nothing, and since then there was no
    // delay and no change of framebuffer generation.
    bool idle = pollHistory.lastPollEmpty && !pollHistory.delayedSinceLastPoll &&
                pollHistory.generationAtLastPoll == framebuffer.generation;
    // This has to precede popKey, so that a key the backend pushes here is returned by this same
    // poll.
    if (backend) backend->beforePoll(idle);

    PcKey key{};
    if (popKey(key)) {
        event.kind = KeyPressed;
        event.charCode = key.charCode;
        event.scanCode = key.scanCode;
        pollHistory.lastPollEmpty = false;
    } else {
        event = KeyEvent{};
        pollHistory.lastPollEmpty = true;
        if (backend) backend->emptyPoll();
    }
    pollHistory.generationAtLastPoll = framebuffer.generation;
    pollHistory.delayedSinceLastPoll = false;
}

void delayMs(std::uint16_t ms) {
    if (quietMode.on) return;
    Backend* backend = backendLink.backend;
    const double speed = backendLink.delaySpeed;
    // Noted before the early return, so even a delay of 0 ms makes the next poll count as not
    // idle.
    pollHistory.delayedSinceLastPoll = true;
    if (ms == 0 || !backend) return;
    // The backend gets the requested time and the time divided by the speed: 100 ms at speed 4
    // gives 25.
    backend->delay(ms, speed == 1 ? ms : ms / speed);
}

void setDelaySpeed(double s) {
    // NaN fails both tests and takes the lower bound.
    backendLink.delaySpeed = s >= MaxDelaySpeed ? MaxDelaySpeed : s >= MinDelaySpeed ? s : MinDelaySpeed;
}

double delaySpeed() { return backendLink.delaySpeed; }

void setQuiet(bool on, std::uint8_t answerCharCode, std::uint8_t answerScanCode) {
    quietMode = {on, answerCharCode, answerScanCode};
}

bool quiet() { return quietMode.on; }

void consoleWriteLine(std::string_view line) {
    if (Backend* backend = backendLink.backend) backend->consoleLine(line);
}

} // namespace tempora
