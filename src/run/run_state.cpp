// The run room's own state: what the bodies ask for, and the latest quantum's decision.
#include <memory>

#include "run/run.h"

namespace tempora {

namespace {

struct RunState {
    BodyRequests bodyRequests{};
    QuantumDecision lastDecision{};
} runState;

} // namespace

// Bound at constant initialisation: before any code runs, whatever the order of files.
BodyRequests& bodyRequests = runState.bodyRequests;
QuantumDecision& lastDecision = runState.lastDecision;

void makeRunStateAfresh() {
    std::destroy_at(&runState);
    std::construct_at(&runState);
}

} // namespace tempora
