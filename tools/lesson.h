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
//   request 0.1 5 1 3        # in cycle 0, quantum 1, the body of process 5 asks for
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

#include "model/scheduler_model.h"

namespace tempora {

// What the body of `process` asks for when it runs quantum `quantum` of cycle `cycle`.
struct LessonRequest {
    std::int16_t cycle, quantum, process, code, target;
    int line;
};

struct LessonSlot {
    std::int16_t process; // 0 for "-"
    std::int16_t quanta;
};

// What a lesson file says; a line number of 0 means the line was left out.
struct Lesson {
    int cyclesLine = 0, quantaLine = 0, repausLine = 0, priorityLine = 0, modeLine = 0;
    std::int16_t cycles = 1, quanta = 1;
    int cycleLine[TableCycles] = {};
    std::vector<LessonSlot> slots[TableCycles];
    std::vector<std::int16_t> repaus;   // in the order written: the order of the sleep list
    std::vector<std::int16_t> priority; // processes on level 1
    bool automatic = false;
    std::vector<LessonRequest> requests; // in the order written
    std::string title;  // the file's name without folder and ".lesson"
    std::string header; // the comment lines before the first word, without their '#'
};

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


// Applies a lesson to the model just reset by start-up, through the operations of the
// commands, so the lists are those the dialogs would have made. Called once, before the
// first pass of the main loop.
void applyLesson(const Lesson& lesson);

// The configuration the model holds, and the bodies' requests, as a lesson; `header`
// becomes the comment lines at the top (one '#' line per '\n'-separated line).
std::string lessonText(const SchedulerModel& m, const std::string& header);

} // namespace tempora
