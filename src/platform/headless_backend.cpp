/*
 * Plays a list of steps against a virtual clock. Polls and delays move now_ on, and each calls
 * feed(), which carries out the steps whose time has come. A wait only moves stepTime_, which may
 * then run ahead of now_. A mark holds back the steps behind it until the key queue is empty. Once
 * the steps and the queue are used up, an empty poll throws ProgramStop.
 */
#include "headless_backend.h"

#include <cstdio>

namespace tempora {

HeadlessBackend::HeadlessBackend(std::vector<HeadlessStep> steps, int graphicsError, MarkHook mark)
    : steps_(std::move(steps)), graphicsError_(graphicsError), mark_(std::move(mark)) {}

int HeadlessBackend::start() {
    return graphicsError_;
}

void HeadlessBackend::stop() {}

bool HeadlessBackend::allStepsDone() const {
    return next_ == steps_.size() && now_ >= stepTime_;
}

std::size_t HeadlessBackend::firstPendingStep() const {
    // A wait is read at once but carried out only when the clock has reached its end.
    if (next_ > 0 && steps_[next_ - 1].kind == HeadlessStep::Kind::Wait && now_ < stepTime_)
        return next_ - 1;
    return next_ < steps_.size() ? next_ : NoStep;
}

void HeadlessBackend::feed(std::uint64_t limit) {
    while (next_ < steps_.size() && stepTime_ <= limit) {
        const HeadlessStep& s = steps_[next_];
        switch (s.kind) {
        case HeadlessStep::Kind::Key:
            pushKey(s.key);
            break;
        case HeadlessStep::Kind::Wait:
            stepTime_ += s.waitMs;
            break;
        case HeadlessStep::Kind::Mark:
            // next_ stays on the mark, so the next feed() tries it again.
            if (!keyQueueEmpty()) return; // taken once the program has the keys
            if (mark_) mark_(next_, stepTime_ > now_ ? stepTime_ : now_);
            break;
        }
        ++next_;
    }
}

void HeadlessBackend::beforePoll(bool) {
    feed(now_);
}

void HeadlessBackend::emptyPoll() {
    feed(now_); // a mark waiting for the queue to empty is taken now
    if (allStepsDone() && keyQueueEmpty()) throw ProgramStop{};
    ++now_;
}

void HeadlessBackend::delay(std::uint16_t ms) {
    std::uint64_t wallMs = ms;
    if (speed_ != 1) {
        // Carrying the microseconds keeps rounding from adding up: at speed 3, delays of 10 ms
        // take 3, 3, 3, then 4 ms.
        std::uint64_t us = static_cast<std::uint64_t>(ms * 1000.0 / speed_ + 0.5) + delayCarryUs_;
        wallMs = us / 1000;
        delayCarryUs_ = us % 1000;
    }
    programOffset_ += static_cast<std::int64_t>(ms) - static_cast<std::int64_t>(wallMs);
    std::uint64_t end = now_ + wallMs;
    // Feeding before now_ moves lets a mark inside the delay report its own time, not the delay's
    // end.
    feed(end);
    now_ = end;
}

void HeadlessBackend::consoleLine(std::string_view line) {
    console_.append(line);
    console_.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace tempora
