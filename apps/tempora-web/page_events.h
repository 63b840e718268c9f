// What the page's main tells the page of the program, and answers it: one PageRun for the
// start in progress, its hooks, and the page's requests. docs/web.md lists every event
// (given as `what` and a JSON or plain text) and every request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/run_steps.h"
#include "lesson/lesson.h"
#include "platform/web/web_backend.h"
#include "schedule/run_records.h"
#include "schedule/schedule_chart.h"

namespace tempora {

// What the page's charts and counts stood at, at a wait before a quantum: a step back
// puts them back with the program's state.
struct PageTally {
    std::size_t quanta = 0;
    ChartTally chart;
    QuantumCount count;
};

// The start in progress: made afresh for each.
struct PageRun {
    WebBackend* backend = nullptr;
    const Lesson* lesson = nullptr; // or null
    std::string loadedForm;         // the lesson as applied
    bool started = false;           // the main loop has polled
    bool changed = false;           // the configuration is no longer the lesson's, as told

    std::vector<QuantumRecord> quanta; // every quantum since the start: the chart's
    ChartTally chart;                  // the live chart's and the summary's
    QuantumCount count;                // as tempora-script counts the quanta

    // The Run in progress, or the latest.
    bool inRun = false;
    bool anyRun = false;
    std::size_t runStart = 0; // its first quantum in quanta
    SchedulerModel runModel{}; // the configuration it started from (the answers')
    BodyRequests runRequests{};
    // A manual Run's waits, for a step back: each kept at its wait before a quantum.
    RunSteps steps;
    std::vector<PageTally> tallies; // with each step
    bool waitOpen = false;          // the Run waits for Space before a quantum, or after its last
    bool atLast = false;            // after its last
    std::uint64_t waitPolls = 0;    // the backend's polls when that wait began

    // Compare: the reference, and whether a Run came after it was kept. The page keeps it
    // across its reloads; it is read at the first Run (the tab's storage is not opened
    // before the first picture).
    bool referenceRead = false;
    bool haveReference = false;
    std::vector<QuantumRecord> reference;
    std::string referenceTitle;
    bool runSinceReference = false;
};

ProgramHooks pageHooks(PageRun& run);

// Answers a request of the page (WebBackend::Answerer).
std::string answerPage(void* user_data, const std::string& request, WebBackend::At at);

// The lesson's header in its parts, for the notes.
void giveHeader(WebBackend& page, LessonHeader header);


} // namespace tempora
