/*
 * Keeps a history of program states and screen pictures and rebuilds any kept moment from it. The
 * first picture is stored whole and each later one as its XOR with the one before, both run-length
 * packed. Restoring therefore replays the pictures from step 0 up to the wanted one, and last_
 * must always equal the newest step's picture for the next difference to be right.
 */
#include "app/run_steps.h"

#include <cstring>

#include "platform/platform.h"

namespace tempora {

namespace {

constexpr std::size_t Pixels = sizeof(Framebuffer::pixels);

std::vector<std::uint8_t> packed(const std::uint8_t* p) {
    std::vector<std::uint8_t> runs;
    for (std::size_t i = 0; i < Pixels;) {
        // A count must fit one byte, so 300 equal pixels become two runs, of 255 and 45.
        std::size_t j = i + 1;
        while (j < Pixels && j - i < 255 && p[j] == p[i]) ++j;
        runs.push_back(static_cast<std::uint8_t>(j - i));
        runs.push_back(p[i]);
        i = j;
    }
    runs.shrink_to_fit();
    return runs;
}

// Applies runs to out: set (the first step) or XOR (a later one).
void unpack(const std::vector<std::uint8_t>& runs, std::uint8_t* out, bool xorWith) {
    std::size_t at = 0;
    for (std::size_t k = 0; k + 1 < runs.size() && at < Pixels; k += 2) {
        // Cut to the room left, so no run can write past the framebuffer.
        const std::size_t count = std::min<std::size_t>(runs[k], Pixels - at);
        // A zero run in a later step means unchanged pixels: nothing is written, but the position
        // still moves on.
        if (!xorWith) std::memset(out + at, runs[k + 1], count);
        else if (runs[k + 1] != 0)
            for (std::size_t i = 0; i < count; ++i) out[at + i] ^= runs[k + 1];
        at += count;
    }
}

} // namespace

void RunSteps::keep(bool first) {
    const std::uint8_t* now = &framebuffer.pixels[0][0];
    RunStep step{first, snapshotProgramState(), drawing, keyEvent, {}};
    if (steps_.empty()) {
        step.runs = packed(now);
    } else {
        std::vector<std::uint8_t> change(Pixels);
        // A pixel going from 7 to 4 is stored as 3, and 7 ^ 3 gives 4 again on restore.
        for (std::size_t i = 0; i < Pixels; ++i) change[i] = now[i] ^ last_[i];
        step.runs = packed(change.data());
    }
    last_.assign(now, now + Pixels);
    steps_.push_back(std::move(step));
}

void RunSteps::restore(std::size_t k) {
    if (k >= steps_.size()) return;
    steps_.resize(k + 1);
    std::uint8_t* pixels = &framebuffer.pixels[0][0];
    // Step 0 overwrites every pixel, so what the screen shows now does not matter.
    for (std::size_t i = 0; i <= k; ++i) unpack(steps_[i].runs, pixels, i > 0);
    last_.assign(pixels, pixels + Pixels);
    const RunStep& step = steps_[k];
    restoreProgramState(step.state);
    drawing = step.drawing;
    keyEvent = step.keyEvent;
    if (step.first) {
        // As the loop sets them before the first quantum.
        model.currentCycle = 0;
        model.quantumInCycle = 0;
        model.nextSwitchAt = 0;
        model.slotIndex = 0;
    }
    // The pixels were written directly, so the changed area and the generation are set by hand.
    framebuffer.changed = {0, 0, ScreenWidth - 1, ScreenHeight - 1};
    ++framebuffer.generation;
}

// With steps_ empty, the next keep stores a whole picture again.
void RunSteps::clear() {
    steps_.clear();
    last_.clear();
}

std::size_t RunSteps::bytes() const {
    std::size_t b = sizeof *this + last_.capacity() + steps_.capacity() * sizeof(RunStep);
    for (const RunStep& s : steps_) b += s.runs.capacity();
    return b;
}

} // namespace tempora
