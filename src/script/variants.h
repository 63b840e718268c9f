// Exam variants: lessons of the same shape as a teacher's lesson, each a different schedule,
// each with its worksheet and its answers, for a class where every student gets their own.
//
// A variant keeps the lesson's counts (cycles, quanta), the synchronous processes its
// activation table uses, which processes are in Repaus, the priorities, the mode and the
// requests; its activation and quantum tables are drawn anew, each cycle's slots adding up
// to its quanta. No two variants have the same Run. The draw is the seed's alone, so the
// same seed gives the same files, byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "lesson/lesson.h"

namespace tempora {

constexpr int MaxVariants = 99;

struct VariantsOrder {
    const Lesson* lesson = nullptr;
    std::string stem;        // the files' names begin with it: the lesson's title
    int count = 1;           // 1 to MaxVariants
    std::uint64_t seed = 1;
    std::string outDir = ".";
};

// Writes STEM-01.lesson, STEM-01-worksheet.pdf, STEM-01-answers.pdf, ... and
// STEM-variants.csv (variant, lesson, seed and the Run of each) into outDir, every file whole.
// Returns "" or what went wrong (a file that cannot be written; a lesson whose shape has
// fewer different Runs than asked for); `made` says what was written.
std::string writeVariants(const VariantsOrder& order, std::string& made);

} // namespace tempora
