/*
 * Decides which exercise a user does next, and whether a course is open to him, by comparing the
 * exercises a course holds (EJERCICIOS) with the results stored for him (EJER_ALUM). Iniciar_Curs
 * turns the list's tags into numbers, checks access, picks the exercise and hands a filled request
 * to the exercise screen. The percentage and access functions rest on counts of the same two
 * tables. The overloads without a Cliente pass on the running program's connection and current
 * student.
 */
#include "core/CourseLauncher.h"

#include "db/Cliente.h"
#include "core/ExerciseLauncher.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/TimeHelpers.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

namespace {

// First value of a one-row query; Null when there is no row.
QVariant firstValue(Cliente& cliente, const QString& sql, const QVariantList& values)
{
    // An aggregate such as MAX over no rows still gives one row holding Null, so callers see Null
    // both for that and for a missing row.
    Recordset rs = cliente.ObrirRecordset(sql, values);
    return rs.RecordCount() > 0 ? rs.Fields(0).Value() : QVariant();
}

int firstInt(Cliente& cliente, const QString& sql, const QVariantList& values = {})
{
    // Null becomes 0 here, so a missing row and a stored 0 look the same; a caller that must tell
    // them apart uses firstValue.
    return firstValue(cliente, sql, values).toInt();
}

// The tags of the course list are whole numbers as text; an added course's tag may carry
// ":" and its type after the number.
int tagNumber(const QString& tag)
{
    return static_cast<int>(leadingNumber(tag));
}

} // namespace

int courseTypeOf(Cliente& cliente, int curso)
{
    // The built-in numbers are answered without a query, so they need no row in CURSOS.
    if (curso <= 4)
        return curso;
    return firstInt(cliente, QStringLiteral("SELECT TIPO FROM CURSOS WHERE CURSO=?"), {curso});
}

int lessonExerciseCount(Cliente& cliente, int curso, int leccion)
{
    return firstInt(cliente,
                    QStringLiteral("SELECT COUNT(EJERCICIO) AS TOTAL FROM EJERCICIOS "
                                   "WHERE CURSO=? AND LECCION=?"),
                    {curso, leccion});
}

int nextLaunchExercise(Cliente& cliente, int userCode, int curso, int leccion)
{
    const QVariant last = firstValue(cliente,
                                     QStringLiteral("SELECT MAX(EJERCICIO) AS MAXIM FROM EJER_ALUM "
                                                    "WHERE CURSO=? AND LECCION=? AND ALUMNO=?"),
                                     {curso, leccion, userCode});
    // Null means no stored result in this lesson, which has to be caught before toInt would turn
    // it into 0.
    if (last.isNull())
        return 1;
    const int maxim = last.toInt();
    const double coef = firstValue(cliente,
                                   QStringLiteral("SELECT COEF FROM EJER_ALUM WHERE CURSO=? "
                                                  "AND LECCION=? AND EJERCICIO=? AND ALUMNO=?"),
                                   {curso, leccion, maxim, userCode})
                            .toDouble();
    // Only the centre's threshold decides here, never the student's own limit.
    const double threshold =
        firstValue(cliente, QStringLiteral("SELECT COEFERROR FROM CONFIG"), {}).toDouble();
    // With a threshold of 5 and last exercise 3, a coefficient of 6 gives 3 again, while 5 gives
    // 4, since only a value above the threshold repeats. A threshold of 0, or none stored,
    // switches repeating off.
    return threshold > 0 && coef > threshold ? maxim : maxim + 1;
}

void Iniciar_Curs(Cliente& cliente, int userCode, const QString& curso, const QString& leccion)
{
    const int course = tagNumber(curso);
    const int lesson = tagNumber(leccion);
    const int type = courseTypeOf(cliente, course);
    // Refused before anything else is looked at, so a restricted student hears only that.
    if (!checkCourseTypeAccess(cliente, userCode, type))
        return;
    const int exercise = nextLaunchExercise(cliente, userCode, course, lesson);
    // In a lesson of 12 exercises, a passed twelfth gives 13 and ends here, while one to be
    // repeated gives 12 and goes on. A lesson without exercises ends here too, as 1 is above 0.
    // This relies on exercises being numbered from 1 without gaps.
    if (exercise > lessonExerciseCount(cliente, course, lesson)) {
        // The user picks another lesson himself; nothing moves on by itself.
        oIdioma->MessageBox(
            QStringLiteral("Se han realizado todos los ejercicios de esta lección") + QChar(13) +
                QStringLiteral("Por favor seleccione otra lección"),
            vbExclamation, QStringLiteral("Final de lección"), 91);
        return;
    }
    ExerciseRequest request;
    request.courseType = type;
    request.alumno = userCode;
    request.curso = course;
    request.leccion = lesson;
    request.ejercicio = exercise;
    // The dictation screen has no added-course caption.
    if (course > 4 && type != 4)
        request.cursoAdicional =
            firstValue(cliente, QStringLiteral("SELECT NOMBRE FROM CURSOS WHERE CURSO=?"), {course})
                .toString();
    openExerciseScreen(cliente, userCode, request);
}

void Iniciar_Curs(QString& curso, QString& leccion)
{
    Iniciar_Curs(*oCliente, nAlumnoActual, curso, leccion);
}

float Percentatge_Curs(Cliente& cliente, int userCode, int curso)
{
    const int exercises = firstInt(
        cliente, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM EJERCICIOS WHERE CURSO=?"), {curso});
    // Keeps the division below from dividing by zero.
    if (exercises < 1)
        return 0.0F;
    const int done = firstInt(
        cliente,
        QStringLiteral("SELECT COUNT(*) AS TOTAL FROM EJER_ALUM WHERE ALUMNO=? AND CURSO=?"),
        {userCode, curso});
    // The cast comes first, as dividing two whole numbers would drop the fraction.
    const double share = static_cast<double>(done) / exercises * 100.0;
    // Scaling by 100 before rounding keeps two decimals: 1 of 3 gives 33.333..., then 3333, then
    // 33.33.
    return static_cast<float>(roundHalfEven(share * 100.0) / 100.0);
}

float Percentatge_Curs(int curso)
{
    return Percentatge_Curs(*oCliente, nAlumnoActual, curso);
}

bool Acces_Automatic(Cliente& cliente, int userCode)
{
    const int own = firstInt(
        cliente, QStringLiteral("SELECT ACC_AUTOMAT FROM ALUMNOS WHERE CODIGO=?"), {userCode});
    // A student's own setting wins over the centre's. A missing student or a Null reads as 0 and
    // so falls through to CONFIG, where a missing value means off.
    if (own >= 1)
        return own == 2;
    return firstValue(cliente, QStringLiteral("SELECT ACC_AUTOMAT FROM CONFIG"), {}).toBool();
}

bool Acces_Automatic()
{
    return Acces_Automatic(*oCliente, nAlumnoActual);
}

bool Acces_Curs(Cliente& cliente, int userCode, int curso)
{
    // Course 1 has no course before it to check, so it is let through before any query is made.
    if (curso == 1 || !Acces_Automatic(cliente, userCode))
        return true;
    const int previous = curso - 1;
    // A course before without lessons leaves nothing to finish: both counts are 0.
    const int lastLesson = firstInt(
        cliente, QStringLiteral("SELECT MAX(codigo) AS MAXIM FROM Lecciones WHERE curso=?"),
        {previous});
    const int exercises = lessonExerciseCount(cliente, previous, lastLesson);
    const int done = firstInt(cliente,
                              QStringLiteral("SELECT COUNT(*) AS TOTAL FROM EJER_ALUM WHERE "
                                             "ALUMNO=? AND CURSO=? AND LECCION=?"),
                              {userCode, previous, lastLesson});
    // Only the last lesson counts; gaps in earlier lessons do not close the course. With 10
    // exercises there, 9 results keep it closed and 10 open it. The coefficients of those results
    // play no part.
    return exercises == done;
}

bool Acces_Curs(int curso)
{
    return Acces_Curs(*oCliente, nAlumnoActual, curso);
}
