#pragma once

#include <functional>

class Cliente;

// The data side of a new school year: every student's work goes (editor texts, exercise
// results, letter errors, messages) and, when asked, the student records too, with the marks of
// who they are (a student whose rows are on his stick keeps his). Courses, classes, settings,
// attendance, the letter index, the control-test texts and the administrative-test
// results stay; students who stay keep their course, lesson and exercise.
namespace SchoolYearReset {

// The progress bar runs from 0 to Maximum; CompactionProgress is shown before the compaction
// that follows the reset.
inline constexpr int Maximum = 6;
inline constexpr int CompactionProgress = 6;

// The rows a reset deleted, table by table.
struct Emptied
{
    int editorTexts = 0;
    int results = 0;
    int letterErrors = 0;
    int messages = 0;
    int students = 0;
};

// Empties the tables in one transaction with nobody else inside (Cliente::TakeExclusiveUse),
// reporting before each table the progress value of its step (1, 2, 3, then 4 with the
// students deleted, else 5, then 5 for the students). Throws DatabaseError with nothing
// changed: DatabaseInUse when another program is inside or another workstation holds the
// database, LockFileUnusable when that cannot be told.
Emptied EmptyStudentWork(Cliente& cliente, bool deleteStudents,
                         const std::function<void(int)>& progress = {});

} // namespace SchoolYearReset
