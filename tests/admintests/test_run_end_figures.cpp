// Runs whose last key lies long before their end, on a clock the test moves: the rates every
// screen shows, stores, lists and prints are those of the time the run lasted.
#include "../exercise/FakeClock.h"
#include "support_admintests.h"

#include "admintests/Albaran.h"
#include "admintests/BaseDatos.h"
#include "admintests/ControlTestRun.h"
#include "admintests/DataEntryResult.h"
#include "admintests/PruebasControl.h"
#include "admintests/PruebasNumericas.h"
#include "admintests/ResumenControl.h"
#include "admintests/TestResultMembers.h"
#include "admintests/TestResultRows.h"
#include "analysis/ModalPresenter.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "exercise/Cronometro.h"
#include "exercise/FigureFormats.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/Formulas.h"
#include "exercise/TypingBox.h"
#include "exercise/Velocidad.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Picks the window a data row drives. The last three are DataEntryTest screens and share one setup
// branch; Speed and Control have their own.
enum class Screen { Speed, Control, BaseDatos, Numericas, Albaran };

// How a run ends: at its time limit (with the limit's warning left open for a while), by
// the stop button, or with its last right entry and the box that says so left open 10 s.
enum class End { Limit, Button, Box };

} // namespace

// The data columns hold these enums, and QTest::addColumn and QFETCH need them declared as
// metatypes. The macro has to stand at global scope, so it cannot move into the unnamed namespace.
Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(End)

class TestRunEndFigures : public QObject, protected DataEntryProgram
{
    Q_OBJECT

    FakeClock clock_;
    std::unique_ptr<RecordingModalPresenter> screens_;

    static void type(QWidget* box, const QString& keys) { typeKeys(box, keys); }

    // The keys of a run: all but the last at once, the last `lastKeyAt` seconds later.
    void typeRun(QWidget* box, const QString& keys, int lastKeyAt)
    {
        // All but the final key are typed at the start of the run, so figures taken at the last
        // key would differ from figures taken at the run's end.
        type(box, keys.left(keys.size() - 1));
        clock_.advanceSeconds(lastKeyAt);
        type(box, keys.right(1));
    }

private slots:
    // Qt Test calls init and cleanup around every data row, not just once per test function, so
    // this setup is repeated for each row.
    void init()
    {
        openDataEntryProgram();
        execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=1, COEFERROR=0, tiempo='0:00:00', PC_RET=0, PC_BORRAR=0"));
        execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3)"));
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (3, 1, 'Primera')"));
        // The text has 40 letters and a limit of 20 s. The speed row types only 15 of them, which
        // leaves the run to its limit, and that row's endsAt must stay equal to this tiempo.
        execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, "
                               "Velocidad, PPM) VALUES (3, 1, 1, 'Uno', ?, '00:00:20', 0, 0)"),
                {QString(40, QLatin1Char('a'))});
        execute(QStringLiteral("INSERT INTO BASEDATOS (codigo, Nombre) VALUES (1, 'ANA PUIG')"));
        execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, Articulo, Definicion, Precio) VALUES (1, 'A-1', 'Mesa', 100)"));
        screens_ = std::make_unique<RecordingModalPresenter>();
    }

    void cleanup()
    {
        screens_.reset();
        closeDataEntryProgram();
    }

    // Each character of keys is one expected keystroke, Enter and Tab included. lastKeyAt is below
    // endsAt in the limit and button rows, and equal to it in the box rows, where the last key
    // itself ends the run. The speed row leaves limit empty because its limit comes from the
    // exercise.
    void ratesOfTheTimeTheRunLasted_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("keys");       // "\r" Enter, "\t" Tab
        QTest::addColumn<int>("lastKeyAt");      // seconds after the start
        QTest::addColumn<End>("end");
        QTest::addColumn<int>("endsAt");         // the limit, or when the button is pressed
        QTest::addColumn<int>("errors");

        // A wrong entry is an x and Enter: two keys, one error. wrong(7) gives 14 keys, and the
        // 174 letters after it in the database row make 188 keys with 7 errors.
        const auto wrong = [](int fields) { return QString(QStringLiteral("x\r")).repeated(fields); };
        QTest::newRow("speed exercise, 15 keys in 2 s of 20")
            << Screen::Speed << QString() << QString(15, QLatin1Char('a')) << 2 << End::Limit << 20 << 0;
        QTest::newRow("control test, 132 keys in 8 s of 1 min")
            << Screen::Control << "00:01:00" << QString(129, QLatin1Char('a')) + QStringLiteral("\t\t\t") << 8
            << End::Limit << 60 << 3;
        QTest::newRow("database record, 188 keys in 39 s of 45")
            << Screen::BaseDatos << "00:00:45" << wrong(7) + QString(174, QLatin1Char('x')) << 39 << End::Limit
            << 45 << 7;
        QTest::newRow("numeric block, 36 keys in 9 s of 45")
            << Screen::Numericas << "00:00:45" << wrong(1) + QString(34, QLatin1Char('9')) << 9 << End::Limit
            << 45 << 1;
        QTest::newRow("delivery note, 85 keys in 20 s of 45")
            << Screen::Albaran << "00:00:45" << wrong(1) + QString(83, QLatin1Char('x')) << 20 << End::Limit
            << 45 << 1;
        // The run is over with its last right entry: the box that says so is no part of it.
        QTest::newRow("numeric block, last number at 34 s, its box open 10 s")
            << Screen::Numericas << "00:00:00" << wrong(1) + QStringLiteral("10000\r").repeated(32) << 34 << End::Box
            << 34 << 1;
        // 1 and Enter, eight characters and Enter, then five bare Enters: 2 + 9 + 5 = 16 keys
        // without an error.
        QTest::newRow("database record, last field at 12 s, its box open 10 s")
            << Screen::BaseDatos << "00:00:00" << QStringLiteral("1\rANA PUIG\r\r\r\r\r\r") << 12 << End::Box
            << 12 << 0;
        QTest::newRow("database record stopped by the button at 40 s")
            << Screen::BaseDatos << "00:00:00" << wrong(2) + QString(20, QLatin1Char('x')) << 9 << End::Button
            << 40 << 2;
    }

    // Sets up the screen, types, ends the run, then follows the same figures from the panel to
    // wherever that screen keeps them. The expected rates use the program's own formulas, so this
    // checks which time and counts go into them, not the formulas.
    void ratesOfTheTimeTheRunLasted()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, limit);
        QFETCH(QString, keys);
        QFETCH(int, lastKeyAt);
        QFETCH(End, end);
        QFETCH(int, endsAt);
        QFETCH(int, errors);
        const qint64 k = keys.size();
        // The time is that of the run's end: the speed row's 15 keys are spread over 20 s, not
        // over the 2 s of its last key.
        const qint64 t = endsAt;
        const double gross = grossKpm(k, t);
        const double net = netKpm(k, errors, t);
        const double coefficient = errorCoefficient(k, errors);

        // Deletes the dialog when the function returns, also when a failed check returns early.
        // The raw pointers below refer into it; entry and control stay null unless their kind of
        // screen is built, and the checks further down branch on control.
        std::unique_ptr<QDialog> owner;
        Finestra_Resultats* panel = nullptr;
        QWidget* box = nullptr;
        QPushButton* startButton = nullptr;
        DataEntryTest* entry = nullptr;
        PruebasControl* control = nullptr;
        switch (screen) {
        case Screen::Speed: {
            auto* v = new Velocidad(nullptr, &clock_);
            owner.reset(v);
            v->Alumno = 1;
            v->Curso = 3;
            v->Leccion = 1;
            v->Ejercicio = 1;
            v->Preparar();
            panel = v->Finestra_Resultats;
            box = v->txtCopia;
            startButton = v->cmdIniciar;
            break;
        }
        case Screen::Control:
            control = new PruebasControl(nullptr, &clock_);
            owner.reset(control);
            control->Preparar();
            control->txtTiempo->setText(limit);
            panel = control->Finestra_Resultats;
            box = control->txtInput;
            startButton = control->cmdIniciar;
            break;
        case Screen::BaseDatos:
        case Screen::Numericas:
        case Screen::Albaran:
            // The casts give the branches one common type, which the conditional operator cannot
            // find by itself for pointers to different subclasses.
            entry = screen == Screen::BaseDatos  ? static_cast<DataEntryTest*>(new BaseDatos(nullptr, &clock_))
                    : screen == Screen::Numericas ? static_cast<DataEntryTest*>(new PruebasNumericas(nullptr, &clock_))
                                                  : static_cast<DataEntryTest*>(new Albaran(nullptr, &clock_));
            owner.reset(entry);
            entry->setEndTime([] { return QDateTime(QDate(2004, 3, 5), QTime(9, 5)); });
            QVERIFY(entry->Preparar());
            entry->txtTiempo->setText(limit);
            panel = entry->Finestra_Resultats;
            box = entry->txtInput;
            startButton = entry->cmdIniciar;
            break;
        }
        owner->show();
        // Qt gives keyboard focus only inside the active window, so this comes before the start
        // and the typing.
        QApplication::setActiveWindow(owner.get());
        startButton->click();
        QVERIFY(box->isVisible());
        // The hook must be in place before typing, because the last key itself opens the box. Its
        // 10 s must not reach the figures: a run of 34 s stays 34 s, not 44.
        if (end == End::Box)
            presenter_->whileShown = [this](const QString&) { clock_.advanceSeconds(10); };
        typeRun(box, keys, lastKeyAt);
        QCOMPARE(panel->Pulsacions(), k);
        QCOMPARE(panel->Fallos(), qint64(errors));

        if (end == End::Limit) {
            // The warning stays open 7 s before it is read.
            presenter_->whileShown = [this](const QString&) { clock_.advanceSeconds(7); };
            clock_.advanceSeconds(endsAt - lastKeyAt);
            // The tick is called by hand instead of waiting for the real timer. It finds the limit
            // reached and shows the warning, while the hook moves the clock on another 7 s.
            panel->xCronometro->Timer1_Timer();
            QCOMPARE(presenter_->shown.size(), 1);
            QVERIFY(presenter_->shown.first().startsWith(QStringLiteral("Se ha superado el tiempo establecido")));
        } else if (end == End::Button) {
            clock_.advanceSeconds(endsAt - lastKeyAt);
            startButton->click();
        } else {
            // The last right entry has already ended the run inside typeRun, so only the single
            // box and the idle state are left to confirm.
            QCOMPARE(presenter_->shown.size(), 1);
            QVERIFY(entry->state() == DataEntryTest::State::Idle);
        }
        QVERIFY(!panel->Activar());

        // The panel.
        QCOMPARE(panel->Temps(), Segons_Hora(endsAt));
        QCOMPARE(panel->PPM_BRUTAS(), gross);
        QCOMPARE(panel->PPM_NETAS(), net);
        QCOMPARE(panel->Coeficient(), coefficient);
        QCOMPARE(panel->lbPPMBrutas->text(), formatRate(gross));
        QCOMPARE(panel->lbPPMNetas->text(), formatRate(net));

        if (screen == Screen::Speed) {
            // A run the limit ends stores nothing: the panel alone shows its figures.
            QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=3")).value(0).toInt(), 0);
        } else if (control) {
            const tLinia& one = control->run().linia(1);
            QCOMPARE(one.Pulsacions, k);
            QCOMPARE(one.Temps, Segons_Hora(endsAt));
            QCOMPARE(one.PPM_Brutes, gross);
            QCOMPARE(one.PPM_Netes, net);
            QCOMPARE(one.Coeficient, coefficient);
            QStringList row;
            QMap<QString, QString> footer;
            // The dialog is read while it is shown, so the hook copies its texts out for the
            // checks after the click. A failed QVERIFY in here leaves only the lambda; row then
            // stays empty and the comparison below fails as well.
            screens_->onShow = [&](QDialog& dialog) {
                auto* summary = qobject_cast<ResumenControl*>(&dialog);
                QVERIFY(summary);
                for (int c = 0; c < summary->grResumen->columnCount(); ++c)
                    row << summary->grResumen->item(1, c)->text();
                std::shared_ptr<Report> report = summary->Construir_report();
                for (const char* name : {"txtTiempo", "txtPulsa", "txtPPM_Brutas", "txtPPM_Netas"})
                    footer[QString::fromLatin1(name)] =
                        report->controlCaption(QStringLiteral("Final"), QString::fromLatin1(name));
            };
            control->cmdResumen->click();
            QCOMPARE(row.mid(1), (QStringList{formatCount(k), formatCount(errors), formatFigure(gross, 2),
                                              formatFigure(net, 2), formatFigure(coefficient, 2)}));
            // With a single line in the run, the report's closing figures must equal that line's.
            QCOMPARE(footer.value(QStringLiteral("txtTiempo")), Segons_Hora(endsAt));
            QCOMPARE(footer.value(QStringLiteral("txtPulsa")), formatCount(k));
            QCOMPARE(footer.value(QStringLiteral("txtPPM_Brutas")), formatFigure(gross, 2));
            QCOMPARE(footer.value(QStringLiteral("txtPPM_Netas")), formatFigure(net, 2));
        } else {
            const TestResultMember member = screen == Screen::BaseDatos ? TestResultMember::BaseDatos
                                            : screen == Screen::Numericas ? TestResultMember::PruebasNumericas
                                                                          : TestResultMember::Albaranes;
            const TestResultKind& kind = testResultKind(member);
            // The table name comes from kind, so one query serves the three data entry screens. It
            // has no WHERE clause and therefore relies on this run's result being the table's only
            // row.
            const QVariantList stored = FixtureDatabase::queryRow(
                path_, QStringLiteral("SELECT tiempo, PPM, Errores, PPM_BRUTAS, PPM_NETAS, Coef_Err FROM ")
                           + QString::fromLatin1(kind.table));
            QCOMPARE(stored.value(0).toInt(), endsAt);
            // The PPM column holds the number of keystrokes, not a rate; the rates are in
            // PPM_BRUTAS and PPM_NETAS.
            QCOMPARE(stored.value(1).toLongLong(), k);
            QCOMPARE(stored.value(2).toDouble(), double(errors));
            // The stored rates are the listing's, from the row's own keystrokes, errors and time.
            const QList<TestResultRow> listed = readTestResultRows(*cliente_, kind, 1);
            QCOMPARE(listed.size(), 1);
            QCOMPARE(listed.first().figures.gross, gross);
            QCOMPARE(listed.first().figures.net, net);
            // The database holds resultFigure of the listed values, so the two are compared
            // through that function and not directly.
            QCOMPARE(stored.value(3).toDouble(), resultFigure(listed.first().figures.gross));
            QCOMPARE(stored.value(4).toDouble(), resultFigure(listed.first().figures.net));
            QCOMPARE(stored.value(5).toDouble(), resultFigure(listed.first().figures.coefficient));
        }
    }

    // A run stopped within its first second stores no rate.
    void runEndedAtOnceStoresZero()
    {
        BaseDatos s(nullptr, &clock_);
        QVERIFY(s.Preparar());
        s.show();
        s.cmdIniciar->click();
        type(s.txtInput, QStringLiteral("abc"));
        // 0.9 s is stored as 0, so the time is cut to whole seconds and not rounded up to 1. A
        // time of 0 cannot be divided by: both rates are stored as 0, while the three keys still
        // count.
        clock_.advanceSeconds(0.9);
        s.cmdIniciar->click();
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT tiempo, PPM, PPM_BRUTAS, PPM_NETAS FROM ALUM_BD")),
                 (QVariantList{0, 3, 0.0, 0.0}));
    }
};

QTEST_MAIN(TestRunEndFigures)
#include "test_run_end_figures.moc"
