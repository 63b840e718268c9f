// Lessons: a prepared configuration in a small text file that a teacher writes in any
// editor, read at start, applied to the model as the commands would, and written back by
// the script word `save`.
//
//   # Two cycles of three quanta
//   cycles 2
//   quanta 3
//   cycle 0: 2/1 5/1 3/1     # process/quanta, one per activation slot, in order
//   cycle 1: 1/2 4/1
//   repaus 4 8               # processes in Repaus; all others ready
//   priority 9 10            # asynchronous processes on level 1; the others on 0
//   mode automatic           # or manual
//   request 1.0 1 1 3        # in quantum 0 of cycle 1, the body of process 1 asks for
//                            # primitive 1 naming process 3 (codes 1, 2 and 4)
//
// Every key word has a Romanian form as the screens say it: cicluri, cuante, ciclu,
// repaus, prioritate, mod (automat or manual), primitiva. `save` writes the English form.
//
// Any line may be left out; then the start-up value stands. A slot "-/Q" is one without a
// process (the base process stands in) and "P/0" one without quanta: tables the program
// holds when the counts change after the editors ran. Such a cycle, and one whose quanta
// do not add up to `quanta`, is loaded as written with a one-line warning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/lesson.h"
#include "model/scheduler_model.h"
#include "run/run.h"

namespace tempora {

// Reads a lesson whole: every fault ("NAME:LINE: what is wrong") and every warning
// ("NAME:LINE: warning: ...", one per odd cycle) in messages, in line order. False when
// any is a fault. CR, LF and CRLF all end a line.
bool readLesson(std::string_view text, const std::string& name, Lesson& lesson,
                std::vector<std::string>& messages);

// Reads the lesson file at path ("cannot read PATH: reason" when it cannot).
bool readLessonFile(const std::string& path, Lesson& lesson, std::vector<std::string>& messages);

// The same, for callers that show one refusal: on a fault, error holds every message in
// line order, one a line; warnings holds the warnings alone.
bool readLesson(std::string_view text, const std::string& name, Lesson& lesson,
                std::string& error, std::vector<std::string>& warnings);
bool readLessonFile(const std::string& path, Lesson& lesson, std::string& error,
                    std::vector<std::string>& warnings);

// The configuration the model holds, and the bodies' requests, as a lesson; `header`
// becomes the comment lines at the top (one '#' line per '\n'-separated line).
std::string lessonText(const SchedulerModel& m, const std::string& header);

// The bodies' requests that a Run of the model's counts reaches, each as a lesson writes it:
// "request 1.0 1 1 3". The one writer of request lines, for lessonText and the handouts.
std::vector<std::string> requestLines(const SchedulerModel& m, const BodyRequests& requests);

// Whether the model still holds the configuration a lesson loaded: loadedForm is
// lessonText(m, "") taken right after the lesson was applied.
bool configurationUnchanged(const SchedulerModel& m, std::string_view loadedForm);

// What a save of the configuration writes, the window's Ctrl+S, `save`, and the page's Save
// lesson and Copy link alike: while the model holds what the lesson loaded, the lesson's
// own text, byte for byte; else the configuration in lessonText's form under the lesson's
// title, notes and task (its Watch for and answer were written for the lesson as loaded and
// would now be wrong), or under fallback (one comment line per '\n') when the lesson has no
// header or there is none (null).
std::string savedLessonText(const SchedulerModel& m, const Lesson* lesson, std::string_view loadedForm,
                            const std::string& fallback);

} // namespace tempora
