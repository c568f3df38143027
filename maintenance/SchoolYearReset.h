#pragma once

#include <functional>

class Cliente;

// The data side of a new school year: every student's work goes (editor texts, exercise
// results, letter errors, messages) and, when asked, the student records too. Courses, classes,
// settings, attendance, the letter index, the control-test texts and the administrative-test
// results stay; students who stay keep their course, lesson and exercise.
namespace SchoolYearReset {

// The progress bar runs from 0 to Maximum; CompactionProgress is shown before the compaction
// that follows the reset.
inline constexpr int Maximum = 6;
inline constexpr int CompactionProgress = 6;

// Empties the tables in one transaction, reporting before each table the progress value of its
// step (1, 2, 3, then 4 with the students deleted, else 5, then 5 for the students). Throws
// DatabaseError with nothing changed: DatabaseInUse when another workstation holds the
// database.
void EmptyStudentWork(Cliente& cliente, bool deleteStudents,
                      const std::function<void(int)>& progress = {});

} // namespace SchoolYearReset
