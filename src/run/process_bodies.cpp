// The bodies of the ten simulated processes, one call per quantum they run.
//
// They are extension points: a body may do the work of its process and ask for a
// primitive through model.primitiveCode[0] and model.primitiveTarget. Each asks for what
// bodyRequests holds for its process in the quantum it runs, and for nothing else.
#include "model/scheduler_model.h"
#include "run/run.h"

namespace tempora {

namespace {

// The quantum the run loop is in: the step has already counted it.
void askAsTold(int p) {
    const int c = model.currentCycle, q = model.quantumInCycle - 1;
    if (c < 0 || c >= TableCycles || q < 0 || q >= RequestQuanta) return;
    const std::int16_t code = bodyRequests.code[c][q][p];
    if (code == 0) return;
    model.primitiveCode[0] = code;
    model.primitiveTarget = bodyRequests.target[c][q][p];
}

} // namespace

void processBody1();
void processBody2();
void processBody3();
void processBody4();
void processBody5();
void processBody6();
void processBody7();
void processBody8();
void processBody9();
void processBody10();

void processBody1() { askAsTold(1); }
void processBody2() { askAsTold(2); }
void processBody3() { askAsTold(3); }
void processBody4() { askAsTold(4); }
void processBody5() { askAsTold(5); }
void processBody6() { askAsTold(6); }
void processBody7() { askAsTold(7); }
void processBody8() { askAsTold(8); }
void processBody9() { askAsTold(9); }
void processBody10() { askAsTold(10); }

void dispatchProcessBody() {
    using Body = void (*)();
    // Indexed by the running character: '0' is process 10.
    static constexpr Body bodies[10] = {processBody10, processBody1, processBody2, processBody3,
                                        processBody4,  processBody5, processBody6, processBody7,
                                        processBody8,  processBody9};
    char c = model.runningProcess;
    if (c >= '0' && c <= '9') bodies[c - '0']();
}

} // namespace tempora
