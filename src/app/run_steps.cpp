#include "app/run_steps.h"

#include <cstring>

#include "platform/platform.h"

namespace tempora {

namespace {

std::vector<std::uint8_t> packed(const Framebuffer& f) {
    std::vector<std::uint8_t> runs;
    const std::uint8_t* p = &f.pixels[0][0];
    const std::size_t n = sizeof f.pixels;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && j - i < 255 && p[j] == p[i]) ++j;
        runs.push_back(static_cast<std::uint8_t>(j - i));
        runs.push_back(p[i]);
        i = j;
    }
    runs.shrink_to_fit();
    return runs;
}

void unpack(const std::vector<std::uint8_t>& runs, Framebuffer& f) {
    std::uint8_t* p = &f.pixels[0][0];
    const std::size_t n = sizeof f.pixels;
    std::size_t at = 0;
    for (std::size_t k = 0; k + 1 < runs.size() && at < n; k += 2) {
        const std::size_t count = std::min<std::size_t>(runs[k], n - at);
        std::memset(p + at, runs[k + 1], count);
        at += count;
    }
}

} // namespace

RunStep takeRunStep(bool first) {
    return RunStep{first, snapshotProgramState(), drawing, keyEvent, drawing.backgroundColour, packed(framebuffer)};
}

void restoreRunStep(const RunStep& step) {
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
    unpack(step.pixels, framebuffer);
    framebuffer.changed = {0, 0, ScreenWidth - 1, ScreenHeight - 1};
    ++framebuffer.generation;
}

std::size_t runStepBytes(const RunStep& step) {
    return sizeof step + step.pixels.capacity();
}

} // namespace tempora
