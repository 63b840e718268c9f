// The forecast as records: the Run's own code run quietly on a copy of the state
// (run/run.h), its quanta taken as a Run's are. What a handout, a comparison or a student's
// prediction is checked against, without a key pressed.
#pragma once

#include <vector>

#include "lesson/lesson.h"
#include "schedule/run_records.h"

namespace tempora {

// Enough for any Run that ends (15 quanta) many times over; a Run whose cycle never ends
// is cut there.
constexpr long ForecastQuanta = 1000;

struct ForecastedRun {
    std::vector<QuantumRecord> quanta; // as the Run would record them; times are 0
    bool ended = false;                // false: cut at ForecastQuanta (a cycle never ends)
};

// The whole Run of the configuration as it stands.
ForecastedRun forecastCurrentRun();

// The whole Run of a configuration given as the model and the bodies' requests held it
// (the configuration a Run started from, kept by its caller).
ForecastedRun forecastRunOf(const SchedulerModel& configuration, const BodyRequests& requests);

// The whole Run of a lesson, applied to the start-up values as the program applies it.
ForecastedRun forecastLessonRun(const Lesson& lesson);

} // namespace tempora
