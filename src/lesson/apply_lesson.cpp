// Applying a lesson after start-up.
#include "lesson/lesson.h"

#include "run/run.h"

namespace tempora {

void applyLesson(const Lesson& l) {
    SchedulerModel& m = model;
    if (l.cyclesLine) m.cycleCount = l.cycles;
    if (l.quantaLine) m.quantaPerCycle = l.quanta;
    for (int c = 0; c < TableCycles; ++c) {
        // A cycle without a line keeps the row it has.
        if (!l.cycleLine[c]) continue;
        for (int s = 0; s < TableSlots; ++s) {
            // A given row is replaced in full: "cycle 0: 2/1" sets slot 0 and zeroes the others.
            bool given = s < static_cast<int>(l.slots[c].size());
            m.activationTable[c][s] = given ? l.slots[c][s].process : 0;
            m.quantumTable[c][s] = given ? l.slots[c][s].quanta : 0;
        }
    }
    for (std::int16_t p : l.repaus) setProcessState(p, false);
    if (l.priorityLine) {
        // Cleared first, so a priority line naming nobody puts them all on level 0.
        for (int p = BaseProcess + 1; p <= ProcessCount; ++p) m.asyncPriority[p] = 0;
        for (std::int16_t p : l.priority) m.asyncPriority[p] = 1;
    }
    if (l.modeLine) m.automaticMode = l.automatic;
    // Earlier requests go even when the lesson has none.
    bodyRequests = BodyRequests{};
    for (const LessonRequest& r : l.requests) {
        bodyRequests.code[r.cycle][r.quantum][r.process] = r.code;
        // Stored as a character; requestLines turns it back with processNumber.
        bodyRequests.target[r.cycle][r.quantum][r.process] = processCharacter(r.target);
    }
}

} // namespace tempora
