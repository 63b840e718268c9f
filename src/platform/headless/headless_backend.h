// Does: the framebuffer in memory, no window; keys and marks from a stream of steps at
// their virtual time; a virtual clock that jumps while the program is idle; a graphics
// start that fails on request; the console kept as text.
//
// The headless backend: the framebuffer in memory, keys from a list of steps, a virtual
// clock.
//
// Steps are carried out in order as virtual time passes, each taken from their source only
// when its time has come, so a long script is never held whole. Keys go into the key queue
// at their time (a key that finds the queue full waits and goes in as soon as the program
// has taken one); a wait moves the steps' time on; a mark (a shot, a state dump, ...) is
// taken at the first poll or delay, at or after its time, that finds the queue empty. The
// clock moves by every delay (divided by the speed) and by 1 ms for every poll that finds
// the queue empty; when the program is idle (it has done nothing but poll since its last
// key, drawing or delay) it moves straight to the next step's time, which the program
// cannot tell. A step may also wait for the program's next deadline: the end of the delay in
// progress, or the next millisecond at a poll, the next moment the program can do anything.
// What a step means beyond that is the caller's (the script driver's words).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/key_queue.h"

namespace tempora {

struct HeadlessStep {
    enum class Kind { Key, Wait, Mark, NextDeadline };
    Kind kind;
    PcKey key;            // Kind::Key
    std::uint32_t waitMs; // Kind::Wait
};

// What the backend asks of its caller, each given user_data; either may be null.
struct HeadlessCallouts {
    void* user_data = nullptr;
    // Gives the next step; false when there is none (the end of the script).
    bool (*nextStep)(void* user_data, HeadlessStep& step) = nullptr;
    // Called for a Mark step, with its index in the steps, at the moment it is taken.
    void (*mark)(void* user_data, std::size_t step, std::uint64_t timeMs) = nullptr;
};

class HeadlessBackend : public Backend {
  public:
    static constexpr std::size_t NoStep = static_cast<std::size_t>(-1);

    HeadlessBackend(const HeadlessCallouts& callouts, int graphicsError);
    // The steps given whole; callouts.nextStep is not asked.
    HeadlessBackend(std::vector<HeadlessStep> steps, int graphicsError, const HeadlessCallouts& callouts = {});

    int start() override;
    void stop() override;
    void beforePoll(bool idle) override;
    void emptyPoll() override;
    void delay(std::uint16_t programMs, double ms) override;
    void consoleLine(std::string_view line) override;

    std::uint64_t now() const { return now_; }
    // The program's own time: the clock as it would read at speed 1.
    std::uint64_t programTime() const {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(now_) + programOffset_);
    }
    // True once every step has been carried out (a final wait included). May take the
    // next step from the source to know.
    bool allStepsDone();
    // The index of the first step not carried out, or NoStep; may take it from the source.
    std::size_t firstPendingStep();
    const std::string& consoleOutput() const { return console_; }

  private:
    // Carries out the steps whose time has come by `limit`.
    void feed(std::uint64_t limit);
    // Makes current_ the next step not carried out; false when the source has no more.
    bool haveStep();

    HeadlessCallouts callouts_;
    std::vector<HeadlessStep> steps_; // the steps given whole
    bool given_ = false;              // and not from callouts_.nextStep
    std::size_t nextGiven_ = 0;
    HeadlessStep current_{};
    bool haveCurrent_ = false;
    bool sourceDone_ = false;
    std::size_t index_ = 0; // of current_, or of the next step to take
    std::uint64_t stepTime_ = 0;
    std::uint64_t now_ = 0;
    int graphicsError_;
    std::string console_;
    std::int64_t programOffset_ = 0; // program time minus the clock, from scaled delays
    std::uint64_t delayCarryUs_ = 0; // the part of a scaled delay below a millisecond
};

} // namespace tempora
