/*
 * Guards the way to the exercise screens: a request passes the student's access check, then the
 * check that its course type exists, and only then reaches the current opener. Openers are held as
 * plain pointers in two slots, one for the program's own and one that overrides it, so an
 * installed opener must outlive its use here.
 */
#include "core/ExerciseLauncher.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

#include <QLatin1StringView>

#include <array>

namespace {

ExerciseScreenOpener* installedOpener = nullptr;
ExerciseScreenOpener* programOpener = nullptr;

// Stands for the program's opener until the shell has installed it.
class UnavailableOpener final : public ExerciseScreenOpener
{
public:
    void open(const ExerciseRequest&) override
    {
        MsgBox(exerciseScreenNotAvailable(), vbExclamation, cTituloVersion);
    }
};

// One row serves both the check and its message, so the column read and the denial shown cannot
// drift apart. Row 0 is type 1, row 3 is type 4.
struct CourseTypeAccess
{
    QLatin1StringView column;
    const char* denial;
};

// Indexed by course type - 1: the ALUMNOS restriction column and the denial of each type.
constexpr std::array<CourseTypeAccess, 4> accessOfType{{
    {QLatin1StringView("ACC_APREN"), "Acceso denegado al curso de aprendizaje"},
    {QLatin1StringView("ACC_ALFA"), "Acceso denegado a los ejercicios alfanuméricos"},
    {QLatin1StringView("ACC_VELO"), "Acceso denegado al curso de velocidad"},
    {QLatin1StringView("ACC_DICTA"), "Acceso denegado al curso de dictados"},
}};

// Guards each index into accessOfType; at() would throw for a type outside the table.
bool isBuiltInType(int courseType)
{
    return courseType >= 1 && courseType <= static_cast<int>(accessOfType.size());
}

} // namespace

ExerciseScreenOpener::~ExerciseScreenOpener() = default;

ExerciseScreenOpener& ExerciseScreenOpener::current()
{
    // The override wins over the program's opener, whichever was installed first. Clearing it with
    // nullptr uncovers the program's opener again, as that slot is left untouched.
    if (installedOpener)
        return *installedOpener;
    if (programOpener)
        return *programOpener;
    static UnavailableOpener unavailable;
    return unavailable;
}

void ExerciseScreenOpener::installProgramOpener(ExerciseScreenOpener* opener)
{
    programOpener = opener;
}

QString exerciseScreenNotAvailable()
{
    return MsgText(Msg::ExerciseScreenNotAvailable);
}

void ExerciseScreenOpener::install(ExerciseScreenOpener* opener)
{
    installedOpener = opener;
}

bool isCourseTypeRestricted(Cliente& cliente, int userCode, int courseType)
{
    // Answered without a query; the type must also be valid before the column is looked up below.
    if (userCode < 1 || !isBuiltInType(courseType))
        return false;
    // The column name comes from the table above, never from a caller.
    Recordset student =
        cliente.ObrirRecordset(QStringLiteral("SELECT %1 FROM ALUMNOS WHERE CODIGO=?")
                                   .arg(QString(accessOfType.at(courseType - 1).column)),
                               {userCode});
    // A code without a student row has no restriction to read.
    return student.RecordCount() > 0 && student.Fields(0).toBool();
}

QString courseTypeDenial(int courseType)
{
    return isBuiltInType(courseType) ? QString::fromUtf8(accessOfType.at(courseType - 1).denial)
                                     : QString();
}

bool checkCourseTypeAccess(Cliente& cliente, int userCode, int courseType)
{
    if (!isCourseTypeRestricted(cliente, userCode, courseType))
        return true;
    // Spanish in every language, like every denial of a course.
    MsgBox(courseTypeDenial(courseType), vbCritical, cTituloVersion);
    return false;
}

bool openExerciseScreen(Cliente& cliente, int userCode, const ExerciseRequest& request)
{
    // The access check lets unknown types through as unrestricted, so the type needs its own test
    // next. A request of type 7 is therefore turned down without any message, while a restricted
    // student has already been shown the denial.
    if (!checkCourseTypeAccess(cliente, userCode, request.courseType))
        return false;
    if (!isBuiltInType(request.courseType))
        return false;
    ExerciseScreenOpener::current().open(request);
    // Says that the request was handed over, not that a screen appeared: the opener may only have
    // shown a notice.
    return true;
}

bool openExerciseScreen(const ExerciseRequest& request)
{
    return openExerciseScreen(*oCliente, nAlumnoActual, request);
}
