// The record navigator pressed as a user would, on the fixture database: which events come in
// which order, and where the recordset ends.
#include "widgets/Botonera.h"
#include "db/Cliente.h"
#include "support/FixtureDatabase.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Logs the navigator's events by name, in the order they come.
QStringList* logEvents(Botonera& navigator, QObject* context)
{
    // The caller owns the returned list, while the connections hold only its bare pointer: the
    // list must stay alive as long as the navigator can still raise events. The tests keep it in a
    // QScopedPointer for that reason.
    auto* log = new QStringList;
    const QList<QPair<void (Botonera::*)(), const char*>> events = {
        {&Botonera::Click, "Click"},
        {&Botonera::ClickGeneral, "ClickGeneral"},
        {&Botonera::ClickCmdInicio, "ClickCmdInicio"},
        {&Botonera::ClickCmdFin, "ClickCmdFin"},
        {&Botonera::ClickCmdAnterior, "ClickCmdAnterior"},
        {&Botonera::ClickCmdSiguiente, "ClickCmdSiguiente"},
    };
    // Each lambda keeps a QString of its own, because `signal` and `name` are gone once the loop
    // moves on.
    for (const auto& [signal, name] : events)
        QObject::connect(&navigator, signal, context, [log, name = QString::fromLatin1(name)] {
            log->append(name);
        });
    return log;
}

// The recordset's place as text. It is read through the test's own Recordset after the navigator
// has moved, so it relies on both objects sharing one cursor.
QString position(const Recordset& rs)
{
    if (rs.IsNothing())
        return QStringLiteral("none");
    // Both ends at once means no rows. This has to come before the single checks, or an empty
    // recordset would be reported as "EOF".
    if (rs.Eof() && rs.Bof())
        return QStringLiteral("empty");
    if (rs.Eof())
        return QStringLiteral("EOF");
    if (rs.Bof())
        return QStringLiteral("BOF");
    return QString::number(rs.Fields(QStringLiteral("Curso")).toInt());
}

} // namespace

// The cases share one open database and only read from it; each builds its own navigator and
// recordset, so no position carries over from one case to the next.
class TestBotonera : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after `dir_`, so it is destroyed first, before the temporary folder holding its
    // database is removed.
    Cliente cliente_;

    // Buttons are found by object name and numbered from 1: 1 first, 2 previous, 3 next, 4 last.
    void press(Botonera& navigator, int button)
    {
        QTest::mouseClick(navigator.findChild<QToolButton*>(QStringLiteral("cmdBotons_%1").arg(button)),
                          Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        cliente_.Iniciar(0);
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB"))));
    }

    // Courses 1, 2 and 5 in this order; "empty" is a query with no rows.
    void pressesRaiseEventsAfterSuccessfulMoves_data()
    {
        QTest::addColumn<QString>("recordset");
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("endsOn");
        using Presses = QList<int>;
        // A press that reaches no row still raises Click; the other two events come only after a
        // move that lands on one.
        QTest::newRow("first on an empty recordset")
            << "empty" << Presses{1} << QStringList{"Click"} << "empty";
        QTest::newRow("first with no recordset")
            << "none" << Presses{1} << QStringList{"Click"} << "none";
        QTest::newRow("last")
            << "courses" << Presses{4} << QStringList{"Click", "ClickGeneral", "ClickCmdFin"} << "5";
        QTest::newRow("first after last")
            << "courses" << Presses{4, 1}
            << QStringList{"Click", "ClickGeneral", "ClickCmdFin", "Click", "ClickGeneral", "ClickCmdInicio"}
            << "1";
        // Previous from course 1 goes before the first row, so it raises Click alone; next then
        // lands on 1 again. Had the first press stayed on course 1, the row would end on 2.
        QTest::newRow("previous on the first row, then next")
            << "courses" << Presses{2, 3}
            << QStringList{"Click", "Click", "ClickGeneral", "ClickCmdSiguiente"} << "1";
        QTest::newRow("previous from the last row")
            << "courses" << Presses{4, 2}
            << QStringList{"Click", "ClickGeneral", "ClickCmdFin", "Click", "ClickGeneral", "ClickCmdAnterior"}
            << "2";
        // The presses go 1 to 2, 2 to 5, 5 to EOF, then stay at EOF: two full sets of events, then
        // two lone Clicks.
        QTest::newRow("next past the last row stops there")
            << "courses" << Presses{3, 3, 3, 3}
            << QStringList{"Click", "ClickGeneral", "ClickCmdSiguiente", "Click", "ClickGeneral",
                           "ClickCmdSiguiente", "Click", "Click"}
            << "EOF";
        // Last lands on 5, next goes to EOF with Click alone, and previous returns to 5, not to 2.
        QTest::newRow("back from past the last row")
            << "courses" << Presses{4, 3, 2}
            << QStringList{"Click", "ClickGeneral", "ClickCmdFin", "Click", "Click", "ClickGeneral",
                           "ClickCmdAnterior"}
            << "5";
    }
    void pressesRaiseEventsAfterSuccessfulMoves()
    {
        QFETCH(QString, recordset);
        QFETCH(QList<int>, presses);
        QFETCH(QStringList, events);
        QFETCH(QString, endsOn);
        Recordset rs;
        // The bound picks the rows: no course is below 0, and all three are below 99. For "none",
        // `rs` stays as constructed, which position() reports as "none".
        if (recordset != QLatin1String("none"))
            rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS WHERE Curso<? ORDER BY Curso"),
                                         {recordset == QLatin1String("empty") ? 0 : 99});
        Botonera navigator;
        navigator.setRecordset(rs);
        QScopedPointer<QStringList> log(logEvents(navigator, this));
        for (int button : presses)
            press(navigator, button);
        QCOMPARE(*log, events);
        QCOMPARE(position(rs), endsOn);
    }

    void findMovesWithoutEvents_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("endsOn");
        QTest::newRow("a course that exists") << 5 << true << "5";
        QTest::newRow("no such course stays put") << 9 << false << "2";
    }
    void findMovesWithoutEvents()
    {
        QFETCH(int, course);
        QFETCH(bool, found);
        QFETCH(QString, endsOn);
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso"));
        // Starting on course 2 tells a failed search that stays put from one that goes back to the
        // first row or runs to the end.
        rs.MoveNext();
        Botonera navigator;
        navigator.setRecordset(rs);
        QScopedPointer<QStringList> log(logEvents(navigator, this));
        QCOMPARE(navigator.Find({{QStringLiteral("Curso"), course}}), found);
        QCOMPARE(position(rs), endsOn);
        QVERIFY(log->isEmpty());
    }

    void findWithoutRecordsetFindsNothing()
    {
        Botonera navigator;
        QVERIFY(!navigator.Find({{QStringLiteral("Curso"), 1}}));
    }

    void assigningTheRecordsetMovesNothing()
    {
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso"));
        rs.MoveLast();
        Botonera navigator;
        // Connected before setRecordset(), so an event raised by the assignment itself would be
        // logged.
        QScopedPointer<QStringList> log(logEvents(navigator, this));
        navigator.setRecordset(rs);
        QCOMPARE(position(navigator.Recordset()), QStringLiteral("5"));
        QVERIFY(log->isEmpty());
    }

    void enabledGovernsTheButtons()
    {
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso"));
        Botonera navigator;
        navigator.setRecordset(rs);
        // Enabled() starts false although all four buttons accept presses, so before the first
        // setEnabled() it does not tell the buttons' state.
        QVERIFY(!navigator.Enabled());
        for (int i = 1; i <= 4; ++i)
            QVERIFY(navigator.cmdBotons[i]->isEnabled());
        navigator.setEnabled(false);
        QScopedPointer<QStringList> log(logEvents(navigator, this));
        // A disabled button raises nothing, not even Click, and the recordset stays on course 1.
        press(navigator, 4);
        QVERIFY(log->isEmpty());
        QCOMPARE(position(rs), QStringLiteral("1"));
        navigator.setEnabled(true);
        QVERIFY(navigator.Enabled());
        press(navigator, 4);
        QCOMPARE(position(rs), QStringLiteral("5"));
    }

    void buttonsCarryTheirToolTips()
    {
        Botonera navigator;
        const QStringList tips = {"Ir al primer registro", "Ir al anterior registro",
                                  "Ir al siguiente registro", "Ir al ultimo registro"};
        // Buttons count from 1 and the list from 0, hence `i - 1`.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(navigator.cmdBotons[i]->toolTip(), tips.at(i - 1));
    }
};

QTEST_MAIN(TestBotonera)
#include "test_botonera.moc"
