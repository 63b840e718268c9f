/*
 * Runs the scheduler ahead and returns the records of its quanta: each entry point chooses how the
 * starting state is set, and forecastRun calls collectQuantum after each quantum, then puts the
 * live state back.
 */
#include "schedule/forecast.h"

#include "model/scheduler_model.h"

namespace tempora {

namespace {

struct Collect {
    ForecastedRun* run;
    QuantumCount count;
};

void collectQuantum(void* context) {
    Collect& c = *static_cast<Collect*>(context);
    c.count.next();
    c.run->quanta.push_back(c.count.record(0));
}

ForecastedRun forecast(void (*prepare)(void*), void* user_data) {
    ForecastedRun run;
    Collect collect{&run, {}};
    RunForecast f;
    f.hook.user_data = &collect;
    f.hook.done = collectQuantum;
    f.maxQuanta = ForecastQuanta;
    f.prepare = prepare;
    f.user_data = user_data;
    forecastRun(f, run.ended);
    return run;
}

struct Configuration {
    const SchedulerModel* model;
    const BodyRequests* requests;
};

// Overwrites the live globals, which is acceptable only because forecastRun saves them before it
// calls prepare.
void putConfiguration(void* user_data) {
    const Configuration& c = *static_cast<const Configuration*>(user_data);
    model = *c.model;
    bodyRequests = *c.requests;
}

void putLesson(void* user_data) {
    resetSchedulerModel();
    applyLesson(*static_cast<const Lesson*>(user_data));
}

} // namespace

ForecastedRun forecastCurrentRun() {
    return forecast(nullptr, nullptr);
}

ForecastedRun forecastRunOf(const SchedulerModel& configuration, const BodyRequests& requests) {
    Configuration c{&configuration, &requests};
    return forecast(putConfiguration, &c);
}

ForecastedRun forecastLessonRun(const Lesson& lesson) {
    // The cast only fits the non-const void pointer; putLesson turns it back to const and does not
    // write through it.
    return forecast(putLesson, const_cast<Lesson*>(&lesson));
}

} // namespace tempora
