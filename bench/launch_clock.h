// The clock the window measurements share, and the launcher that starts it before the fork
// so that loading the libraries counts in a start-up figure.
#pragma once

#include <cstdint>

namespace tempora::bench {

// CLOCK_MONOTONIC in nanoseconds: the same clock in every measuring process.
std::int64_t monotonicNs();

// Runs this program again with argv[0] and argv[2..], the clock's reading taken before the
// fork handed over in WINDOW_BENCH_T0_NS; returns the child's exit status.
int launchAgain(int argc, char** argv);

// The launcher's reading, or now when started without one.
std::int64_t launchTimeNs();

} // namespace tempora::bench
