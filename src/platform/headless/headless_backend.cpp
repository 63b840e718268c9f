#include "headless_backend.h"

#include <cstdio>
#include <memory>

namespace tempora {

HeadlessBackend::HeadlessBackend(const HeadlessCallouts& callouts, int graphicsError)
    : callouts_(callouts), graphicsError_(graphicsError) {}

HeadlessBackend::HeadlessBackend(std::vector<HeadlessStep> steps, int graphicsError, const HeadlessCallouts& callouts)
    : callouts_(callouts), steps_(std::move(steps)), given_(true), graphicsError_(graphicsError) {}

int HeadlessBackend::start() {
    return graphicsError_;
}

void HeadlessBackend::stop() {}

bool HeadlessBackend::haveStep() {
    if (haveCurrent_) return true;
    if (sourceDone_) return false;
    const bool next = given_ ? nextGiven_ < steps_.size()
                             : callouts_.nextStep && callouts_.nextStep(callouts_.user_data, current_);
    if (next) {
        if (given_) current_ = steps_[nextGiven_++];
        haveCurrent_ = true;
        return true;
    }
    sourceDone_ = true;
    return false;
}

bool HeadlessBackend::allStepsDone() {
    return firstPendingStep() == NoStep;
}

std::size_t HeadlessBackend::firstPendingStep() {
    // A wait is read at once but carried out only when the clock has reached its end.
    if (now_ < stepTime_) return index_ - 1;
    return haveStep() ? index_ : NoStep;
}

void HeadlessBackend::feed(std::uint64_t limit) {
    while (stepTime_ <= limit && haveStep()) {
        switch (current_.kind) {
        case HeadlessStep::Kind::Key:
            if (!pushKey(current_.key)) return; // typed once the program has taken a key
            break;
        case HeadlessStep::Kind::Wait:
            stepTime_ += current_.waitMs;
            break;
        case HeadlessStep::Kind::NextDeadline:
            // Inside a delay nothing of the program moves before its end.
            stepTime_ = stepTime_ < limit ? limit : stepTime_ + 1;
            break;
        case HeadlessStep::Kind::Mark:
            if (!keyQueueEmpty()) return; // taken once the program has the keys
            if (callouts_.mark) callouts_.mark(callouts_.user_data, index_, stepTime_ > now_ ? stepTime_ : now_);
            break;
        }
        haveCurrent_ = false;
        ++index_;
    }
}

void HeadlessBackend::beforePoll(bool idle) {
    // Nothing in an idle program depends on how many polls find the queue empty.
    if (idle && now_ < stepTime_) now_ = stepTime_;
    feed(now_);
}

void HeadlessBackend::emptyPoll() {
    feed(now_); // a mark waiting for the queue to empty is taken now
    if (keyQueueEmpty() && allStepsDone()) throw ProgramStop{};
    ++now_;
}

void HeadlessBackend::delay(std::uint16_t programMs, double ms) {
    std::uint64_t wallMs = programMs;
    if (ms != programMs) {
        std::uint64_t us = static_cast<std::uint64_t>(ms * 1000.0 + 0.5) + delayCarryUs_;
        wallMs = us / 1000;
        delayCarryUs_ = us % 1000;
    }
    std::uint64_t end = now_ + wallMs;
    feed(end);
    // Both clocks move together after the steps, so the program's time never goes back.
    now_ = end;
    programOffset_ += static_cast<std::int64_t>(programMs) - static_cast<std::int64_t>(wallMs);
}

void HeadlessBackend::consoleLine(std::string_view line) {
    console_.append(line);
    console_.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace tempora
