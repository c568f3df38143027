#pragma once

#include <QString>

class Cliente;

// Where a user goes next in a course: the course launcher of the main window's course list,
// the share of a course already done and the automatic access control of the built-in
// courses. They read the database and never write to it.

// Starts the exercise screen of a course and lesson given as the tags of the course list
// ("3", "2"): the exercise after the last one the user did in the lesson, or that one again
// when its stored coefficient is above the centre's COEFERROR. Refuses a restricted student
// (plain Spanish box, version caption) and a finished lesson (message 91). Returns after the
// exercise screen has closed.
void Iniciar_Curs(QString& curso, QString& leccion);
void Iniciar_Curs(Cliente& cliente, int userCode, const QString& curso, const QString& leccion);

// Share (0 to 100, two decimals, halves to even) of the exercises of a course that the current
// user has a stored result for; 0 for a course without exercises.
float Percentatge_Curs(int curso);
float Percentatge_Curs(Cliente& cliente, int userCode, int curso);

// Whether the automatic access control applies to the current user: his ALUMNOS acc_Automat
// 1 switches it off, 2 on, 0 or none follows CONFIG acc_automat.
bool Acces_Automatic();
bool Acces_Automatic(Cliente& cliente, int userCode);

// Whether the current user may enter built-in course 1 to 4: course 1 always; the others,
// under the automatic control, once every exercise of the last lesson of the course before
// has a stored result.
bool Acces_Curs(int curso);
bool Acces_Curs(Cliente& cliente, int userCode, int curso);

// The course type: the number itself for the built-in courses 1 to 4, CURSOS tipo above
// (0 when the course does not exist).
int courseTypeOf(Cliente& cliente, int curso);

// The exercise the launcher starts in a lesson for a user (steps before the end-of-lesson
// check): 1 when he has done nothing there, else his last one again when its Coef is above a
// positive COEFERROR, else the one after it.
int nextLaunchExercise(Cliente& cliente, int userCode, int curso, int leccion);

// Number of exercises of a lesson.
int lessonExerciseCount(Cliente& cliente, int curso, int leccion);
