// Two Runs of one lesson compared: the quanta that differ, each with the reason of both
// Runs, read against the scheduling rules by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lesson/lesson_text.h"
#include "schedule/comparison.h"
#include "schedule/forecast.h"
#include "support/temp_dir.h"

namespace tempora::test {
namespace {

Lesson lessonOf(const std::string& text) {
    Lesson lesson;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(readLesson(text, "6-everything-at-once", lesson, error, warnings)) << error;
    return lesson;
}

const char* const Lesson6 = "cycles 3\nquanta 5\ncycle 0: 2/1 5/2 3/2\ncycle 1: 1/2 4/1 5/2\ncycle 2: 5/3 2/2\n"
                            "priority 9\nmode automatic\n";

// Lesson 6, then 7 put in Repaus as its task says: every quantum of the base process's slots
// that went to 7 on level 0 goes to 9 on level 1; nothing else changes.
TEST(Comparison, SevenInRepausHandsTheBaseSlotsToNine) {
    const ForecastedRun before = forecastLessonRun(lessonOf(std::string(Lesson6) + "repaus 4 6 8 10\n"));
    const ForecastedRun now = forecastLessonRun(lessonOf(std::string(Lesson6) + "repaus 4 6 7 8 10\n"));
    const std::vector<QuantumDifference> d = differences(before.quanta, now.quanta);
    std::vector<std::size_t> columns;
    for (const QuantumDifference& q : d) columns.push_back(q.column);
    EXPECT_EQ(columns, (std::vector<std::size_t>{1, 2, 8, 9, 10, 11, 12}));
    for (const QuantumDifference& q : d) {
        SCOPED_TRACE(q.column);
        ASSERT_TRUE(q.before && q.now);
        EXPECT_EQ(q.before->process, 7);
        EXPECT_EQ(q.now->process, 9);
        EXPECT_EQ(q.now->why.rule, QuantumRule::Level1);
    }
    EXPECT_EQ(differenceSentence(d[0]),
              "Cycle 0, quantum 1: 7 before, 9 now: 7 is in Repaus now, so level 1 is served. Before: slot 1 starts, "
              "the base process 5's for 2 quanta: it serves level 0 first, and 7, the head of level 0, runs. 2 goes "
              "back to the end of the ready list (GATA DE EXECUTIE). Now: slot 1 starts, the base process 5's for 2 "
              "quanta: level 0 is empty, so 9, the head of level 1, runs. 2 goes back to the end of the ready list "
              "(GATA DE EXECUTIE).");
}

// Runs of different lengths: the quanta one has and the other has not are differences too.
TEST(Comparison, AQuantumOnlyOneRunHasIsADifference) {
    const ForecastedRun shorter = forecastLessonRun(lessonOf("quanta 2\ncycle 0: 1/2\nmode automatic\n"));
    const ForecastedRun longer = forecastLessonRun(lessonOf("quanta 3\ncycle 0: 1/3\nmode automatic\n"));
    const std::vector<QuantumDifference> d = differences(shorter.quanta, longer.quanta);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].column, 2u);
    EXPECT_EQ(d[0].before, nullptr);
    EXPECT_EQ(differenceSentence(d[0]).substr(0, 50), "Cycle 0, quantum 2: 1 now, no such quantum before.");
    EXPECT_TRUE(differences(longer.quanta, longer.quanta).empty());
}

} // namespace
} // namespace tempora::test
