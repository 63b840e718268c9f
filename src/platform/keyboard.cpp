// Key queue, keyboard poll, delay and console: the program's only input and timing.
#include "backend.h"
#include "framebuffer.h"
#include "key_queue.h"
#include "platform.h"

namespace tempora {

KeyEvent keyEvent{};

namespace {

struct KeyQueue {
    PcKey keys[KeyQueueCapacity];
    std::size_t head = 0;
    std::size_t size = 0;
};

KeyQueue keyQueue;
Backend* backend = nullptr;

// What the last poll saw, to tell an idle program from a busy one.
struct PollHistory {
    bool lastPollEmpty = false;
    std::uint64_t generationAtLastPoll = 0;
    bool delayedSinceLastPoll = false;
};
PollHistory pollHistory;
double speed = 1;

} // namespace

void setBackend(Backend* b) {
    backend = b;
    pollHistory = PollHistory{};
}
Backend* currentBackend() { return backend; }

bool pushKey(PcKey key) {
    if (keyQueue.size == KeyQueueCapacity) return false;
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
    bool idle = pollHistory.lastPollEmpty && !pollHistory.delayedSinceLastPoll &&
                pollHistory.generationAtLastPoll == framebuffer.generation;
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
    pollHistory.delayedSinceLastPoll = true;
    if (ms == 0 || !backend) return;
    backend->delay(ms, speed == 1 ? ms : ms / speed);
}

void setDelaySpeed(double s) {
    // NaN fails both tests and takes the lower bound.
    speed = s >= MaxDelaySpeed ? MaxDelaySpeed : s >= MinDelaySpeed ? s : MinDelaySpeed;
}

double delaySpeed() { return speed; }

void consoleWriteLine(std::string_view line) {
    if (backend) backend->consoleLine(line);
}

} // namespace tempora
