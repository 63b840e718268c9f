// The web backend: shows the framebuffer on the page's canvas, takes the page's keys in PC
// codes and keeps the browser's time.
//
// A browser runs the page on one thread that must return to it to draw and to deliver
// events, while the program polls and delays in loops of its own. Built with ASYNCIFY,
// the backend hands the thread back in every wait: an idle poll waits for the next key
// (a few hundred ms at most), a busy one yields for a moment, a delay sleeps and spins
// only its last fraction of a millisecond. The page around the canvas (web/) queues the
// keydown events; the backend takes them when it runs, so the page never calls into the
// program while it waits.
#pragma once

#include <cstdint>

#include "backend.h"

namespace tempora {

class WebBackend : public Backend {
public:
    int start() override;
    // Tells the page that the program has ended; the last picture stays on the canvas.
    void stop() override;
    void beforePoll(bool idle) override;
    void delay(std::uint16_t ms) override;
    void consoleLine(std::string_view line) override;

    // Called by the page's main after the program has ended: waits until the user asks
    // for a new start.
    void waitForRestart();
};

} // namespace tempora
