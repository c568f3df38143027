/*
 * Lists the exercises picked for the targeted practice as a tree of course types, lessons and
 * exercises, and starts the one selected. The opener sets Num_Exercicis and hands over the ranking
 * before the tree is built, because buildTree reads both. The grouping comes from
 * groupPickedExercises, the names and comments from the database. Each exercise node carries its
 * letter-index key, which the start handler decodes again into course, lesson and exercise for the
 * launch request.
 */
#include "analysis/TargetedPracticeExerciseList.h"

#include "analysis/ModalPresenter.h"
#include "analysis/TargetedPractice.h"
#include "core/CourseLauncher.h"
#include "core/ExerciseLauncher.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "localisation/MessagePresenter.h"
#include "widgets/CourseListIcons.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "widgets/NamedControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both texts are raw bytes: the caption holds accents and is read as UTF-8, the image name goes
// through Latin-1 and must stay plain.
struct GroupEntry
{
    const char* text;
    const char* image;
};
// The position is the course type less one: entry 0 heads type 1, entry 3 type 4. buildTree uses
// the same index for the result of groupPickedExercises, so the order must not change.
const GroupEntry groupEntries[] = {{"EJERCICIOS DE APRENDIZAJE", "Aprendizaje"},
                                   {"EJERCICIOS ALFANUMÉRICOS", "Alfanumerico"},
                                   {"EJERCICIOS DE VELOCIDAD", "Velocidad"},
                                   {"DICTADOS", "Dictados"}};

// Groups hold a text such as "_2" under this role, lessons one such as "_3_7", and exercises the
// bare integer key.
constexpr int keyRole = Qt::UserRole;
// Groups stand at level 0, lessons at 1, exercises at 2.
constexpr int exerciseLevel = 2;

const QString screenCaption = QStringLiteral("Optimización de resultados - Ejercicios a realizar");

QString storedText(const QVariant& value)
{
    // A missing row and a Null name alike show an empty text.
    return value.isNull() ? QString() : value.toString().trimmed();
}

int levelOf(const QTreeWidgetItem* item)
{
    // Counts the ancestors: a group has none and gives 0, an exercise has its lesson and its group
    // and gives 2.
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

} // namespace

TargetedPracticeExerciseList::TargetedPracticeExerciseList(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("optimizares2"));
    setWindowTitle(screenCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    Label1 = new QLabel(QStringLiteral(
        "La seleción de los ejercicios se ha basado en la búsqueda de los ejercicios que cumplen las "
        "especificaciones establecidas en la pantalla de optimización de resultados. Estos ejercicios "
        "están ordenados de mayor a menor número de apariciones de las letras seleccionadas."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    oTree = new QTreeWidget(this);
    oTree->setObjectName(QStringLiteral("oTree"));
    oTree->setHeaderHidden(true);
    cmdEjercicio = namedButton(QStringLiteral("cmdEjercicio"), QStringLiteral("Realiz&ar ejercicio"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEjercicio);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(oTree, 1);
    layout->addLayout(buttons);
    resize(620, 520);
    connect(cmdEjercicio, &QPushButton::clicked, this,
            &TargetedPracticeExerciseList::cmdEjercicio_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::reject);
}

TargetedPracticeExerciseList::~TargetedPracticeExerciseList() = default;

void TargetedPracticeExerciseList::Copiar_Exercicis(const NumberTable& ranked)
{
    // Kept as a member because the tree is built later, in Preparar, and each further call builds
    // from it again.
    m_ranked = ranked;
}

bool TargetedPracticeExerciseList::Preparar()
{
    // Only a DatabaseError is turned into a message and false; other exceptions pass on to the
    // caller. A failure halfway leaves a partly built tree, which the next call clears.
    try {
        buildTree();
        return true;
    } catch (const DatabaseError& e) {
        // One box saying what failed and what to do, with the failure's number; the engine's
        // description and the screen's name go to standard error.
        LogFailureDetail(objectName(), e.Description());
        MsgBox(DatabaseErrorText(e));
        return false;
    }
}

void TargetedPracticeExerciseList::Activar()
{
    if (Preparar())
        showModal(*this);
}

void TargetedPracticeExerciseList::buildTree()
{
    // Deletes the items of an earlier build, so a second call does not list the groups twice.
    oTree->clear();
    QList<QTreeWidgetItem*> groups;
    // All four groups are made, even those that stay empty, so that groups[t] below matches
    // picked[t].
    for (int t = 0; t < 4; ++t) {
        auto* group = new QTreeWidgetItem(oTree, {QString::fromUtf8(groupEntries[t].text)});
        group->setIcon(0, courseListIcon(QString::fromLatin1(groupEntries[t].image)));
        group->setData(0, keyRole, QStringLiteral("_%1").arg(t + 1));
        groups.append(group);
    }
    const auto typeOf = [](int course) { return courseTypeOf(*oCliente, course); };
    const std::array<PickedGroup, 4> picked = groupPickedExercises(m_ranked, Num_Exercicis, typeOf);
    const QIcon exerciseIcon(chooserImage(2));
    for (int t = 0; t < 4; ++t) {
        for (const PickedLesson& lesson : picked[t].lessons) {
            // The condition ends in the column that the next argument is matched with: course 3
            // and lesson 7 look for "Curso=3 and codigo" with the value 7.
            const QString name = storedText(Buscar_Valor(
                *oCliente, QStringLiteral("Lecciones"), QStringLiteral("Curso=%1 and codigo").arg(lesson.course),
                lesson.lesson, QStringLiteral("Nombre")));
            auto* lessonItem = new QTreeWidgetItem(groups[t], {name});
            lessonItem->setIcon(0, courseListIcon(QStringLiteral("Leccion")));
            lessonItem->setForeground(0, QColor(0, 0, 255));
            lessonItem->setData(0, keyRole, QStringLiteral("_%1_%2").arg(lesson.course).arg(lesson.lesson));
            for (int key : lesson.exercises) {
                const ExerciseKey k = decodeExerciseKey(key);
                const QString comment = storedText(Buscar_Valor(
                    *oCliente, QStringLiteral("ejercicios"),
                    QStringLiteral("curso=%1 and leccion=%2 and ejercicio").arg(k.course).arg(k.lesson),
                    k.exercise, QStringLiteral("comentario")));
                auto* exercise = new QTreeWidgetItem(lessonItem, {comment});
                exercise->setIcon(0, exerciseIcon);
                exercise->setData(0, keyRole, key);
            }
            lessonItem->setExpanded(true);
        }
    }
    // Opens just the first group that has lessons; the lessons of the others are already expanded
    // and show as soon as their group is opened.
    for (QTreeWidgetItem* group : groups) {
        if (group->childCount() > 0) {
            group->setExpanded(true);
            break;
        }
    }
}

void TargetedPracticeExerciseList::cmdEjercicio_Click()
{
    QTreeWidgetItem* item = oTree->currentItem();
    if (!item)
        return;
    // Exercises are told from groups and lessons by their level, not by their key's length.
    if (levelOf(item) != exerciseLevel) {
        MsgBox(QStringLiteral("Debe seleccionar un ejercicio para poder\rrealizar el ejercicio"), 48, windowTitle());
        return;
    }
    // Needs the level check above: the text key of a group or lesson, such as "_3_7", would
    // convert to 0 here.
    const ExerciseKey k = decodeExerciseKey(item->data(0, keyRole).toInt());
    ExerciseRequest request;
    request.courseType = courseTypeOf(*oCliente, k.course);
    request.alumno = nAlumnoActual;
    request.curso = k.course;
    request.leccion = k.lesson;
    request.ejercicio = k.exercise;
    // The course name is added just for courses above 4 that are not dictations: course 5 of type
    // 2 gets it, course 3 and a course 6 of type 4 leave it empty.
    if (k.course > 4 && request.courseType != 4)
        request.cursoAdicional = storedText(Buscar_Valor(*oCliente, QStringLiteral("CURSOS"), QStringLiteral("CURSO"),
                                                         k.course, QStringLiteral("NOMBRE")));
    openExerciseScreen(request);
}
