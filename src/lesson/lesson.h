// A lesson as the program applies it: the configuration a lesson file gives, applied to
// the model by runProgram after start-up. Reading and writing the text is tools/lesson.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lesson/lesson_header.h"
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
    std::string title;   // the file's name without folder and ".lesson"
    LessonHeader header; // the comment lines before the first word, in their parts
    std::string source;  // the text as read, for a save of the configuration unchanged
};

// Applies a lesson to the model just reset by start-up, through the operations of the
// commands, so the lists are those the dialogs would have made. Called by runProgram once,
// before the first pass of the main loop.
void applyLesson(const Lesson& lesson);

} // namespace tempora
