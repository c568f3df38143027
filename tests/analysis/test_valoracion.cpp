/*
 * Checks the valuation of a lesson at two levels. The figures are computed straight from rows the
 * tests write to the fixture database, through value(), with no window. The screen is opened
 * through the program's own routes, and its lists, grids and focus are examined inside the
 * callback of the recording presenter, while the dialog is shown. Opening and closing the program
 * around each test keeps inserted rows, language and locale from reaching the next one.
 */
#include "analysis/FollowUpChartOpener.h"
#include "analysis/LessonValuation.h"
#include "analysis/ModalPresenter.h"
#include "analysis/Valoracion.h"
#include "app/MenuActionsScreens.h"
#include "app/ResultScreens.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "exercise/MonotonicClock.h"
#include "exercise/ResultScreenOpener.h"
#include "exercise/TypingBox.h"
#include "exercise/Velocidad.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A clock that stands still unless a test assigns now, so the time a screen measures with it
// doesn't depend on how fast the machine runs.
class StillClock final : public MonotonicClock
{
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 1'000'000;
};

// value() gives a default cell for a row shorter than c, so a missing cell reads as an empty text
// here. The length of the result equals the number of rows, which lets one comparison check the
// row count and the contents together.
QStringList column(const QList<ValuationRow>& rows, int c)
{
    QStringList out;
    for (const ValuationRow& r : rows)
        out << r.value(c).text;
    return out;
}

// Reading starts at row 1 because row 0 of these grids holds the headings. A cell without an item
// counts as empty, so a grid of thirteen blank lines gives thirteen empty strings.
QStringList gridColumn(QTableWidget* grid, int c, int from = 1)
{
    QStringList out;
    for (int row = from; row < grid->rowCount(); ++row)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

QStringList entries(QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

using Letters = QList<QPair<QString, int>>;

} // namespace

// QTest keeps data columns in QVariant, which needs the type declared to the meta-object system.
// The alias is required because the comma inside QPair would split the macro's argument, and the
// macro stands outside the unnamed namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(Letters)

// The valuation of a lesson on the fixture database: student 1 has two exercises of course 1,
// lesson 1.
class TestValoracion : public QObject, protected ProgramFixture
{
    Q_OBJECT

    std::unique_ptr<RecordingModalPresenter> screens_;

    // Stores an exercise and one result for it. The value of menique goes into both Menique_izq
    // and Normal, so the left hand's first finger and the row "Normal" receive the same errors. It
    // is independent of errores, which feeds the error total in the summary.
    void addResult(int alumno, int curso, int leccion, int ejercicio, const QString& tiempo, int ppm,
                   int errores, int menique = 0)
    {
        // Removing the exercise first lets a test reuse a number the fixture already holds, with
        // the comment "Ejercicio n" replacing the fixture's name.
        execute(QStringLiteral("DELETE FROM EJERCICIOS WHERE Curso=? AND Leccion=? AND Ejercicio=?"), {curso, leccion, ejercicio});
        execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                               "tiempo, Velocidad, PPM) VALUES (?, ?, ?, ?, 'x', '00:01:00', 0, 0)"),
                {curso, leccion, ejercicio, QStringLiteral("Ejercicio %1").arg(ejercicio)});
        execute(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, tiempo, PPM, "
                               "PPM_BRUTAS, PPM_NETAS, Errores, Coef, Menique_izq, Normal) "
                               "VALUES ('2026-11-02', ?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, ?)"),
                {alumno, curso, leccion, ejercicio, tiempo, ppm, errores, menique, menique});
    }

    // The letter is filed under course 5, lesson 1, exercise 1, so a test must value that lesson
    // to see it. No row in EJER_ALUM is needed: letterRows() adds none and still gets its letters.
    void addLetter(int alumno, const QString& letra, int errores)
    {
        execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                               "VALUES (?, 5, 1, 1, ?, ?)"),
                {alumno, letra, errores});
    }

    LessonValuation value(int alumno, int curso, int leccion)
    {
        // The names are matched by position: the first finger labels the first row of both hands,
        // and "Normal" is the third keyboard row. Reordering them would put the labels beside
        // other figures.
        ValuationNames names;
        names.fingers = QStringList{"Meñique", "Anular", "Medio", "Índice", "Pulgar"};
        names.rows = QStringList{"Superior", "Dominante", "Normal", "Inferior"};
        names.space = QStringLiteral("Espacio");
        return valueLesson(readLessonResults(*cliente_, alumno, curso, leccion), names);
    }

    // Opens the valuation as the main window's registry does and hands the shown screen to
    // `inspect`.
    void openFromMenu(const QList<QPair<QString, QVariant>>& properties,
                      const std::function<void(Valoracion&)>& inspect)
    {
        ProgramScreens screens(nullptr, [] {});
        QVERIFY(screens.exists(QStringLiteral("Valoracion")));
        bool shown = false;
        // The presenter hands over a plain QDialog. The cast is unchecked, so this helper suits
        // only a request whose shown dialog is a Valoracion. A check that fails inside inspect
        // leaves the callback, not the calling test.
        screens_->onShow = [&](QDialog& dialog) {
            shown = true;
            inspect(static_cast<Valoracion&>(dialog));
        };
        ScreenRequest request;
        request.screen = QStringLiteral("Valoracion");
        request.properties = properties;
        screens.open(request);
        // Without this check a screen that never opened would let the test pass, since the
        // comparisons all sit in the callback.
        QVERIFY(shown);
    }

private slots:
    // QTest runs this before every data row as well as before every plain test. The Spanish locale
    // is fixed because the expected texts use a decimal comma, as in "100,00", whatever the
    // machine's settings.
    void init()
    {
        openProgram();
        screens_ = std::make_unique<RecordingModalPresenter>();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }

    // Undoes init() in reverse, with the presenter released before the program closes. The result
    // screen opener is cleared too, so that an opener installed by one test isn't used by the
    // next.
    void cleanup()
    {
        QLocale::setDefault(QLocale::system());
        ResultScreenOpener::install(nullptr);
        screens_.reset();
        closeProgram();
    }

    // An empty valuation still returns blank rows to fill the grids: 13 exercises, 5 fingers per
    // hand, 9 letters, 4 keyboard rows and 1 summary line. Even the finger and row names stay
    // blank.
    void noResultKeepsTheGridShapes()
    {
        const LessonValuation v = value(2, 1, 1);
        QCOMPARE(v.exercises.size(), 13);
        QCOMPARE(v.left.size(), 5);
        QCOMPARE(v.right.size(), 5);
        QCOMPARE(column(v.left, 0), QStringList(5, QString()));
        QCOMPARE(v.letters.size(), 9);
        QCOMPARE(v.rows.size(), 4);
        QCOMPARE(column(v.rows, 0), QStringList(4, QString()));
        QCOMPARE(v.summary.size(), 1);
        QCOMPARE(column(v.summary, 0), QStringList{QString()});
    }

    // The exercise list stops at 12, but the totals take in the three exercises that aren't
    // listed. Fifteen results of 10 s and 10 keystrokes give 150 s, shown as 00:02:30, and 150
    // keystrokes. Fifteen little-finger errors are the whole total, hence 100,00.
    void fifteenExercisesShowTwelveAndCountAll()
    {
        for (int e = 1; e <= 15; ++e)
            addResult(2, 5, 1, e, QStringLiteral("00:00:10"), 10, 1, 1);
        const LessonValuation v = value(2, 5, 1);
        QCOMPARE(v.exercises.size(), 12);
        QCOMPARE(v.exercises.last().at(0).text, QStringLiteral("Ejercicio 12"));
        QCOMPARE(column(v.left, 1), QStringList({"15", "0", "0", "0", "0"}));
        QCOMPARE(column(v.left, 2), QStringList({"100,00", "0,00", "0,00", "0,00", "0,00"}));
        QCOMPARE(column(v.right, 2), QStringList(5, QStringLiteral("0,00")));
        QCOMPARE(column(v.rows, 1), QStringList({"0", "0", "15", "0"}));
        QCOMPARE(v.summary.at(0).at(1).text, QStringLiteral("150"));
        QCOMPARE(v.summary.at(0).at(0).text, QStringLiteral("00:02:30"));
    }

    // The expected lists include the blank rows that fill up the table, so their length matters:
    // six rows for "both space halves" and "6 rows", seven for the other cases.
    void letterRows_data()
    {
        QTest::addColumn<Letters>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QStringList>("shares");
        QTest::newRow("4 rows with _DRET")
            << Letters{{"a", 1}, {"b", 1}, {"c", 1}, {"_DRET", 1}}
            << QStringList{"a", "b", "c", "Espacio", "", "", ""}
            << QStringList{"1", "1", "1", "1", "", "", ""}
            << QStringList{"25,00", "25,00", "25,00", "25,00", "", "", ""};
        // _ESQ and _DRET are added into a single row for the space bar, placed after the letters:
        // 2 + 1 = 3 of 4 errors, or 75,00.
        QTest::newRow("both space halves")
            << Letters{{"_ESQ", 2}, {"z", 1}, {"_DRET", 1}}
            << QStringList{"z", "Espacio", "", "", "", ""}
            << QStringList{"1", "3", "", "", "", ""}
            << QStringList{"25,00", "75,00", "", "", "", ""};
        QTest::newRow("5 rows") << Letters{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}
                                << QStringList{"a", "b", "c", "d", "e", "", ""}
                                << QStringList{"1", "1", "1", "1", "1", "", ""}
                                << QStringList{"20,00", "20,00", "20,00", "20,00", "20,00", "", ""};
        // The total is 5 × 1 + 5 = 10, so f takes 50,00 and the others 10,00. Six letters get no
        // blank row after them.
        QTest::newRow("6 rows") << Letters{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 5}}
                                << QStringList{"a", "b", "c", "d", "e", "f"}
                                << QStringList{"1", "1", "1", "1", "1", "5"}
                                << QStringList{"10,00", "10,00", "10,00", "10,00", "10,00", "50,00"};
        // Case is folded but accents are not: 3 + 1 errors go to a, while á keeps its own row with
        // 4. Each is half of 8.
        QTest::newRow("A and a are one row, shown in lower case")
            << Letters{{"a", 3}, {"A", 1}, {"á", 4}}
            << QStringList{"a", "á", "", "", "", "", ""}
            << QStringList{"4", "4", "", "", "", "", ""}
            << QStringList{"50,00", "50,00", "", "", "", "", ""};
        // Sorting by character code would put ñ after z; here it must fall between n and o. The
        // stored carriage return appears as a visible arrow and comes first.
        QTest::newRow("the language's order, a line end shown")
            << Letters{{"z", 1}, {"ñ", 1}, {"o", 1}, {"n", 1}, {"\r", 1}}
            << QStringList{"↵", "n", "ñ", "o", "z", "", ""}
            << QStringList{"1", "1", "1", "1", "1", "", ""}
            << QStringList{"20,00", "20,00", "20,00", "20,00", "20,00", "", ""};
        // A letter stored with no errors keeps its row. With a total of zero its share is the bare
        // text "0", not "0,00" and not the result of a division.
        QTest::newRow("zero total") << Letters{{"a", 0}}
                                    << QStringList{"a", "", "", "", "", "", ""}
                                    << QStringList{"0", "", "", "", "", "", ""}
                                    << QStringList{"0", "", "", "", "", "", ""};
    }

    void letterRows()
    {
        QFETCH(Letters, stored);
        QFETCH(QStringList, names);
        QFETCH(QStringList, counts);
        QFETCH(QStringList, shares);
        for (const auto& [letra, errores] : stored)
            addLetter(2, letra, errores);
        const LessonValuation v = value(2, 5, 1);
        QCOMPARE(column(v.letters, 0), names);
        QCOMPARE(column(v.letters, 1), counts);
        QCOMPARE(column(v.letters, 2), shares);
    }

    // keystrokes and errors are per exercise, and the summary is for the lesson. Two exercises of
    // 200 and 10 in one minute each give 400 and 20 in 2 minutes: 20 / 400 = 5,00 %, 400 / 2 =
    // 200,00 gross and (400 - 20) / 2 = 190,00 net.
    void totals_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("summary");
        QTest::newRow("120 s, 400 keystrokes, 20 errors")
            << QStringList{"00:01:00", "00:01:00"} << 200 << 10
            << QStringList{"00:02:00", "400", "20", "5,00 %", "200,00", "190,00"};
        // Zero time and zero keystrokes would both be divisors; the rates must then read 0,00.
        QTest::newRow("no time, no keystrokes") << QStringList{"00:00:00"} << 0 << 0
                                                << QStringList{"00:00:00", "0", "0", "0,00 %", "0,00", "0,00"};
        // Nothing is cut off at the limits: 20 errors in 10 keystrokes are 200,00 %, and the net
        // speed of (10 - 20) / 1 goes below zero.
        QTest::newRow("more errors than keystrokes") << QStringList{"00:01:00"} << 10 << 20
                                                     << QStringList{"00:01:00", "10", "20", "200,00 %", "10,00", "-10,00"};
    }

    void totals()
    {
        QFETCH(QStringList, times);
        QFETCH(int, keystrokes);
        QFETCH(int, errors);
        QFETCH(QStringList, summary);
        for (int i = 0; i < times.size(); ++i)
            addResult(2, 5, 1, i + 1, times.at(i), keystrokes, errors);
        const LessonValuation v = value(2, 5, 1);
        QStringList shown;
        for (const AnalysisCell& c : v.summary.at(0))
            shown << c.text;
        QCOMPARE(shown, summary);
    }

    // Course 0 and lesson 0 stand for no choice: both lists are filled and enabled, and the first
    // course and its first lesson are loaded. Student 1's two results there fill two lines of the
    // grid, and the line after them is blank.
    void fromTheMenuBothListsAreFree()
    {
        openFromMenu({{"Curso", 0}, {"Leccion", 0}, {"Alumno", 1}}, [](Valoracion& v) {
            QVERIFY(v.cmbCursos->isEnabled());
            QVERIFY(v.cmbLecciones->isEnabled());
            QCOMPARE(entries(v.cmbCursos), QStringList({"APRENDIZAJE", "ALFANUMÉRICO", "CURSO PROPIO"}));
            QCOMPARE(v.cmbCursos->currentText(), QStringLiteral("APRENDIZAJE"));
            QCOMPARE(entries(v.cmbLecciones), QStringList({"FILA DOMINANTE", "FILA SUPERIOR"}));
            QCOMPARE(v.cmbLecciones->currentText(), QStringLiteral("FILA DOMINANTE"));
            QCOMPARE(v.lbAlumno->text(), QStringLiteral(" 1 - Ana Puig"));
            QCOMPARE(gridColumn(v.grEjercicios, 0).mid(0, 3), QStringList({"asdf", "asdf jklñ", ""}));
            QCOMPARE(gridColumn(v.grResumen, 1), QStringList{"23"});
            QVERIFY(v.grIZQUIERDA->item(1, 0)->font().bold());
            QCOMPARE(v.windowTitle(), QStringLiteral("Valoración de la lección"));

            // Another course: its lessons, and the first one loaded.
            v.cmbCursos->setCurrentIndex(2);
            // QComboBox emits activated only for a choice made by the user, so setCurrentIndex
            // alone wouldn't load the course. The index is a place in the list, not a course
            // number: entry 2 is course 5.
            emit v.cmbCursos->activated(2);
            QCOMPARE(entries(v.cmbLecciones), QStringList{"REPASO"});
            QCOMPARE(v.Curso(), 5);
            QCOMPARE(v.Leccion(), 1);
            QCOMPARE(gridColumn(v.grEjercicios, 0), QStringList(13, QString()));
            QCOMPARE(gridColumn(v.grResumen, 1), QStringList{QString()});
        });
    }

    void fromTheToolbarTheLessonIsFixed_data()
    {
        QTest::addColumn<int>("curso");
        QTest::addColumn<int>("leccion");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("listed exercises") << 1 << 2 << true;
        QTest::newRow("none listed") << 0 << 0 << false;
    }

    // A given lesson leaves a single entry in each list and disables both, with a coloured
    // background. lCursFixat stays false in both cases, so it doesn't tell them apart.
    void fromTheToolbarTheLessonIsFixed()
    {
        QFETCH(int, curso);
        QFETCH(int, leccion);
        QFETCH(bool, fixed);
        openFromMenu({{"Curso", curso}, {"Leccion", leccion}, {"Alumno", 1}}, [&](Valoracion& v) {
            QCOMPARE(v.cmbCursos->isEnabled(), !fixed);
            QCOMPARE(v.cmbLecciones->isEnabled(), !fixed);
            QVERIFY(!v.lCursFixat);
            if (fixed) {
                QCOMPARE(entries(v.cmbLecciones), QStringList{"FILA SUPERIOR"});
                QCOMPARE(entries(v.cmbCursos), QStringList{"APRENDIZAJE"});
                QCOMPARE(v.cmbLecciones->palette().color(QPalette::Base), QColor(255, 255, 185));
            }
        });
    }

    void englishHeaders()
    {
        // The language is set before the screen opens. Apart from the title and the percent sign,
        // the texts are compared with the language object's own, so this checks which text lands
        // in which heading.
        idioma_->setIdioma(2);
        openFromMenu({{"Curso", 0}, {"Leccion", 0}, {"Alumno", 1}}, [](Valoracion& v) {
            const CValoracion* t = oIdioma->frmValorac();
            QCOMPARE(v.windowTitle(), QStringLiteral("Lesson Assessment"));
            QCOMPARE(v.grEjercicios->item(0, 0)->text(), t->Ejercicio());
            QCOMPARE(v.grResumen->item(0, 5)->text(), t->PPM_Netas());
            QCOMPARE(v.grIZQUIERDA->item(0, 2)->text(), QStringLiteral("%"));
            QCOMPARE(v.grIZQUIERDA->item(1, 0)->text(), t->Menique());
        });
    }

    // Return and the keypad's Enter press a chart button only where it shows the focus: not the
    // focus the screen hands its first button when it opens, and not after a click on a grid,
    // which takes the focus from a button Tab reached.
    void enterAfterAGridClick_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("gridClick");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("opened");
        const QStringList none;
        // Two keys in four situations make eight rows. Only the one where Tab was pressed and the
        // grid left alone expects a chart, the same for both keys.
        for (const auto& [name, key] : {std::pair<const char*, int>{"Return", Qt::Key_Return},
                                        std::pair<const char*, int>{"keypad Enter", Qt::Key_Enter}}) {
            QTest::addRow("grid click, %s", name) << 0 << true << key << none;
            QTest::addRow("no key before, %s", name) << 0 << false << key << none;
            QTest::addRow("Tab, grid click, %s", name) << 1 << true << key << none;
            QTest::addRow("Tab, %s", name) << 1 << false << key << QStringList{"GrafErrores"};
        }
    }

    void enterAfterAGridClick()
    {
        QFETCH(int, tabs);
        QFETCH(bool, gridClick);
        QFETCH(int, key);
        QFETCH(QStringList, opened);
        QStringList charts;
        // The first function answers that any chart screen exists; the second notes the name
        // requested in place of opening a window.
        FollowUpChartOpener::install([](const QString&) { return true; },
                                     [&charts](const FollowUpChartRequest& request) { charts << request.screen; });
        openFromMenu({{"Curso", 1}, {"Leccion", 1}, {"Alumno", 1}}, [&](Valoracion& v) {
            // Key presses follow the focus, and Qt gives focus only within an active window, so
            // the screen is really shown and waited for here.
            v.show();
            QApplication::setActiveWindow(&v);
            QVERIFY(QTest::qWaitForWindowActive(&v));
            QCOMPARE(QApplication::focusWidget(), v.cmdGraficas);
            for (int i = 0; i < tabs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (gridClick) {
                QTableWidget* grid = v.grEjercicios;
                // A table takes mouse events on its viewport, and visualRect() is in the
                // viewport's coordinates. Row 1 is the first line below the headings.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // The key must not close the dialog either, as a default button would.
            QVERIFY(v.isVisible());
            v.hide();
        });
        // The recorder holds a reference to charts, and a failed QCOMPARE returns at once, so it
        // is removed before the comparison.
        FollowUpChartOpener::install({}, {});
        QCOMPARE(charts, opened);
    }

    // The speed screen reaches the valuation in two ways: by its button, and after the last
    // exercise of the lesson when the question is answered Yes. Both must arrive with the course
    // and lesson fixed.
    void theSpeedCourseOpensItFixed()
    {
        execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3)"));
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (3, 1, 'Primera')"));
        execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, "
                               "Velocidad, PPM) VALUES (3, 1, 1, 'Uno', 'ok', '00:02:00', 0, 0)"));
        execute(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, COEFERROR=0, PENALIZA=1"));
        installProgramResultScreens();
        StillClock clock;
        QList<QStringList> lists;
        QList<bool> enabled;
        screens_->onShow = [&](QDialog& dialog) {
            auto& v = static_cast<Valoracion&>(dialog);
            // Each opening adds two entries, courses before lessons, to both records. Two openings
            // therefore leave four values in enabled.
            lists << entries(v.cmbCursos) << entries(v.cmbLecciones);
            enabled << v.cmbCursos->isEnabled() << v.cmbLecciones->isEnabled();
        };
        {
            // The inner block destroys the speed screen before the checks, and before the clock it
            // points to.
            Velocidad speed(nullptr, &clock);
            speed.Alumno = 1;
            speed.Curso = 3;
            speed.Leccion = 1;
            speed.Ejercicio = 1;
            speed.Preparar();
            speed.show();
            QVERIFY(speed.cmdValoracion->isVisible());
            speed.cmdValoracion->click();
            // The last exercise typed, message 15 answered Yes.
            speed.cmdIniciar->click();
            // "ok" is the entire text of the stored exercise, so these two keys finish it.
            QTest::keyClicks(speed.txtCopia, QStringLiteral("ok"));
            // The answer is queued before the click that brings up the question.
            messages_->answers = {vbYes};
            speed.cmdIniciar->click();
        }
        QCOMPARE(screens_->shown, QStringList({"Valoracion", "Valoracion"}));
        QCOMPARE(lists.at(0), QStringList{"VELOCIDAD"});
        QCOMPARE(lists.at(1), QStringList{"PRIMERA"});
        QCOMPARE(enabled, QList<bool>({false, false, false, false}));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated meta-object code must be
// included after it.
QTEST_MAIN(TestValoracion)
#include "test_valoracion.moc"
