// The bodies of the ten simulated processes, one call per quantum they run.
//
// They are extension points: a body may do the work of its process and ask for a
// primitive through model.primitiveCode[0] and model.primitiveTarget. None does yet.
#include "model/scheduler_model.h"
#include "run/run.h"

namespace tempora {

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

void processBody1() {}
void processBody2() {}
void processBody3() {}
void processBody4() {}
void processBody5() {}
void processBody6() {}
void processBody7() {}
void processBody8() {}
void processBody9() {}
void processBody10() {}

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
