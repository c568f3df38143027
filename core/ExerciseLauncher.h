#pragma once

#include <QString>

class Cliente;

// What an exercise screen is opened on: the screen of `courseType` (1 learning course,
// 2 alphanumeric exercises, 3 speed course, 4 dictations) with its public members.
struct ExerciseRequest
{
    int courseType = 0;
    int alumno = 0;
    int curso = 0;
    int leccion = 0;
    int ejercicio = 0;
    // Name of an added course (course number above 4); empty for the built-in courses.
    QString cursoAdicional;

    bool operator==(const ExerciseRequest&) const = default;
};

// Opens the exercise screen of a request: loads it, sets its members, runs its Activar and
// returns once the user has closed it. The screens live above this folder, so the program's
// shell (app/) installs the opener that knows them with installProgramOpener; tests install a
// recorder so that no modal screen is shown.
class ExerciseScreenOpener
{
public:
    virtual ~ExerciseScreenOpener();
    virtual void open(const ExerciseRequest& request) = 0;

    // The installed opener, or the program's own one when none is installed (and, before the
    // shell has installed that, one that only says the screen is not available).
    static ExerciseScreenOpener& current();
    // Installs `opener` (not owned; nullptr restores the program's own one).
    static void install(ExerciseScreenOpener* opener);
    // The program's own opener, installed once by the shell (not owned).
    static void installProgramOpener(ExerciseScreenOpener* opener);
};

// True when the student may not open courses of this type: his ALUMNOS restriction column of
// the type is set. Only a student (code 1 or more) and the types 1 to 4 are ever restricted;
// the teacher never is.
bool isCourseTypeRestricted(Cliente& cliente, int userCode, int courseType);

// The one access check of every road to an exercise screen: false, after showing the type's
// denial in the plain message box (Spanish in every language, critical icon, the version
// caption as title), when the user is restricted from the type; true otherwise.
bool checkCourseTypeAccess(Cliente& cliente, int userCode, int courseType);

// The Spanish denial text of a course type ("Acceso denegado al curso de velocidad"), empty
// outside 1 to 4.
QString courseTypeDenial(int courseType);

// The one road to an exercise screen, taken by the course launcher, the lesson chooser and
// the repeat of a done exercise: refuses a restricted student with the type's denial in the
// plain message box (critical icon, version caption as title), else opens the screen.
// Returns false when the student was refused or the type has no screen; true once the request
// went to the opener (which has returned, the screen closed).
bool openExerciseScreen(const ExerciseRequest& request);
bool openExerciseScreen(Cliente& cliente, int userCode, const ExerciseRequest& request);

// The plain notice, in the user's language, that an exercise screen is not available.
QString exerciseScreenNotAvailable();
