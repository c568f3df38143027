/*
 * Builds the dialog in which a student picks what to practise, and turns that choice into a list
 * of exercises. Preparar has to run before the dialog is shown, because it fills in the student
 * and the weak characters; Activar does both in order. The click handlers keep the finger, hand
 * and row boxes consistent with one another. Accepting gathers the ticks into a PracticeChoice,
 * gets the characters to practise from it, ranks the exercises that contain them, drops those of
 * unticked course types and passes the rest to the second screen.
 */
#include "analysis/optimizares.h"

#include "analysis/ModalPresenter.h"
#include "analysis/TargetedPractice.h"
#include "analysis/TargetedPracticeExerciseList.h"
#include "core/CourseLauncher.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "exercise/Errors_Puls.h"
#include "exercise/FigureFormats.h"
#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString screenCaption = QStringLiteral("Optimización de resultados");
// Shown when the number of exercises is below 1.
const QString noNumberText = QStringLiteral(
    "Para poder generar los ejercicios según las letras \rseleccionadas debe entrar el número de ejercicios a generar ");
const QString noExerciseText = QStringLiteral("No hay ejercicios que cumplen las especificaciones entrada");
// Serves both as the starting value of the number field and as the value put back after an
// unusable entry.
const QString defaultCount = QStringLiteral("10");

// Hands, fingers and rows are numbered from 1 in their maps, so their names are read at i - 1.
// Course types are numbered from 0 and read at i.
const char* const handNames[] = {"Izquierda", "Derecha"};
const char* const fingerNames[] = {"Meñique", "Anular", "Medio", "Índice"};
const char* const rowNames[] = {"Superior", "Dominante", "Normal", "Inferior"};
const char* const courseNames[] = {"Aprendizaje", "Alfanumérico", "Velocidad", "Dictados"};
// Widths of the three list columns in twips, 1440 to the inch. Preparar converts them at 96 dots
// per inch: 3000 becomes 200 pixels and 1500 becomes 100.
constexpr int listWidthsTwips[] = {3000, 1500, 1500};

// The object name joins the group name and the number, as in "chdedos_3". The text is read as
// UTF-8 because names such as "Meñique" are not plain ASCII.
QCheckBox* makeBox(const QString& name, int index, const char* text, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QStringLiteral("%1_%2").arg(name).arg(index));
    return box;
}

QGroupBox* group(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    return box;
}

bool anyTicked(const std::map<int, QCheckBox*>& boxes)
{
    for (const auto& [index, box] : boxes)
        if (box->isChecked())
            return true;
    return false;
}

// setChecked does not emit clicked, the signal the handlers are connected to. Ticking a whole
// group from one handler therefore does not set off another.
void tickAll(const std::map<int, QCheckBox*>& boxes, bool ticked)
{
    for (const auto& [index, box] : boxes)
        box->setChecked(ticked);
}

} // namespace

optimizares::optimizares(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("optimizares"));
    setWindowTitle(screenCaption);
    // CustomizeWindowHint turns off the default title bar buttons, which leaves the title and the
    // close button named here.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    buildControls();
}

optimizares::~optimizares() = default;

// Creates the controls, lays them out and connects them; the constructor calls it once. The
// widgets are owned through their Qt parents, so the pointers and maps of the class only refer to
// them. The student and the letters stay empty until Preparar.
void optimizares::buildControls()
{
    lbOptimizacion = new QLabel(QStringLiteral(
        "Por favor seleccione las manos, filas, dedos o letras que desee practicar. El sistema "
        "realizará una busqueda de aquellos ejercicios que se ajusten más a la selección que ha realizado."), this);
    lbOptimizacion->setObjectName(QStringLiteral("lbOptimizacion"));
    lbOptimizacion->setWordWrap(true);
    auto* alumnoLabel = new QLabel(QStringLiteral("Alumno:"), this);
    lbAlumno = new QLabel(this);
    lbAlumno->setObjectName(QStringLiteral("lbAlumno"));
    lbAlumno->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    lstLletres = new QTreeWidget(this);
    lstLletres->setObjectName(QStringLiteral("lstLletres"));
    // The letters form a flat list, so no room is kept for expand arrows.
    lstLletres->setRootIsDecorated(false);
    lstLletres->setHeaderLabels({QStringLiteral("Letra"), QStringLiteral("Errores"), QStringLiteral("% Error")});
    lstLletres->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lstLletres->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    chSel = new QCheckBox(QStringLiteral("Seleccionar todas las letras"), this);
    chSel->setObjectName(QStringLiteral("chSel"));
    auto* letters = group(QStringLiteral("Errores por letras"), this);
    auto* lettersLayout = new QVBoxLayout(letters);
    lettersLayout->addWidget(lstLletres);
    lettersLayout->addWidget(chSel);

    auto* hands = group(QStringLiteral("Selección de manos"), this);
    auto* handsLayout = new QVBoxLayout(hands);
    // The hand boxes have no click handler: changing them affects no other group, though
    // chdedos_Click may tick them.
    for (int i = 1; i <= 2; ++i) {
        chmanos[i] = makeBox(QStringLiteral("chmanos"), i, handNames[i - 1], this);
        handsLayout->addWidget(chmanos[i]);
    }
    auto* fingers = group(QStringLiteral("Selección de dedos"), this);
    auto* fingersLayout = new QVBoxLayout(fingers);
    for (int i = 1; i <= 4; ++i) {
        chdedos[i] = makeBox(QStringLiteral("chdedos"), i, fingerNames[i - 1], this);
        fingersLayout->addWidget(chdedos[i]);
        connect(chdedos[i], &QCheckBox::clicked, this, &optimizares::chdedos_Click);
    }
    auto* rows = group(QStringLiteral("Selección de Filas"), this);
    auto* rowsLayout = new QVBoxLayout(rows);
    for (int i = 1; i <= 4; ++i) {
        chFilas[i] = makeBox(QStringLiteral("chFilas"), i, rowNames[i - 1], this);
        rowsLayout->addWidget(chFilas[i]);
        connect(chFilas[i], &QCheckBox::clicked, this, &optimizares::chFilas_Click);
    }
    auto* courses = group(QStringLiteral("Selección de cursos"), this);
    auto* coursesLayout = new QVBoxLayout(courses);
    for (int i = 0; i <= 3; ++i) {
        chCursos[i] = makeBox(QStringLiteral("chCursos"), i, courseNames[i], this);
        // All course types start ticked, so nothing is filtered out until the user clears one.
        chCursos[i]->setChecked(true);
        coursesLayout->addWidget(chCursos[i]);
    }

    auto* countLabel = new QLabel(QStringLiteral("Número de ejercicios a seleccionar por curso:"), this);
    txtejercicios = new QLineEdit(defaultCount, this);
    txtejercicios->setObjectName(QStringLiteral("txtejercicios"));
    // Two characters keep the number at 99 or below.
    txtejercicios->setMaxLength(2);
    txtejercicios->setFixedWidth(40);
    oGauge = new QProgressBar(this);
    oGauge->setObjectName(QStringLiteral("oGauge"));
    oGauge->setVisible(false);
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("Seleccion&ar ejercicios"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Salir"), this);

    auto* student = new QHBoxLayout;
    student->addWidget(alumnoLabel);
    student->addWidget(lbAlumno, 1);
    auto* choices = new QGridLayout;
    choices->addWidget(hands, 0, 0);
    choices->addWidget(fingers, 0, 1);
    choices->addWidget(rows, 1, 0);
    choices->addWidget(courses, 1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(letters, 1);
    middle->addLayout(choices);
    auto* count = new QHBoxLayout;
    count->addWidget(countLabel);
    count->addWidget(txtejercicios);
    count->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(oGauge, 1);
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbOptimizacion);
    layout->addLayout(student);
    layout->addLayout(middle, 1);
    layout->addLayout(count);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(chSel, &QCheckBox::clicked, this, &optimizares::chSel_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &optimizares::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &optimizares::cmdCancelar_Click);
}

// Loads the current student's data. It can be called again, since the list is emptied before it is
// refilled.
void optimizares::Preparar()
{
    lbAlumno->setText(QStringLiteral(" ") + QString::number(nAlumnoActual) + QStringLiteral(" - ")
                      + Nom_Alumno(nAlumnoActual));
    for (int c = 0; c < 3; ++c)
        lstLletres->setColumnWidth(c, twipsToPixels(listWidthsTwips[c], 96.0));
    lstLletres->clear();
    for (const WeakCharacter& c : readWeakCharacters(*oCliente, nAlumnoActual)) {
        auto* item = new QTreeWidgetItem(lstLletres, {c.shown, formatCount(c.total), formatShare(c.share)});
        // The raw letter is stored beside the text shown, which may differ from it.
        // cmdAceptar_Click reads this stored value and not the visible column.
        item->setData(0, Qt::UserRole, c.letra);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setCheckState(0, c.ticked ? Qt::Checked : Qt::Unchecked);
        // The characters ticked in advance also appear in red. The colour is set only here, so it
        // still marks them after the user changes the ticks.
        if (c.ticked)
            for (int col = 0; col < 3; ++col)
                item->setForeground(col, QColor(255, 0, 0));
    }
}

void optimizares::Activar()
{
    Preparar();
    showModal(*this);
}

// A finger means little without a hand and a keyboard row, so an empty group is ticked whole.
// Clicking "Medio" with nothing else chosen ticks both hands and all four rows; if "Izquierda" is
// already ticked, the hands stay as they are.
void optimizares::chdedos_Click()
{
    if (!anyTicked(chmanos))
        tickAll(chmanos, true);
    if (!anyTicked(chFilas))
        tickAll(chFilas, true);
}

// The counterpart of chdedos_Click: once the last row is cleared, the fingers are cleared too, so
// no finger stays chosen without a row.
void optimizares::chFilas_Click()
{
    if (!anyTicked(chFilas))
        tickAll(chdedos, false);
}

// Sets every letter to the state of the box, which also overwrites the ticks that Preparar made.
void optimizares::chSel_Click()
{
    const Qt::CheckState state = chSel->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lstLletres->topLevelItemCount(); ++i)
        lstLletres->topLevelItem(i)->setCheckState(0, state);
}

// Checks the number, collects the choice, searches, filters by course type and opens the list of
// results. Both early returns leave this dialog open with its ticks in place, so the user can
// adjust them and try again.
void optimizares::cmdAceptar_Click()
{
    // Below 1 once rounded (empty, "0", "-1", ".5") is no count of exercises.
    const int count = static_cast<int>(roundHalfEvenToInt(leadingNumber(txtejercicios->text())));
    if (count < 1) {
        MsgBox(noNumberText, vbCritical, windowTitle());
        txtejercicios->setText(defaultCount);
        return;
    }

    Errors_Puls model;
    // Stands in when there is no language or it has no keyboard table. Being static, it is built
    // once and outlives the model that is given it.
    static const KeyboardLayoutTable reference;
    model.setTeclat(oIdioma && oIdioma->Teclat() ? *oIdioma->Teclat() : reference);
    // The choice uses the same numbers as the box maps, so hands are 1 and 2, and fingers and rows
    // 1 to 4.
    PracticeChoice choice;
    for (const auto& [i, box] : chmanos)
        choice.hands[i] = box->isChecked();
    for (const auto& [i, box] : chdedos)
        choice.fingers[i] = box->isChecked();
    for (const auto& [i, box] : chFilas)
        choice.rows[i] = box->isChecked();
    for (int i = 0; i < lstLletres->topLevelItemCount(); ++i)
        if (lstLletres->topLevelItem(i)->checkState(0) == Qt::Checked)
            choice.tickedLetters.append(lstLletres->topLevelItem(i)->data(0, Qt::UserRole).toString());
    const QStringList characters = practiceCharacters(model, choice);

    // The buttons make way for the progress bar during the search and come back afterwards,
    // whether or not anything was found.
    cmdAceptar->setVisible(false);
    cmdCancelar->setVisible(false);
    // A QProgressBar with both ends at 0 shows a busy animation, so the top is at least 1. With 7
    // characters the range is 0 to 7.
    oGauge->setRange(0, std::max<int>(1, static_cast<int>(characters.size())));
    oGauge->setValue(0);
    oGauge->setVisible(!characters.isEmpty());
    NumberTable ranked;
    const bool found = Obtenir_Exercicis(*oCliente, characters, ranked,
                                         [this](int done, int) { oGauge->setValue(done); });
    oGauge->setVisible(false);
    cmdAceptar->setVisible(true);
    cmdCancelar->setVisible(true);

    // Only the ticked course types are offered.
    NumberTable offered(0);
    // When the search finds nothing, offered keeps its zero rows and the check further down
    // reports it.
    if (found) {
        QList<std::array<qint32, 2>> kept;
        // Remembers the type of each course, so that 40 exercises from 3 courses need 3 lookups
        // and not 40.
        QHash<int, int> typeOfCourse;
        for (int r = 1; r <= ranked.lastRow(); ++r) {
            const int course = decodeExerciseKey(ranked(r, 1)).course;
            if (!typeOfCourse.contains(course))
                typeOfCourse.insert(course, courseTypeOf(*oCliente, course));
            const int type = typeOfCourse.value(course);
            // Types run from 1 to 4 and the boxes from 0 to 3, so type 2 is governed by
            // chCursos[1]. The range test must come first: for another number, the map's
            // operator[] would insert a null pointer, which would then be used. Exercises of other
            // types are left out.
            if (type >= 1 && type <= 4 && chCursos[type - 1]->isChecked())
                kept.append({ranked(r, 1), ranked(r, 2)});
        }
        offered.resize(static_cast<int>(kept.size()));
        // The kept list counts from 0 and the table from 1. The order of the ranking is preserved.
        for (int r = 0; r < kept.size(); ++r) {
            offered(r + 1, 1) = kept.at(r)[0];
            offered(r + 1, 2) = kept.at(r)[1];
        }
    }
    // Reached both when the search failed and when the course types ruled out everything it found.
    if (offered.lastRow() < 1) {
        MsgBox(noExerciseText, vbCritical, windowTitle());
        return;
    }
    TargetedPracticeExerciseList list(this);
    // The number and the exercises have to be in place before Activar opens the list.
    list.Num_Exercicis = count;
    list.Copiar_Exercicis(offered);
    list.Activar();
}

void optimizares::cmdCancelar_Click()
{
    reject();
}
